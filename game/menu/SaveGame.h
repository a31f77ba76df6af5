// Saving and loading the running game: the game state, the field (vehicles,
// walkers), the music and the screen's colours taken into a save record and
// put back from one. A save is read and checked whole before anything of the
// running game changes, so a bad file never leaves a game half-loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/data/SaveFile.h"
#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "platform/Types.h"

namespace audio {
class Music;
}
namespace graphics {
class Screen;
}

namespace menu {

// Everything a save holds a part of. Music and screen may be absent (tests).
struct SaveWorld {
  game::GameState& state;
  const game::GameData& data;
  field::Field& field;
  audio::Music* music = nullptr;
  graphics::Screen* screen = nullptr;
  // The palette a picture command put aside before its picture darkened the
  // screen: saved instead of the one shown, so a load brings the field back.
  const platform::Palette* pictureSavedPalette = nullptr;
};

// The running game as a save record.
data::SaveData CaptureSave(const SaveWorld& world);

// Why a save cannot be put in place in this game.
enum class SaveProblem {
  None,
  Short,            // the file ends inside the layout
  NoSuchMap,        // the current map is not a map of this game that can be entered
  PartySize,        // more than eight members, or fewer than none
  HeroNumber,       // a listed walker or a member record names a hero outside 0..7
  NoRiddenVehicle,  // riding, but slot 0 has no vehicle
  LeaderOutside,    // the leader's cell is not on the map
};
const char* SaveProblemText(SaveProblem problem);
SaveProblem CheckSave(const data::SaveData& save, const game::GameData& data);

// The loading steps after the fade: the old map's characters, vehicles and
// walkers go, the save's take their place, the party, items, gold, flags,
// music settings, colours, places and locks are the save's (the party's
// values brought into the ranges play keeps them in), and the magic
// the heroes know is merged with the project's. Only for a save CheckSave
// accepted. The caller then enters the map (EnterSavedMap) and restarts the
// music.
void ApplySave(const data::SaveData& save, SaveWorld& world);

// Enters the loaded map afresh at the player character's cell: the map's
// events are made again and their pages chosen.
bool EnterSavedMap(const data::SaveData& save, field::Field& field);

// The magic learning level after a load: the project's, except that a magic
// granted during play (loaded 1) stays when the project never teaches it.
inline uint8_t MergedMagicLevel(uint8_t loaded, uint8_t project) {
  return loaded == 1 && project == 0 ? 1 : project;
}

// Writes the running game to a file (native path). The write goes through a
// new file beside the old one ("NAME.sav.tmpXXXXXX"), so a failure keeps the
// previous save whole; what a write killed before its end left of such files
// in the folder is removed first.
bool WriteSaveGame(const std::string& path, const SaveWorld& world);

// True for the name of a save's unfinished write: "NAME.sav" (".sav" in any
// case), ".tmp" and six ASCII letters or digits.
bool IsSaveLeftover(std::string_view name);
// Removes the unfinished writes of saves in a folder, and nothing else.
void RemoveSaveLeftovers(const std::string& folder);

enum class LoadFailure { None, CannotOpen, Refused };
// Reads and checks a save file; the running game is not touched.
std::optional<data::SaveData> ReadSaveGame(const std::string& path, const game::GameData& data,
                                           LoadFailure* failure = nullptr,
                                           SaveProblem* problem = nullptr);

// A line about a save file for the save and load dialogs (CP932): where the
// party stands (the map's name) and the leader's level, or that this game
// cannot load it.
std::string DescribeSaveFile(const std::string& path, const game::GameData& data);

}  // namespace menu
