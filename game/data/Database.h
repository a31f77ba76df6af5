// The database files CHARA.DAT (monsters), ITEM.DAT, MAGIC.DAT and EPARTY.DAT
// (enemy parties): fixed tables of fixed-size records. The tables the game
// holds at run time are DatabaseTables.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/data/Battler.h"
#include "game/data/ByteIO.h"
#include "game/data/MagicKinds.h"

namespace data {

constexpr size_t kMonsterCount = 100;
constexpr size_t kItemCount = 100;
constexpr size_t kMagicCount = 100;
constexpr size_t kEnemyPartyCount = 250;
constexpr size_t kItemRecordSize = 28;
constexpr size_t kMagicRecordSize = 28;
constexpr size_t kEnemyPartySize = 128;
constexpr size_t kEnemySlots = 10;

// Item kinds (18 and above cast magic kind - 18).
enum ItemKind : int {
  kItemWeapon = 0,
  kItemArmour = 1,
  kItemShield = 2,
  kItemHelmet = 3,
  kItemOther = 4,
  kItemValuable = 5,
  kItemRestoreHp = 6,
  kItemRestoreMp = 7,
  kItemCurePoison = 8,
  kItemCureStatus = 9,
  kItemRevive = 10,
  kItemRaiseMaxHp = 11,
  kItemRaiseMaxMp = 12,
  kItemRaiseStrength = 13,
  kItemRaiseVitality = 14,
  kItemRaiseIntelligence = 15,
  kItemRaiseAgility = 16,
  kItemRaiseLuck = 17,
  kItemCastsMagic = 18,
};

// An item (28 bytes).
struct ItemRecord {
  int16_t price = 0;  // shops buy back at half
  int16_t kind = 0;   // ItemKind
  int16_t power = 0;
  int16_t equipMask = 0;  // bit h: hero number h may equip it
  FixedText<20> name;
  friend bool operator==(const ItemRecord&, const ItemRecord&) = default;
};

// Magic kinds; what each one is and does is kMagicKinds (MagicKinds.h).
enum MagicKind : int {
  kMagicDamage = 0,
  kMagicDamageAll = 1,
  kMagicPoison = 2,
  kMagicParalysis = 3,
  kMagicSilence = 4,
  kMagicConfusion = 5,
  kMagicSleep = 6,
  kMagicInstantDown = 7,
  kMagicLowerAttack = 8,
  kMagicLowerDefence = 9,
  kMagicLowerAgility = 10,
  kMagicRestoreHp = 11,
  kMagicRestoreHpAll = 12,
  kMagicRestoreMp = 13,
  kMagicCurePoison = 14,
  kMagicCureStatus = 15,
  kMagicRevive = 16,
  kMagicRaiseAttack = 17,
  kMagicRaiseDefence = 18,
  kMagicRaiseAgility = 19,
  kMagicTeleport = 20,
  kMagicReturn = 21,
};

// A magic (28 bytes). The animation number is 0 in the file; the game fills it
// in after loading.
struct MagicRecord {
  int16_t kind = 0;  // MagicKind
  int16_t animation = 0;
  int16_t mpCost = 0;
  int16_t power = 0;
  FixedText<20> name;

  const MagicKindRule& Rule() const { return MagicKindOf(kind); }
  bool AimedAtParty() const { return Rule().AimedAtOwnSide(); }
  // Greyed in the magic lists, and not to be chosen, while the caster has
  // less MP than it costs; the same for every kind.
  bool GreyedFor(int mp) const { return mp < mpCost; }
  friend bool operator==(const MagicRecord&, const MagicRecord&) = default;
};

// One monster slot of an enemy party: CHARA/MONSTPIC number and the top-left
// corner of its picture on the 640x480 battle screen.
struct EnemySlot {
  int32_t monster = 0;
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const EnemySlot&, const EnemySlot&) = default;
};

// An enemy party (128 bytes); record n is party n + 1 as the editor numbers it.
struct EnemyParty {
  uint16_t background = 0;  // battle background "bg%02d.bmp" of background + 1
  uint16_t terrain = 0;     // random encounters only on tiles of this attribute
  int32_t count = 0;        // 0..10; 0 marks an empty record
  std::array<EnemySlot, kEnemySlots> slots{};

  // Slots in use: count clamped to 0..10.
  int SlotsUsed() const { return count < 0 ? 0 : (count > 10 ? 10 : static_cast<int>(count)); }
  friend bool operator==(const EnemyParty&, const EnemyParty&) = default;
};

// A database file as stored: its table, how many whole records the file held
// (fewer than N for a short file) and the bytes after them (a partial record,
// or anything after the table), so writing gives the same file back.
template <typename T, size_t N>
struct RecordFile {
  std::array<T, N> records{};
  size_t storedCount = N;
  Bytes extra;
  friend bool operator==(const RecordFile&, const RecordFile&) = default;
};

using MonsterFile = RecordFile<Battler, kMonsterCount>;
using ItemFile = RecordFile<ItemRecord, kItemCount>;
using MagicFile = RecordFile<MagicRecord, kMagicCount>;
using EnemyPartyFile = RecordFile<EnemyParty, kEnemyPartyCount>;

// Readers overwrite only the records the bytes hold in full; the rest of
// `out.records` is left as it was. They never fail.
void ReadMonsterFile(std::span<const uint8_t> bytes, MonsterFile& out);
void ReadItemFile(std::span<const uint8_t> bytes, ItemFile& out);
void ReadMagicFile(std::span<const uint8_t> bytes, MagicFile& out);
void ReadEnemyPartyFile(std::span<const uint8_t> bytes, EnemyPartyFile& out);
Bytes WriteMonsterFile(const MonsterFile& file);
Bytes WriteItemFile(const ItemFile& file);
Bytes WriteMagicFile(const MagicFile& file);
Bytes WriteEnemyPartyFile(const EnemyPartyFile& file);

ItemRecord DecodeItem(const uint8_t* in);
void EncodeItem(const ItemRecord& r, uint8_t* out);
MagicRecord DecodeMagic(const uint8_t* in);
void EncodeMagic(const MagicRecord& r, uint8_t* out);
EnemyParty DecodeEnemyParty(const uint8_t* in);
void EncodeEnemyParty(const EnemyParty& r, uint8_t* out);

// The tables the game holds from start-up on. Lookups are 0-based and return
// an empty record for a number outside the table.
struct DatabaseTables {
  std::array<Battler, kMonsterCount> monsters{};
  std::array<ItemRecord, kItemCount> items{};
  std::array<MagicRecord, kMagicCount> magic{};
  std::array<EnemyParty, kEnemyPartyCount> enemyParties{};
  // Byte offset of each picture in MONSTPIC.DAT (see MonsterPicture.h).
  std::vector<uint32_t> pictureIndex;

  const Battler& Monster(int n) const;
  const ItemRecord& Item(int n) const;
  const MagicRecord& Magic(int n) const;
  const EnemyParty& Party(int n) const;  // 0-based: party number - 1
  int ItemKindOf(int n) const { return Item(n).kind; }
  bool MagicAimedAtParty(int n) const { return Magic(n).AimedAtParty(); }
};

}  // namespace data
