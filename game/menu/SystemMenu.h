// The system menu behind the field menu's "システム": save, load, the
// screen-mode switch, the version box and quitting; and the save and load
// dialogs that the event command and the title's "続きから" open too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/SaveFile.h"
#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "platform/Types.h"
#include "platform/Window.h"

namespace platform {
class Font;
}
namespace audio {
class Music;
class SoundSystem;
}  // namespace audio
namespace graphics {
class Screen;
}
namespace ui {
class Toolkit;
}

namespace menu {

// Rows of the system list.
constexpr int kSystemSave = 0;
constexpr int kSystemLoad = 1;
constexpr int kSystemScreenMode = 2;
constexpr int kSystemVersion = 3;
constexpr int kSystemQuit = 4;

// The close request the version box's "OK" posts to the game window
// (WM_USER + 4 with this wParam); the game window then calls
// SystemMenu::CloseVersionBox.
constexpr uint32_t kVersionBoxCloseMessage = platform::WM_USER + 4;
constexpr uintptr_t kVersionBoxClose = 3;

// The version box: a captionless popup over the game window with the
// program icon, a centred "Version", two text fields (the program and its
// version; its licence) and an "OK" button. It is modeless:
// the game goes on pumping its messages while the box is up, and "OK" (or
// Enter, Space or Escape while the box has the keyboard) posts the close
// request to the owner.
class VersionBox : public platform::Window {
 public:
  // The box's client size, and its places within it.
  static constexpr int kWidth = 306;
  static constexpr int kHeight = 123;
  static constexpr platform::Rect kIconRect{14, 14, 46, 46};
  static constexpr platform::Rect kLabelRect{0, 8, kWidth, 28};
  static constexpr platform::Rect kProductRect{60, 32, kWidth - 8, 50};
  static constexpr platform::Rect kAboutRect{60, 52, kWidth - 8, 90};
  static constexpr platform::Rect kOkRect{(kWidth - 75) / 2, 95, (kWidth + 75) / 2, 117};
  static constexpr int kOkCommand = 1;

  VersionBox();
  ~VersionBox() override;

  // Opens the box centred over owner, drawn in the font given (the game's
  // window font) and the text colour given, with the keyboard.
  bool Open(platform::Window& owner, std::shared_ptr<platform::Font> font, platform::Rgb textColor);

  std::string_view Label() const { return "Version"; }
  const std::string& ProductText() const { return product_; }
  const std::string& AboutText() const { return about_; }
  platform::Button* OkButton() const { return ok_.get(); }

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 protected:
  void OnPaint(platform::Canvas& canvas, const platform::Rect& invalid) override;

 private:
  void RequestClose();

  platform::Window* owner_ = nullptr;
  std::shared_ptr<platform::Font> font_;
  platform::Rgb textColor_{};
  std::string product_;
  std::string about_;
  std::unique_ptr<platform::Button> ok_;
};

// What only the game window can do for the system menu.
class SystemMenuServices {
 public:
  virtual ~SystemMenuServices() = default;
  // Closes every menu window and ends the field menu.
  virtual void EndFieldMenu() = 0;
  virtual void SwitchScreenMode() = 0;
};

// The pieces of the running game the menu works on; the pointers may be
// null where a part does not exist yet (no field before the first map).
struct SystemMenuParts {
  game::GameState& state;
  const game::GameData& data;
  platform::Window* owner;  // the game window: dialogs, boxes, repaints
  SystemMenuServices& services;
  field::Field* field = nullptr;
  audio::Music* music = nullptr;
  audio::SoundSystem* sounds = nullptr;
  graphics::Screen* screen = nullptr;
  const platform::Palette* pictureSavedPalette = nullptr;
  // The game's window toolkit (the version box is drawn in its font) and
  // the game window's hold on the open version box (one at most).
  ui::Toolkit* toolkit = nullptr;
  std::unique_ptr<VersionBox>* versionBox = nullptr;
};

// The folder the save and load dialogs open in: the game folder when files
// can be written there, else the player's own save folder for this game.
std::string DialogStartFolder(const game::GameData& data);

class SystemMenu {
 public:
  explicit SystemMenu(const SystemMenuParts& parts) : p_(parts) {}

  // A row chosen in the system list (the field menu is still open).
  void OnSystemCommand(int row);
  // Asks for a file and saves the game there; the event command uses it too.
  void SaveGameDialog();
  // Asks for a file and loads it into the game state; true when a save was
  // put in place (EnterLoadedGame then enters its map).
  bool LoadGameDialog();
  // Enters the map of the game LoadGameDialog loaded and restarts its music.
  bool EnterLoadedGame();
  // Opens the version box and keeps the field still while it is up.
  void ShowVersionBox();
  // The box's close request: the box goes and the field moves again.
  void CloseVersionBox();

 private:
  std::optional<std::string> AskForFile(bool save);
  SystemMenuParts p_;
  std::optional<data::SaveData> loaded_;
};

}  // namespace menu
