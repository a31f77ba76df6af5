// The save dialogs' line about each save file.
#include "game/menu/SaveGame.h"
#include "platform/Translation.h"

namespace menu {

namespace {
// "読み込めません"
constexpr char kSaveCannotLoad[] = "\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
}  // namespace

// Runs the same ReadSaveGame check as a real load, so a refused file is marked in the list before
// it is chosen.
std::string DescribeSaveFile(const std::string& path, const game::GameData& data) {
  const std::optional<data::SaveData> save = ReadSaveGame(path, data);
  if (!save) return platform::Tr(kSaveCannotLoad);
  std::string line;
  if (save->currentMap >= 0)
    if (const data::MapRecord* map = data.project.FindMap(static_cast<uint32_t>(save->currentMap)))
      line = map->name.Str();
  // A map without a name is shown by its number, as in "map 12".
  if (line.empty()) line = "map " + std::to_string(save->currentMap);
  // The level is left off when the save counts no fighting members.
  if (save->party.fightingMembers > 0)
    line += "  Lv " + std::to_string(save->party.members[0].level);
  return line;
}

}  // namespace menu
