// The system menu behind the field menu's "システム": save, load, the
// screen-mode switch, the version box and quitting; and the save and load
// dialogs that the event command and the title's "続きから" open too.
#pragma once

#include <optional>
#include <string>

#include "game/data/SaveFile.h"
#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "platform/Types.h"

namespace platform {
class Window;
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
  void ShowVersionBox();

 private:
  std::optional<std::string> AskForFile(bool save);
  SystemMenuParts p_;
  std::optional<data::SaveData> loaded_;
};

}  // namespace menu
