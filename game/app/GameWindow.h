// The game window: owns all game state and runs the whole game inside its
// first paint. Start-up, the title, the game routine and the orderly end live
// here; the field, events, menus and battles are the subsystems it owns.
#pragma once

#include <memory>
#include <string>

#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/events/Pictures.h"
#include "game/field/Field.h"
#include "game/menu/MenuServices.h"
#include "game/menu/SystemMenu.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"
#include "platform/Json.h"
#include "platform/Window.h"

namespace graphics {
class Screen;
struct FieldBitmaps;
struct Bitmap;
class MovieWindow;
enum class TintMode : int;
}  // namespace graphics
namespace audio {
class SoundSystem;
class Music;
class MixerVolume;
}  // namespace audio
namespace menu {
class PartyMenu;
}  // namespace menu
namespace events {
class Interpreter;
}  // namespace events
namespace app {

class GameFrame;
class GameEventServices;

// The frame's message: the game has ended; wParam is the exit code.
constexpr uint32_t kMsgGameEnded = platform::WM_USER + 18;
// Exit codes of the game routine.
constexpr int kExitClose = 0;
constexpr int kExitSwitchMode = 1;

// Joystick state bits.
constexpr int kJoyLeft = 1;
constexpr int kJoyRight = 2;
constexpr int kJoyUp = 4;
constexpr int kJoyDown = 8;
constexpr int kJoyConfirm = 16;
constexpr int kJoyCancel = 32;

// The game window implements the services the subsystems ask of the game
// (GameServices.cpp); it keeps none of their rules.
class GameWindow : public platform::Window,
                   private field::FieldServices,
                   private ui::ToolkitHost,
                   private events::PictureHost,
                   private battle::BattleServices,
                   private menu::MenuServices,
                   private menu::SystemMenuServices {
 public:
  GameWindow(GameFrame* frame, std::string gameFolder, std::string startFile, bool fullScreen);
  ~GameWindow() override;

  // Window set-up: databases, the picture index, the joystick, the party, the
  // toolkit. Skipped without a project file.
  void SetupWindow();
  // Asked when the user closes the frame: a Yes only raises the quit request.
  bool CanClose();
  // A quit asked of the game from outside (the frame closed, Ctrl+Break,
  // --until, the input script's quit): raised for the next pass, and the
  // picture shown now becomes the exit picture, before the title or the
  // field is taken off. The game's own ends (its quit command, the end
  // event) keep the picture at EndGame.
  void RequestQuit();

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

  // The running game's state and its loaded data.
  game::GameState& State() { return state_; }
  const game::GameData& Data() const { return data_; }
  bool FullScreen() const { return fullScreen_; }
  bool TranslucentWindows() const { return translucentWindows_; }

  graphics::Screen* GetScreen() { return screen_.get(); }
  // What the picture and movie commands work with (PictureServices.cpp).
  events::PictureHost& PictureCommands() { return *this; }
  ui::Toolkit& GetToolkit() { return *toolkit_; }
  // A battle against the 0-based enemy party, owned here while it runs.
  battle::BattleOutcome RunBattle(int party, bool noEscape);
  // The system menu over this window's game (the field menu's "システム" row
  // and the event command's save dialog go through it).
  menu::SystemMenu SystemMenu();

 private:
  void FindProjectFile();
  void RunGame();
  void RunTitleSequence();
  bool ShowOpeningPicture(int which);
  void StartNewGame();
  void ContinueGame();
  void RunMainLoop();
  void EndGame();
  void RequestScreenModeSwitch();
  // ---- input and the main loop (GameWindowInput.cpp, MainLoop.cpp) ----
  void OnKeyDown(int vk, bool alt, bool repeat);
  void OnMouse(uint32_t msg, uintptr_t wparam, intptr_t lparam);
  void OnJoystickTimer();
  // The joystick state bits: 1 left, 2 right, 4 up, 8 down, 16 confirm, 32 cancel.
  int JoystickBits() const;
  bool LeaderOnCell() const;
  // The field's side of the game routine and the loop (MainLoop.cpp).
  void CreateField();
  void EnterStartMapAndRunEventZero();
  void FieldAction();
  bool KeyHeld(int vk);
  void RunFieldMenu();
  // Step 4 of a pass: the field menu the player asked for.
  void OpenRequestedMenu();
  // What the player holds and pressed, for the field's input of a pass.
  field::FieldInput PassInput();
  void HandleDefeat();
  void FillFieldState(platform::Json& state);
  std::unique_ptr<field::Field> field_;
  // The event interpreter, made with the field, and what its scripts ask of
  // the other subsystems.
  std::unique_ptr<GameEventServices> eventServices_;
  std::unique_ptr<events::Interpreter> interpreter_;
  // ---- what the field asks of the game (GameServices.cpp) ----
  void CloseAllWindows(bool reset) override;
  void CloseMessageWindow() override;
  void FlushInput(bool waitRelease) override;
  void PlayVehicleMusic(int vehicleKind) override;
  void StartBattle(int party) override;
  void ShowBattleMessage(const std::string& text) override;
  game::ScriptEnd RunScript(const field::EventFile& file, int page, int index,
                            field::EventCharacter* character) override;
  void EndMouseDrag() override;
  // ---- what the toolkit asks of the game (GameServices.cpp) ----
  bool StopRequested() const override;
  bool BattleActive() const override;
  bool MovieWindowOpen() const override;
  void ResetFieldInput() override;
  // ---- what the picture and movie commands ask (PictureServices.cpp) ----
  graphics::Screen& Screen() override;
  ui::Toolkit& Toolkit() override;
  events::PictureState& Pictures() override;
  void ShowField() override;
  void RedrawField() override;
  audio::Music& Music() override;
  void DestroySoundSystem() override;
  void CreateSoundSystem() override;
  std::unique_ptr<graphics::MovieWindow>& MovieSlot() override;
  events::PictureState pictures_;
  std::unique_ptr<graphics::MovieWindow> movie_;
  // ---- what a battle asks of the game (GameServices.cpp) ----
  void PlaySystemMusic(int entry) override;
  void SetJinglePlaying(bool playing) override;
  bool JinglePlaying() override;
  bool EffectSoundsPlaying() override;
  void SaveFieldMusic() override;
  void ResumeFieldMusic() override;
  void StopMusic() override;
  void StopSounds() override;
  void PlaySound(std::string_view fileName) override;
  void ReloadFieldSheets() override;
  void ShowField(int transition) override;
  void MoveToTown(int map, int x, int y, int transition) override;
  void ReselectPages() override;
  bool Riding() const override;
  void SetBattleCursor(int resource) override;
  // ---- what the system menu asks of the game (GameServices.cpp) ----
  void EndFieldMenu() override;
  void SwitchScreenMode() override;
  // ---- what the party menu asks of the game (GameServices.cpp) ----
  void ShowMessage(std::string_view text, double factor, bool bottom) override;
  void OnSystemCommand(int row) override;
  void Flash(graphics::TintMode mode, const graphics::Tint& tint) override;
  void MovePartyTo(int map, int x, int y) override;
  bool fieldMenuOpen_ = false;
  // The party menu while it is open (made afresh each time over the field).
  std::unique_ptr<menu::PartyMenu> partyMenu_;
  // The version box while it is up.
  std::unique_ptr<menu::VersionBox> versionBox_;

  void ShowPicture(const graphics::Bitmap& bitmap);
  void ClearPicture();
  void FillStateDump(platform::Json& state);
  int AskYesNo(std::string_view cp932Text, unsigned icon);
  bool WaitConfirmOrTimeout(uint32_t ms);
  bool QuitRequested() const { return state_.run.QuitRequested(); }

  GameFrame* frame_;
  bool fullScreen_;
  std::string projectFileName_;  // CP932 name of the *.rpg, empty when none

  game::GameState state_;
  game::GameData data_;
  bool translucentWindows_ = false;
  bool projectTranslucentWindows_ = false;

  std::unique_ptr<graphics::Screen> screen_;
  std::unique_ptr<graphics::FieldBitmaps> fieldBitmaps_;
  std::unique_ptr<ui::Toolkit> toolkit_;
  // The battle that runs now (StartBattle owns it while it runs).
  std::unique_ptr<battle::Battle> battle_;
  // Audio: the mixer lines and the music from set-up on, the sound system
  // from game start on.
  std::unique_ptr<audio::MixerVolume> mixer_;
  std::unique_ptr<audio::Music> music_;
  std::unique_ptr<audio::SoundSystem> soundSystem_;

  // The title picture while it is shown, and where it was drawn.
  bool titleShown_ = false;
  int pictureTop_ = 0;
  int pictureHeight_ = 0;
  bool leftTitle_ = false;
};

}  // namespace app
