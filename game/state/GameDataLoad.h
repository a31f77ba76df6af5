// Loading the game's data files from the game folder, with the game's own
// behaviour for missing files: the message boxes the player shows, and the
// tables left as they were where it says nothing. Folders are native paths;
// file names are looked up inside the folder without regard to case.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Database.h"
#include "game/data/MonsterPicture.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"

namespace game {

// Whether a Windows file system lists the CP932 name a before b: names in
// UTF-16 compared unit by unit after upper-casing, as NTFS orders them (so
// "alpha.rpg" before "Zeta.rpg", "game.rpg" before "_old.rpg"). Names equal
// but for case, which Windows cannot hold together, go by their bytes.
bool ListedBeforeOnWindows(std::string_view a, std::string_view b);
// The project file of a game folder: of the "*.rpg" files there, the one a
// Windows file system lists last. Empty when there is none.
std::string FindProjectFile(const std::string& gameFolder);

// Loads the project file `cp932Name` of the game folder into `out`, which
// first takes the built-in defaults. When the file cannot be opened, shows
// "Can't open file!!!" with the file's path as the caption and returns false:
// the defaults stay and there are no maps.
bool LoadProjectFile(const std::string& gameFolder, std::string_view cp932Name,
                     data::ProjectFile& out);

// Fills the 1024-entry table from the .ATR files of the map's four tile sets.
// A missing file, or a name that leaves the game folder (a drive or ".."),
// gives zeros for its set.
void LoadTileAttributes(const std::string& gameFolder, const data::MapRecord& map,
                        data::TileAttributeTable& out);

// First half of the database set-up: EPARTY.DAT, then the MONSTPIC.DAT index.
// A missing file shows "ﾌｧｲﾙ[%s]が見つかりません" (caption "Kivora", stop icon)
// and returns false at once.
bool LoadEnemyPartiesAndPictureIndex(const std::string& gameFolder, data::DatabaseTables& tables);
// Second half: CHARA.DAT, ITEM.DAT, MAGIC.DAT. Missing files are silent and
// leave their table as it was; without ITEM.DAT, MAGIC.DAT is not read either.
void LoadMonstersItemsMagic(const std::string& gameFolder, data::DatabaseTables& tables);
// Both halves in order (the second only when the first succeeded).
bool LoadDatabases(const std::string& gameFolder, data::DatabaseTables& tables);

// The pictures of a battle's monster slots (slots below the party's count).
// Shows the missing-file message for MONSTPIC.DAT and returns false when it
// cannot be opened. A slot whose picture cannot be read is left empty
// (width and height 0).
bool LoadMonsterPictures(const std::string& gameFolder, const data::DatabaseTables& tables,
                         const data::EnemyParty& party,
                         std::array<data::MonsterPicture, data::kEnemySlots>& out);

// Reads strings.dat when the folder has one; true when it did. Without it the
// table keeps the built-in texts, silently.
bool LoadSystemText(const std::string& gameFolder, data::SystemText& out);

}  // namespace game
