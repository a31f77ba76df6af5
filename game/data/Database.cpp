/*
 * Turns the four database files into fixed tables of records and back. One pair of templates does
 * the splitting and joining, and each file type supplies its record size and its decode or encode
 * function. The number of whole records and any leftover bytes travel with the table, so a file
 * read and written unchanged comes out the same. The lookups at the end serve the run-time tables
 * and answer a bad number with an empty record.
 */
#include "game/data/Database.h"

#include <algorithm>

namespace data {

namespace {

template <typename T, size_t N, size_t Size, typename Decode>
void ReadRecords(std::span<const uint8_t> bytes, RecordFile<T, N>& out, Decode decode) {
  // A 60-byte item file holds 2 whole records of 28 bytes and leaves 4 bytes in extra. Records
  // beyond the table's size go to extra too.
  size_t whole = std::min(bytes.size() / Size, N);
  for (size_t i = 0; i < whole; ++i) out.records[i] = decode(bytes.data() + i * Size);
  out.storedCount = whole;
  out.extra.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole * Size), bytes.end());
}

template <typename T, size_t N, size_t Size, typename Encode>
Bytes WriteRecords(const RecordFile<T, N>& file, Encode encode) {
  // Records from storedCount on are not written, so an edit there is lost unless storedCount is
  // raised. The min keeps a count that is too large inside the array.
  size_t count = std::min(file.storedCount, N);
  Bytes out(count * Size, 0);
  for (size_t i = 0; i < count; ++i) encode(file.records[i], out.data() + i * Size);
  out.insert(out.end(), file.extra.begin(), file.extra.end());
  return out;
}

}  // namespace

// The offsets must add up to kItemRecordSize: four 16-bit values, then a 20-byte name at 8, make
// 28.
ItemRecord DecodeItem(const uint8_t* p) {
  ItemRecord r;
  r.price = static_cast<int16_t>(LoadU16(p + 0));
  r.kind = static_cast<int16_t>(LoadU16(p + 2));
  r.power = static_cast<int16_t>(LoadU16(p + 4));
  r.equipMask = static_cast<int16_t>(LoadU16(p + 6));
  std::copy_n(p + 8, 20, r.name.bytes.begin());
  return r;
}

void EncodeItem(const ItemRecord& r, uint8_t* p) {
  StoreU16(p + 0, static_cast<uint16_t>(r.price));
  StoreU16(p + 2, static_cast<uint16_t>(r.kind));
  StoreU16(p + 4, static_cast<uint16_t>(r.power));
  StoreU16(p + 6, static_cast<uint16_t>(r.equipMask));
  std::copy_n(r.name.bytes.begin(), 20, p + 8);
}

MagicRecord DecodeMagic(const uint8_t* p) {
  MagicRecord r;
  r.kind = static_cast<int16_t>(LoadU16(p + 0));
  r.animation = static_cast<int16_t>(LoadU16(p + 2));
  r.mpCost = static_cast<int16_t>(LoadU16(p + 4));
  r.power = static_cast<int16_t>(LoadU16(p + 6));
  std::copy_n(p + 8, 20, r.name.bytes.begin());
  return r;
}

void EncodeMagic(const MagicRecord& r, uint8_t* p) {
  StoreU16(p + 0, static_cast<uint16_t>(r.kind));
  // Stores whatever animation number the record holds, including one filled in after loading.
  StoreU16(p + 2, static_cast<uint16_t>(r.animation));
  StoreU16(p + 4, static_cast<uint16_t>(r.mpCost));
  StoreU16(p + 6, static_cast<uint16_t>(r.power));
  std::copy_n(r.name.bytes.begin(), 20, p + 8);
}

EnemyParty DecodeEnemyParty(const uint8_t* p) {
  EnemyParty r;
  r.background = LoadU16(p + 0);
  r.terrain = LoadU16(p + 2);
  r.count = static_cast<int32_t>(LoadU32(p + 4));
  // Decodes all ten slots whatever count says, so data in unused slots survives rewriting. Slot 3
  // starts at 8 + 36 = 44, and the last one ends at 128.
  for (size_t i = 0; i < kEnemySlots; ++i) {
    const uint8_t* s = p + 8 + 12 * i;
    r.slots[i] = {static_cast<int32_t>(LoadU32(s)), static_cast<int32_t>(LoadU32(s + 4)),
                  static_cast<int32_t>(LoadU32(s + 8))};
  }
  return r;
}

void EncodeEnemyParty(const EnemyParty& r, uint8_t* p) {
  // Count is stored as it was read, not clamped; only SlotsUsed limits it.
  StoreU16(p + 0, r.background);
  StoreU16(p + 2, r.terrain);
  StoreU32(p + 4, static_cast<uint32_t>(r.count));
  for (size_t i = 0; i < kEnemySlots; ++i) {
    uint8_t* s = p + 8 + 12 * i;
    StoreU32(s, static_cast<uint32_t>(r.slots[i].monster));
    StoreU32(s + 4, static_cast<uint32_t>(r.slots[i].x));
    StoreU32(s + 8, static_cast<uint32_t>(r.slots[i].y));
  }
}

// The record size cannot be deduced from the arguments, so the template arguments are spelled out;
// the size must match what the decoder reads.
void ReadMonsterFile(std::span<const uint8_t> bytes, MonsterFile& out) {
  ReadRecords<Battler, kMonsterCount, kBattlerSize>(bytes, out, DecodeBattler);
}
void ReadItemFile(std::span<const uint8_t> bytes, ItemFile& out) {
  ReadRecords<ItemRecord, kItemCount, kItemRecordSize>(bytes, out, DecodeItem);
}
void ReadMagicFile(std::span<const uint8_t> bytes, MagicFile& out) {
  ReadRecords<MagicRecord, kMagicCount, kMagicRecordSize>(bytes, out, DecodeMagic);
}
void ReadEnemyPartyFile(std::span<const uint8_t> bytes, EnemyPartyFile& out) {
  ReadRecords<EnemyParty, kEnemyPartyCount, kEnemyPartySize>(bytes, out, DecodeEnemyParty);
}
// The size given here also sets the output stride, so it has to equal the full length the encoder
// fills.
Bytes WriteMonsterFile(const MonsterFile& file) {
  return WriteRecords<Battler, kMonsterCount, kBattlerSize>(file, EncodeBattler);
}
Bytes WriteItemFile(const ItemFile& file) {
  return WriteRecords<ItemRecord, kItemCount, kItemRecordSize>(file, EncodeItem);
}
Bytes WriteMagicFile(const MagicFile& file) {
  return WriteRecords<MagicRecord, kMagicCount, kMagicRecordSize>(file, EncodeMagic);
}
Bytes WriteEnemyPartyFile(const EnemyPartyFile& file) {
  return WriteRecords<EnemyParty, kEnemyPartyCount, kEnemyPartySize>(file, EncodeEnemyParty);
}

// The sign is tested before the cast, since a negative number would become a huge index. The
// static empty record keeps the returned reference valid after the call.
const Battler& DatabaseTables::Monster(int n) const {
  static const Battler kNone;
  return n >= 0 && static_cast<size_t>(n) < monsters.size() ? monsters[static_cast<size_t>(n)]
                                                            : kNone;
}
// The empty record has kind 0, the same value as kItemWeapon, so kind alone does not reveal a bad
// number.
const ItemRecord& DatabaseTables::Item(int n) const {
  static const ItemRecord kNone;
  return n >= 0 && static_cast<size_t>(n) < items.size() ? items[static_cast<size_t>(n)] : kNone;
}
// A number such as 100 yields kind 0, cost 0 and power 0. ChooseAutoHeal therefore passes over it,
// as kind 0 is not a heal.
const MagicRecord& DatabaseTables::Magic(int n) const {
  static const MagicRecord kNone;
  return n >= 0 && static_cast<size_t>(n) < magic.size() ? magic[static_cast<size_t>(n)] : kNone;
}
// The empty party has count 0, so SlotsUsed gives 0 for it.
const EnemyParty& DatabaseTables::Party(int n) const {
  static const EnemyParty kNone;
  return n >= 0 && static_cast<size_t>(n) < enemyParties.size()
             ? enemyParties[static_cast<size_t>(n)]
             : kNone;
}

}  // namespace data
