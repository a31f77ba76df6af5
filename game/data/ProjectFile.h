// The project file (*.rpg): system settings, the system music table, the eight
// hero templates, the starting inventory and position, and every map with its
// tile and event layers. Records keep every stored byte so a file read and
// written again comes out identical.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/data/ByteIO.h"

namespace data {

constexpr uint32_t kMapCount = 500;
constexpr size_t kHeroCount = 8;
constexpr size_t kHeroRecordSize = 933;
constexpr size_t kMapHeaderSize = 81;
constexpr size_t kStartingItemCount = 100;
constexpr size_t kSystemMusicCount = 12;
constexpr size_t kTileSetsPerMap = 4;

// Entries of the system music table; 0..6 equal the vehicle kinds.
enum SystemMusic : int {
  kMusicWalk = 0,
  kMusicWagon = 1,
  kMusicSled = 2,
  kMusicBoat = 3,
  kMusicShip = 4,
  kMusicBalloon = 5,
  kMusicAirship = 6,
  kMusicEncounter = 7,
  kMusicBattle = 8,
  kMusicVictory = 9,
  kMusicLevelUp = 10,
  kMusicInn = 11,
};

// The system music name that means silence: "演奏停止".
constexpr std::string_view kSilenceMusicName = "\x89\x89\x91\x74\x92\xe2\x8e\x7e";

// Map kinds.
constexpr uint32_t kMapBounded = 0;
constexpr uint32_t kMapLooping = 1;
constexpr uint32_t kMapArea = 2;

// One entry of the system music table: the two sound parameter words and the
// file name line ("演奏停止" for silence, a .mid or .wav name, else a CD track).
struct SystemMusicEntry {
  uint32_t param1 = 50 | (10u << 16);  // bits 0-15 balance, 16-31 volume reduction
  uint32_t param2 = 0xA0;              // bits 0-1 target, 16-31 rate in 70 Hz steps
  Line name;

  int balance() const { return static_cast<int>(param1 & 0xFFFF); }
  int volumeReduction() const { return static_cast<int>(param1 >> 16); }
  int target() const { return static_cast<int>(param2 & 3); }
  int rateSteps() const { return static_cast<int>(param2 >> 16); }
  friend bool operator==(const SystemMusicEntry&, const SystemMusicEntry&) = default;
};

// Growth tables of a hero, in stored order.
enum GrowthTable : int {
  kGrowthStrength = 0,
  kGrowthVitality = 1,
  kGrowthIntelligence = 2,
  kGrowthAgility = 3,
  kGrowthLuck = 4,
};

// A hero template (933 bytes): the walking figure, starting stats, growth
// tables, starting equipment and magic. The party is built from these.
struct HeroRecord {
  uint32_t graphic = 0;          // character-sheet index of the walking figure
  uint32_t inStartingParty = 0;  // non-zero: in the party of a new game
  FixedText<20> name;
  int32_t level = 0;
  int32_t hp = 0;
  int32_t mp = 0;
  int32_t vitality = 0;
  int32_t strength = 0;
  int32_t intelligence = 0;
  int32_t agility = 0;
  int32_t luck = 0;
  int32_t attack = 0;
  int32_t defence = 0;
  // Five tables of 100 bytes (levels 1..100), bytes 0x044..0x237 of the record.
  std::array<uint8_t, 500> growth{};
  std::array<uint8_t, 160> editorData{};   // growth curve points, not used in play
  std::array<uint8_t, 5> equipment{};      // weapon, armour, shield, helmet, other; 0xFF none
  std::array<uint8_t, 100> magicLevels{};  // level each magic is learnt at; 0 never
  std::array<uint8_t, 100> magicEffectiveness{};  // percent per magic number

  // Value of growth table (GrowthTable) at level 1..100. Level 0 is the byte
  // before the table, as stored: for the first table that is the top byte of
  // the defence field.
  uint8_t Growth(int table, int level) const;
  friend bool operator==(const HeroRecord&, const HeroRecord&) = default;
};

constexpr uint8_t kNoEquipment = 0xFF;

// One map: its 81-byte header, and unless it is an area (kind 2) its four tile
// set names and its cells. A cell holds the tile number in bits 0-15 and the
// event number in bits 16-31.
struct MapRecord {
  uint32_t number = 0;
  FixedText<21> name;
  uint32_t reserved1 = 0;
  uint32_t kind = kMapBounded;
  int32_t areaX = -1;  // left cell of an area within its parent
  int32_t areaY = -1;
  uint16_t width = 0;  // 0 marks an absent map
  uint16_t height = 0;
  int32_t destinationMap = -1;  // teleport target of a town
  uint16_t nextSibling = 0;
  uint16_t firstChild = 0;
  uint32_t reserved2 = 0;
  int32_t destinationX = 0;
  int32_t destinationY = 0;
  // Bits 0-8 enemy party number (1-based, 0 empty), bits 9-15 average steps.
  std::array<uint16_t, 10> encounters{};
  std::array<Line, kTileSetsPerMap> tileSetNames;
  std::vector<uint32_t> cells;  // width * height, row by row (unless encoded)
  // Read with CellStorage::Encoded: `cells` is empty and the two layers are
  // kept only as stored in storedTileLayer and storedEventLayer, a fraction of
  // the memory of the decoded cells. The player decodes a map when it enters it.
  bool cellsEncoded = false;

  // The layers exactly as stored when the editor's run coding differs from
  // ours (WriteProjectFile uses them while they still decode to `cells`).
  std::optional<Bytes> storedTileLayer;
  std::optional<Bytes> storedEventLayer;
  // The file ended inside this map; what was read is usable, and the writer
  // reproduces the entry from ProjectFile::trailing instead.
  bool truncated = false;

  bool IsArea() const { return kind == kMapArea; }
  uint16_t TileAt(int x, int y) const;
  uint16_t EventAt(int x, int y) const;
  // The cells, width * height, decoded from the stored layers when encoded.
  std::vector<uint32_t> DecodedCells() const;
  // Turns an encoded map into a decoded one (tools and tests that edit cells).
  void DecodeCells();
  static int EncounterParty(uint16_t entry) { return entry & 0x1FF; }
  static int EncounterSteps(uint16_t entry) { return entry >> 9; }
  friend bool operator==(const MapRecord&, const MapRecord&) = default;
};

// The whole project file. A default-constructed ProjectFile holds the built-in
// defaults that apply before the file is read and wherever it says nothing.
struct ProjectFile {
  std::array<uint8_t, 30> header{};  // editor's text, not interpreted
  std::array<uint8_t, 5> version{};  // NUL-terminated text, "0.96" current
  std::array<SystemMusicEntry, kSystemMusicCount> musicEntries;
  std::array<uint32_t, 3> transitionEffects{5, 12, 14};  // map change, battle, battle screen
  FixedText<21> currency;
  uint32_t itemCap = 20;
  uint32_t systemWord = 30;  // bits 0-15 message wait (0.1 s), 16 translucent, 17 save allowed
  std::array<HeroRecord, kHeroCount> heroes;
  std::array<uint16_t, kStartingItemCount> startingItems{};
  uint32_t startingGold = 0;
  uint32_t startMap = 0;
  uint32_t startX = 0;
  uint32_t startY = 0;
  // Map entries in file order (duplicates and numbers of 500 or more included,
  // so the file can be written back). Use FindMap / Map for the map table.
  std::vector<MapRecord> maps;
  // Bytes after the last complete map entry.
  Bytes trailing;
  // Set when the file ended before the start position: the offset of the
  // first field it did not hold in full. The writer then writes the fields
  // before it, followed by `trailing`, and no maps.
  std::optional<size_t> fixedPartCut;

  ProjectFile();

  std::string_view versionText() const;
  bool IsCurrentVersion() const { return versionText() == "0.96"; }
  // 12 for the current version, else 11 (no inn music).
  size_t MusicEntriesStored() const { return IsCurrentVersion() ? 12 : 11; }
  int messageWait() const { return static_cast<int>(systemWord & 0xFFFF); }
  bool translucentWindows() const { return (systemWord >> 16) & 1; }
  bool saveAllowed() const { return (systemWord >> 17) & 1; }

  // The map table: the last entry stored with a number below 500.
  const MapRecord* FindMap(uint32_t number) const;
  MapRecord* FindMap(uint32_t number);
  // The entry, or an absent map (width 0, area and destination -1).
  const MapRecord& Map(uint32_t number) const;
  // Stored in the file at all (even with width 0).
  bool MapPresent(uint32_t number) const { return FindMap(number) != nullptr; }
  // Exists for play: number below 500 and width not 0.
  bool MapExists(uint32_t number) const;
  // Must be called after changing `maps` by hand (the reader does it).
  void RebuildMapTable();

  friend bool operator==(const ProjectFile&, const ProjectFile&) = default;

 private:
  std::array<int32_t, kMapCount> mapSlot_;
};

// Parses a project file. `out` is reset to the defaults first and then takes
// everything the bytes supply. Returns false when the bytes end before the
// start position (the fixed part); what was read is kept. Never fails on
// garbage: bad map numbers are ignored and layers stop at their end. Writing
// the result gives the same bytes back, whatever they were.
// How the reader keeps the maps' cells: decoded (what tools edit), or as the
// layers are stored, decoded one map at a time (what the player needs: a game
// with every map slot used at a large size holds a hundred megabytes of cells).
enum class CellStorage { Decoded, Encoded };
[[nodiscard]] bool ReadProjectFile(std::span<const uint8_t> bytes, ProjectFile& out,
                                   CellStorage storage = CellStorage::Decoded);
Bytes WriteProjectFile(const ProjectFile& project);

// The run-length layer codes. Decoding fills at most cells.size() cells
// (tile: bits 0-15; event: bits 16-31, other bits untouched) and returns the
// number of bytes used; `filled` tells whether every cell was covered.
size_t DecodeTileLayer(std::span<const uint8_t> in, std::span<uint32_t> cells,
                       bool* filled = nullptr);
size_t DecodeEventLayer(std::span<const uint8_t> in, std::span<uint32_t> cells,
                        bool* filled = nullptr);
// Our own coding: longest runs first (64 tiles, 32768 empty cells). Only
// tile numbers below 1024 and event numbers below 32768 can be stored; the
// bits above are dropped, never shifting the cells after them.
Bytes EncodeTileLayer(std::span<const uint32_t> cells);
Bytes EncodeEventLayer(std::span<const uint32_t> cells);

}  // namespace data
