#include "game/state/GameDataLoad.h"

#include <algorithm>
#include <optional>

#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Translation.h"

namespace game {

using namespace data;

namespace {

constexpr const char* kCaption = "Kivora";

std::optional<Bytes> ReadGameFile(const std::string& folder, std::string_view cp932Name) {
  std::optional<std::string> path = platform::ResolveInFolder(folder, cp932Name);
  if (!path) return std::nullopt;
  return platform::ReadWholeFile(*path);
}

void ShowMissingFile(std::string_view cp932Name) {
  // "ﾌｧｲﾙ[%s]が見つかりません" (file [%s] not found)
  std::string text = platform::Tr(
      "\xcc\xa7\xb2\xd9[%s]\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, cp932Name);
  platform::MessageBox(nullptr, text, kCaption, platform::MB_OK | platform::MB_ICONSTOP);
}

// The name as NTFS compares it: UTF-16 code units, upper-cased with the
// simple mappings of the scripts game names are written in (Latin, Greek,
// Cyrillic, full-width Latin).
std::u16string WindowsSortKey(std::string_view cp932) {
  const std::string utf8 = platform::Cp932ToUtf8(cp932);
  std::u16string key;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + static_cast<size_t>(k) < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(n);
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
      c -= 0x20;
    else if (c >= 0x450 && c <= 0x45F)
      c -= 0x50;
    else if (c >= 0xFF41 && c <= 0xFF5A)
      c -= 0x20;
    if (c > 0xFFFF) {
      c -= 0x10000;
      key.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      key.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      key.push_back(static_cast<char16_t>(c));
    }
  }
  return key;
}

}  // namespace

bool ListedBeforeOnWindows(std::string_view a, std::string_view b) {
  const std::u16string ka = WindowsSortKey(a), kb = WindowsSortKey(b);
  if (ka != kb) return ka < kb;
  return a < b;
}

std::string FindProjectFile(const std::string& gameFolder) {
  std::vector<std::string> names = platform::ListFolder(gameFolder, "*.rpg");
  if (names.empty()) return {};
  // Games were made on Windows: its listing order decides among several.
  return *std::max_element(
      names.begin(), names.end(),
      [](const std::string& x, const std::string& y) { return ListedBeforeOnWindows(x, y); });
}

bool LoadProjectFile(const std::string& gameFolder, std::string_view cp932Name, ProjectFile& out) {
  out = ProjectFile();
  std::optional<Bytes> bytes = ReadGameFile(gameFolder, cp932Name);
  if (!bytes) {
    // The caption is the file's path, written the way this system writes paths.
    std::string shownPath =
        platform::JoinPath(platform::Utf8ToCp932(gameFolder), std::string(cp932Name));
    platform::MessageBox(nullptr, "Can't open file!!!", shownPath, platform::MB_OK);
    return false;
  }
  // A file that ends early still gives everything it holds; the player goes on
  // with the defaults for the rest, as it did with the short reads.
  (void)ReadProjectFile(*bytes, out, CellStorage::Encoded);
  return true;
}

void LoadTileAttributes(const std::string& gameFolder, const MapRecord& map,
                        TileAttributeTable& out) {
  for (int set = 0; set < 4; ++set) {
    const std::string& name = map.tileSetNames[static_cast<size_t>(set)].text;
    std::optional<Bytes> bytes;
    // Safe form: a tile set named by a drive or ".." reads as missing, never from outside.
    // A name with a drive was an absolute path on the editor's machine. The
    // player reads only inside the game folder, so such a set (like one that
    // climbs out with "..") gets the attributes of a missing file.
    if (!NamesDrive(name)) bytes = ReadGameFile(gameFolder, TileAttributeFileName(name));
    if (bytes) {
      TileAttributeFile file;
      ReadTileAttributeFile(*bytes, file);
      out.SetTileSet(set, &file);
    } else {
      out.SetTileSet(set, nullptr);
    }
  }
}

bool LoadEnemyPartiesAndPictureIndex(const std::string& gameFolder, DatabaseTables& tables) {
  std::optional<Bytes> parties = ReadGameFile(gameFolder, "EPARTY.DAT");
  if (!parties) {
    ShowMissingFile("EPARTY.DAT");
    return false;
  }
  EnemyPartyFile partyFile;
  partyFile.records = tables.enemyParties;
  ReadEnemyPartyFile(*parties, partyFile);
  tables.enemyParties = partyFile.records;

  std::optional<Bytes> pictures = ReadGameFile(gameFolder, "MONSTPIC.DAT");
  if (!pictures) {
    ShowMissingFile("MONSTPIC.DAT");
    return false;
  }
  tables.pictureIndex = IndexMonsterPictures(*pictures);
  return true;
}

void LoadMonstersItemsMagic(const std::string& gameFolder, DatabaseTables& tables) {
  if (std::optional<Bytes> bytes = ReadGameFile(gameFolder, "CHARA.DAT")) {
    MonsterFile file;
    file.records = tables.monsters;
    ReadMonsterFile(*bytes, file);
    tables.monsters = file.records;
  }
  std::optional<Bytes> items = ReadGameFile(gameFolder, "ITEM.DAT");
  if (!items) return;  // the magic table is then not read either
  ItemFile itemFile;
  itemFile.records = tables.items;
  ReadItemFile(*items, itemFile);
  tables.items = itemFile.records;
  if (std::optional<Bytes> bytes = ReadGameFile(gameFolder, "MAGIC.DAT")) {
    MagicFile file;
    file.records = tables.magic;
    ReadMagicFile(*bytes, file);
    tables.magic = file.records;
  }
}

bool LoadDatabases(const std::string& gameFolder, DatabaseTables& tables) {
  if (!LoadEnemyPartiesAndPictureIndex(gameFolder, tables)) return false;
  LoadMonstersItemsMagic(gameFolder, tables);
  return true;
}

bool LoadMonsterPictures(const std::string& gameFolder, const DatabaseTables& tables,
                         const EnemyParty& party, std::array<MonsterPicture, kEnemySlots>& out) {
  for (MonsterPicture& picture : out) picture = MonsterPicture();
  std::optional<Bytes> file = ReadGameFile(gameFolder, "MONSTPIC.DAT");
  if (!file) {
    ShowMissingFile("MONSTPIC.DAT");
    return false;
  }
  for (int i = 0; i < party.SlotsUsed(); ++i) {
    int32_t monster = party.slots[static_cast<size_t>(i)].monster;
    // A monster number the index does not cover has no picture: the slot
    // stays empty instead of reading from an offset nobody wrote.
    if (monster < 0 || static_cast<size_t>(monster) >= tables.pictureIndex.size()) continue;
    // A picture that does not lie wholly in the file leaves the slot empty.
    (void)ReadMonsterPicture(*file, tables.pictureIndex[static_cast<size_t>(monster)],
                             out[static_cast<size_t>(i)]);
  }
  return true;
}

bool LoadSystemText(const std::string& gameFolder, SystemText& out) {
  out = SystemText();
  std::optional<Bytes> bytes = ReadGameFile(gameFolder, "strings.dat");
  if (!bytes) return false;
  ReadSystemText(*bytes, out);
  return true;
}

}  // namespace game
