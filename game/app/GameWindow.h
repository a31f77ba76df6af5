// The game window: owns all game state and runs the whole game inside its
// first paint. Start-up, the title, the game routine and the orderly end live
// here; the field, events, menus and battles are the subsystems it owns.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/state/PartyRoster.h"
#include "game/data/Database.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"
#include "platform/Json.h"
#include "platform/Window.h"

namespace graphics {
class Screen;
struct FieldBitmaps;
struct Bitmap;
enum class TintMode : int;
}  // namespace graphics
namespace ui {
class Toolkit;
}
namespace audio {
class SoundSystem;
class Music;
class MixerVolume;
}  // namespace audio
namespace field {
class Field;
}

namespace app {

class GameFrame;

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

// ScreenState values.
constexpr int kScreenFieldShown = 0;
constexpr int kScreenErased = 3;
constexpr int kScreenBeforeFirstMap = -1;

class GameWindow : public platform::Window {
 public:
  GameWindow(GameFrame* frame, std::string gameFolder, std::string startFile, bool fullScreen);
  ~GameWindow() override;

  // Window set-up: databases, the picture index, the joystick, the party, the
  // toolkit. Skipped without a project file.
  void SetupWindow();
  // Asked when the user closes the frame: a Yes only raises the quit request.
  bool CanClose();

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

  // ---- run control ----
  struct RunControl {
    int quitRequest = 0;
    bool tickInterrupted = false;
    bool firstPaintPending = true;
    bool firstTickAfterMapEntry = false;
    int exitCode = kExitClose;
    bool noProject = false;
    bool continueFlag = false;
    std::string startFile;  // empty: show the title
    bool scriptRunning = false;
    bool nestedWindowOpen = false;
    bool defeatRequest = false;
    bool setupComplete = false;
  } run;

  struct Timing {
    uint32_t tickInterval = 20;
    uint32_t lastTickTime = 0;
    int scrollPhase = 0;
    uint64_t tickCount = 0;
  } timing;

  int screenState = kScreenBeforeFirstMap;

  struct Input {
    int pendingKey = -1;
    bool menuRequest = false;
    bool joystickPresent = false;
    int joystickDirectionKey = 0;
    int joystickButtonKey = 0;
  } input;

  // Values read by several subsystems.
  const std::string& GameFolder() const { return gameFolder_; }
  bool FullScreen() const { return fullScreen_; }
  const data::ProjectFile& Project() const { return project_; }
  const data::SystemText& Texts() const { return systemText_; }
  const data::DatabaseTables& Databases() const { return databases_; }
  game::PartyRoster& Party() { return party_; }
  bool TranslucentWindows() const { return translucentWindows_; }
  bool SaveAllowed() const { return saveAllowed_; }

  graphics::Screen* GetScreen() { return screen_.get(); }
  // Writes the running game to a save file (native path); set by the save
  // files. The screen-mode switch carries the game over through it.
  std::function<bool(const std::string& path)> saveGame;
  ui::Toolkit& GetToolkit() { return *toolkit_; }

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
  void PlayVehicleMusic(int vehicleKind);
  void FieldAction();
  bool KeyHeld(int vk);
  void RunFieldMenu();
  void HandleDefeat();
  void FillFieldState(platform::Json& state);
  std::unique_ptr<field::Field> field_;
  // Mouse dragging on the field (GameWindowInput.cpp).
  struct MouseDrag {
    bool buttonDown = false;
    int lastX = 0, lastY = 0;
    int direction = 5;  // 5 = none
    int sameCount = 0;
    bool autoWalk = false;
  } drag_;
  bool fieldMenuOpen_ = false;
  // Connected by the menus and the music: the field menu, and system music by entry.
  std::function<void()> fieldMenu_;
  std::function<void(int entry)> playSystemMusic_;
  void ShowPicture(const graphics::Bitmap& bitmap);
  void ClearPicture();
  void FadeToBlack(graphics::TintMode mode);
  void FillStateDump(platform::Json& state);
  int AskYesNo(const char* cp932Text, unsigned icon);
  bool WaitConfirmOrTimeout(uint32_t ms);
  bool QuitRequested() const { return run.quitRequest != 0; }

  GameFrame* frame_;
  std::string gameFolder_;
  bool fullScreen_;
  std::string projectFileName_;  // CP932 name of the *.rpg, empty when none

  data::ProjectFile project_;
  data::SystemText systemText_;
  data::DatabaseTables databases_;
  data::TileAttributeTable tileAttributes_;
  game::PartyRoster party_;
  bool translucentWindows_ = false;
  bool projectTranslucentWindows_ = false;
  bool saveAllowed_ = false;
  std::string currentMusic_;

  std::unique_ptr<graphics::Screen> screen_;
  std::unique_ptr<graphics::FieldBitmaps> fieldBitmaps_;
  std::unique_ptr<ui::Toolkit> toolkit_;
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
