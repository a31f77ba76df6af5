// Saved games (*.sav): the running game as a plain sequence of fixed-size
// records and a few text lines, with no signature or version. SaveData
// mirrors the file field by field, including the bytes the player ignores, so
// any file read and written again comes out identical. Reading never looks
// past the bytes given; what the values mean is the game's business.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "game/data/Battler.h"
#include "game/data/ByteIO.h"
#include "game/data/ProjectFile.h"

namespace data {

constexpr size_t kSaveVehicleSlots = 10;
constexpr size_t kSavedCharacterSize = 110;
constexpr size_t kSavedEventCharacterSize = 223;
constexpr size_t kSavedPartyBlockSize = 4416;
constexpr size_t kSavedPageCount = 4;
constexpr size_t kSavedPaletteSize = 1024;
constexpr size_t kSavedFlagBytes = 128;
constexpr size_t kSavedTownCount = 100;
constexpr size_t kSavedItemCount = 100;
constexpr size_t kSavedMagicCount = 100;
// Larger files are refused before they are read: a real save is a few
// kilobytes, even with ten vehicles carrying long routes.
constexpr size_t kMaxSaveFileSize = 4u << 20;

// A MapCharacter record (110 bytes). All fields s32 except the event number.
struct SavedCharacter {
  int32_t reference = 0;  // meaningless outside the running game
  int32_t x = 0, y = 0;
  int32_t targetX = 0, targetY = 0;
  int32_t onScreen = 0;
  uint16_t eventNumber = 0;
  int32_t oneShot = 0;
  int32_t facing = 0;
  int32_t movementType = 0;
  int32_t command = 0;
  int32_t graphic = 0;
  int32_t reserved = 0;
  int32_t phase = 0;
  int32_t animCounter = 0;
  int32_t animFrame = 0;
  int32_t layer = 0;
  int32_t speed = 0;
  int32_t speedCounter = 0;
  int32_t vehicle = 0;
  int32_t animType = 0;
  int32_t display = 0;
  int32_t cooldown = 0;
  int32_t routeLength = 0;
  int32_t routePos = 0;
  int32_t routeMode = 0;
  int32_t routeStep = 0;
  int32_t routeReference = 0;  // non-zero: a running route's bytes follow (event characters)
  friend bool operator==(const SavedCharacter&, const SavedCharacter&) = default;
};

// An EventCharacter record (223 bytes) and the route bytes stored after it.
struct SavedEventCharacter {
  SavedCharacter base;
  uint32_t listReference = 0;
  int32_t resumeIndex = 0;
  int8_t currentPage = -1;
  std::array<uint8_t, 88> pages{};  // the event file's page table, as stored
  std::array<uint32_t, kSavedPageCount> pageRouteReferences{};
  // Present when base.routeReference is non-zero: routeLength bytes.
  Bytes route;
  // Each stored as one length byte and the bytes, so at most 255 long.
  std::array<Bytes, kSavedPageCount> pageRoutes;
  friend bool operator==(const SavedEventCharacter&, const SavedEventCharacter&) = default;
};

struct SavedVehicleSlot {
  uint16_t eventNumber = 0;
  uint32_t map = 0;
  uint32_t characterReference = 0;  // non-zero: a character record follows
  friend bool operator==(const SavedVehicleSlot&, const SavedVehicleSlot&) = default;
};

// A music setting: the name reference (meaningless), the two parameter words
// and the name line.
struct SavedMusic {
  uint32_t nameReference = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  Line name;
  friend bool operator==(const SavedMusic&, const SavedMusic&) = default;
};

// The party block (4416 bytes).
struct SavedParty {
  std::array<uint8_t, 12> reserved0{};
  int32_t fightingMembers = 0;
  std::array<uint8_t, 32> reserved16{};
  std::array<Battler, kHeroCount> members{};  // party order
  uint32_t reference = 0;
  std::array<std::array<uint8_t, 5>, kHeroCount> equipment{};  // per hero, 0xFF none
  std::array<std::array<uint8_t, kSavedMagicCount>, kHeroCount> magicLevels{};
  std::array<uint8_t, 44> reserved2364{};
  int32_t gold = 0;
  std::array<uint8_t, 2004> reserved2412{};
  friend bool operator==(const SavedParty&, const SavedParty&) = default;
};

struct SaveData {
  int32_t currentMap = 0;
  std::array<SavedVehicleSlot, kSaveVehicleSlots> slots{};
  uint32_t riding = 0;
  // One per slot whose character reference is non-zero, at that slot's index.
  std::array<std::optional<SavedEventCharacter>, kSaveVehicleSlots> characters;
  int32_t walkersShown = 0;
  int32_t partySize = 0;
  std::array<uint8_t, kHeroCount> walkerHeroes{};    // list order; bytes as stored
  std::array<SavedCharacter, kHeroCount> walkers{};  // by hero number
  SavedParty party;
  std::array<int16_t, kSavedItemCount> items{};
  int32_t gold = 0;
  std::array<uint8_t, kSavedFlagBytes> flags{};
  std::array<SavedMusic, kSystemMusicCount> music;
  SavedMusic currentMusic;
  std::array<uint32_t, 3> transitionEffects{};
  std::array<uint8_t, 4> tint{100, 100, 100, 0};     // red, green, blue percent, grey flag
  std::array<uint8_t, kSavedPaletteSize> palette{};  // 256 x red, green, blue, flags
  std::array<int16_t, kSavedTownCount> townList{};
  int16_t teleportLock = 0;
  int16_t returnTown = 0;
  int32_t movementLock = 0;
  // Bytes after the last field, kept so that a file is written back as it was.
  Bytes trailing;
  friend bool operator==(const SaveData&, const SaveData&) = default;
};

enum class SaveReadResult {
  Ok,
  // The bytes end before the layout does (or a route claims more bytes than
  // are left): the fields up to `cutAt` hold what was read.
  Short,
};

struct SaveReadOutcome {
  SaveReadResult result = SaveReadResult::Ok;
  size_t cutAt = 0;  // offset of the first field not read whole (Short only)
  bool ok() const { return result == SaveReadResult::Ok; }
};

// Parses a save file into `out`, which is reset first. Values are taken as
// stored, whatever they are; only the sizes that decide what comes next
// (character references, route lengths) steer the reading, and never past
// the end.
SaveReadOutcome ReadSaveFile(std::span<const uint8_t> bytes, SaveData& out);

// The file's bytes for a save. A running route's bytes are written when the
// route reference is non-zero, whatever routeLength says: the reader takes
// routeLength bytes, so callers keep the two in step (`route.size()`). Page
// routes longer than 255 bytes cannot be stored and are cut.
Bytes WriteSaveFile(const SaveData& save);

// True when WriteSaveFile(save) reads back into the same record: the routes
// fit their length fields and the lines read back.
bool SaveWritesBack(const SaveData& save);

// Flag n is bit n mod 8 of byte n div 8.
inline bool SavedFlag(const SaveData& s, size_t n) {
  return n / 8 < s.flags.size() && ((s.flags[n / 8] >> (n % 8)) & 1);
}

}  // namespace data
