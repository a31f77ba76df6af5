/*
 * Checks the database records by decoding bytes laid out by hand, comparing the fields, and
 * encoding them again to get the same bytes back. Single records come first, then whole files of
 * several sizes, where records the file does not reach must keep their earlier contents. Written
 * files must match the input byte for byte, leftover bytes included. The last test asks the tables
 * for numbers outside their range.
 */
#include <gtest/gtest.h>

#include "game/data/Database.h"
#include "tests/data/Fixtures.h"

using namespace data;
using fixtures::Builder;

namespace {

// A 184-byte battler with distinct values in every field.
Bytes BattlerBytes(int seed) {
  Builder b;
  // The first word is seed * 100, which becomes the level, so in a file built with seeds 0, 1, 2
  // the level tells which record was read.
  for (int i = 0; i < 15; ++i) b.u16(static_cast<uint16_t>(seed * 100 + i));  // 0x00..0x1C
  b.u32(0x01020304u + seed);                                                  // 0x1E experience
  // The top bit is set so that a signed reading can be told from an unsigned one.
  b.u32(0x80000000u + seed);                                                  // 0x22 gold
  // Two values share this word: the low byte 0x05 is the item and the high byte 0x32 is the
  // chance.
  b.u16(0x3205);                                                              // 0x26 drop
  b.u16(0x0021);                                                              // 0x28 status
  b.u16(0xBEEF);                                                              // 0x2A
  b.field("Slime", 21);                                                       // 0x2C name
  for (int i = 0; i < 100; ++i) b.u8(static_cast<uint8_t>(i + seed));         // 0x41
  for (int i = 0; i < 10; ++i) b.u8(static_cast<uint8_t>(200 + i));           // 0xA5
  // Reads back as -2, which shows that the hero number is a signed byte.
  b.u8(0xFE);                                                                 // 0xAF hero number
  b.u32(0x11111111).u32(0x22222222);                                          // 0xB0, 0xB4
  return b.b;
}

}  // namespace

TEST(Battler, FieldsAtTheirOffsets) {
  Bytes bytes = BattlerBytes(3);
  ASSERT_EQ(bytes.size(), kBattlerSize);
  Battler b = DecodeBattler(bytes.data());
  // Listed in file order, two bytes each, so entry i must equal 300 + i for seed 3. Two swapped
  // fields would show up as two wrong entries.
  const int16_t expect[] = {b.level,        b.hp,    b.magicDefence, b.maxHp,    b.unused08,
                            b.mp,           b.maxMp, b.vitality,     b.strength, b.agility,
                            b.intelligence, b.luck,  b.defence,      b.attack,   b.sleepCounter};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(expect[i], 300 + i) << i;
  EXPECT_EQ(b.experience, 0x01020307);
  EXPECT_EQ(b.gold, static_cast<int32_t>(0x80000003u));
  EXPECT_EQ(b.dropItem(), 5);
  EXPECT_EQ(b.dropChance(), 0x32);
  EXPECT_EQ(b.status, 0x21);
  EXPECT_EQ(b.name.View(), "Slime");
  EXPECT_EQ(b.magicEffectiveness[0], 3);
  // The hundred bytes count up from the seed, so the last one is 99 + 3 = 102.
  EXPECT_EQ(b.magicEffectiveness[99], 102);
  EXPECT_EQ(b.actions[9], 209);
  EXPECT_EQ(b.heroNumber, -2);
  EXPECT_EQ(b.unusedB4, 0x22222222);
  // Encoding starts from zeroed bytes, so a field the encoder leaves out shows as a difference.
  // The comparison also covers bytes with no check of their own above, such as the word at 0x2A.
  Bytes out(kBattlerSize, 0);
  EncodeBattler(b, out.data());
  EXPECT_EQ(out, bytes);
}

TEST(Battler, DropChanceAndStatusKind) {
  struct DropCase {
    uint16_t raw;
    int item, chance;
  };
  // The item is the unsigned low byte and the chance is the signed high byte. 0x6409 gives item 9
  // and chance 100, while 0xFF63 gives item 99 and chance -1.
  for (DropCase c : {DropCase{0x0007, 7, 0}, DropCase{0x6409, 9, 100}, DropCase{0x8001, 1, -128},
                     DropCase{0xFF63, 99, -1}}) {
    Battler b;
    b.drop = static_cast<int16_t>(c.raw);
    EXPECT_EQ(b.dropItem(), c.item) << c.raw;
    EXPECT_EQ(b.dropChance(), c.chance) << c.raw;
  }
  struct StatusCase {
    uint16_t bits;
    int kind;
  };
  // Kinds number the status bits from 1, so 0x80 gives 8. With poison and sleep both set the
  // result is sleep's 5, not poison's 1. Bit 0x100 lies above the eight that count and gives 0.
  for (StatusCase c :
       {StatusCase{0, 0}, StatusCase{kStatusPoison, 1}, StatusCase{kStatusPoison | kStatusSleep, 5},
        StatusCase{kStatusDown, 6}, StatusCase{0x80, 8}, StatusCase{0x100, 0}}) {
    Battler b;
    b.status = c.bits;
    EXPECT_EQ(b.StatusKind(), c.kind) << c.bits;
  }
}

TEST(Database, ItemMagicAndEnemyPartyRecords) {
  Builder item;
  // The power word 0xFFFF must come back as -1, since power is signed.
  item.u16(500).u16(18 + 4).u16(0xFFFF).u16(0x00A5).field("Herb", 20);
  ItemRecord i = DecodeItem(item.b.data());
  EXPECT_EQ(i.price, 500);
  EXPECT_EQ(i.kind, 22);
  EXPECT_EQ(i.power, -1);
  EXPECT_EQ(i.equipMask, 0xA5);
  EXPECT_EQ(i.name.View(), "Herb");

  Builder magic;
  magic.u16(11).u16(0).u16(8).u16(30).field("Heal", 20);
  MagicRecord m = DecodeMagic(magic.b.data());
  EXPECT_EQ(m.kind, 11);
  EXPECT_EQ(m.mpCost, 8);
  EXPECT_EQ(m.power, 30);
  EXPECT_TRUE(m.AimedAtParty());
  // Kind 11 is aimed at the party and its neighbour 10 is not, so the answer follows the kind
  // alone; nothing else in the record changes.
  m.kind = 10;
  EXPECT_FALSE(m.AimedAtParty());

  Builder party;
  // Two 16-bit values and a 32-bit count make 8 bytes, and ten slots of 12 bytes add 120, which
  // gives the record size of 128.
  party.u16(9).u16(3).u32(2);
  for (int s = 0; s < 10; ++s) party.u32(s).u32(100 + s).u32(200 + s);
  ASSERT_EQ(party.size(), kEnemyPartySize);
  EnemyParty e = DecodeEnemyParty(party.b.data());
  EXPECT_EQ(e.background, 9);
  EXPECT_EQ(e.terrain, 3);
  EXPECT_EQ(e.SlotsUsed(), 2);
  // All ten slots are decoded although the count is 2. Otherwise the unused slots would be lost
  // when the record is written back.
  EXPECT_EQ(e.slots[9].monster, 9);
  EXPECT_EQ(e.slots[9].x, 109);
  EXPECT_EQ(e.slots[9].y, 209);
  Bytes out(kEnemyPartySize);
  EncodeEnemyParty(e, out.data());
  EXPECT_EQ(out, party.b);

  // The stored count can be any number, so SlotsUsed holds it between 0 and 10 before it is used
  // as a loop limit.
  for (auto [count, used] :
       {std::pair{-5, 0}, std::pair{0, 0}, std::pair{10, 10}, std::pair{11, 10}}) {
    e.count = count;
    EXPECT_EQ(e.SlotsUsed(), used) << count;
  }
}

TEST(Database, ShortAndLongFilesKeepTheRestAndRoundTrip) {
  // Sizes: empty, one record and a half, exactly full, full plus extra bytes.
  for (size_t size : {size_t{0}, size_t{184 + 90}, size_t{18400}, size_t{18400 + 7}}) {
    SCOPED_TRACE(size);
    Bytes file;
    for (int n = 0; file.size() < size; ++n) {
      Bytes rec = BattlerBytes(n);
      file.insert(file.end(), rec.begin(), rec.end());
    }
    // The loop stops at the first whole record that reaches the size, so this cuts the last one
    // short. For 274 bytes two records are built and the second keeps 90 bytes.
    file.resize(size, 0x5A);
    MonsterFile table;
    // A marker no test record uses, since their levels are multiples of 100. Records the file does
    // not fill must still hold it afterwards.
    for (Battler& b : table.records) b.level = 77;  // what was there before
    ReadMonsterFile(file, table);
    // Only complete records count: 274 / 184 gives 1. The file with 7 extra bytes is still limited
    // to 100.
    size_t whole = std::min<size_t>(size / kBattlerSize, 100);
    EXPECT_EQ(table.storedCount, whole);
    for (size_t n = 0; n < 100; ++n) {
      if (n < whole)
        ASSERT_EQ(table.records[n].level, static_cast<int16_t>(n * 100)) << n;
      else
        ASSERT_EQ(table.records[n].level, 77) << n;
    }
    // The half record or extra bytes must come back as well, so the table has to keep them beside
    // the decoded records.
    EXPECT_EQ(WriteMonsterFile(table), file);
  }
}

TEST(Database, AllFourFilesRoundTripAtFullSize) {
  // The i / 7 term stops the pattern from repeating every 256 bytes, so a record taken from the
  // wrong place does not match by chance.
  auto pattern = [](size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 31 + i / 7) & 0xFF);
    return b;
  };
  // The sizes are 100 records of 28 bytes for items and magic, and 250 records of 128 bytes for
  // enemy parties.
  Bytes items = pattern(2800), magic = pattern(2800), parties = pattern(32000);
  ItemFile itemFile;
  ReadItemFile(items, itemFile);
  EXPECT_EQ(WriteItemFile(itemFile), items);
  MagicFile magicFile;
  ReadMagicFile(magic, magicFile);
  EXPECT_EQ(WriteMagicFile(magicFile), magic);
  EnemyPartyFile partyFile;
  ReadEnemyPartyFile(parties, partyFile);
  EXPECT_EQ(WriteEnemyPartyFile(partyFile), parties);
  // Checks the last record against the raw bytes at 249 * 128 = 31872, because a matching round
  // trip alone would not prove that records are read from the right offset.
  EXPECT_EQ(partyFile.records[249].background, LoadU16(parties.data() + 249 * 128));
}

TEST(Database, LookupsOutsideTheTablesAreEmpty) {
  DatabaseTables t;
  // Marks entries at the ends of the tables, so a lookup that clamped a bad number to the nearest
  // entry would return a mark instead of an empty record.
  t.items[99].kind = kItemRevive;
  t.magic[0].kind = kMagicTeleport;
  EXPECT_EQ(t.ItemKindOf(99), kItemRevive);
  EXPECT_EQ(t.Item(100).kind, 0);
  EXPECT_EQ(t.Item(-1).kind, 0);
  EXPECT_TRUE(t.MagicAimedAtParty(0));
  EXPECT_FALSE(t.MagicAimedAtParty(100));
  EXPECT_EQ(t.Party(250).count, 0);
  EXPECT_EQ(t.Monster(-3).maxHp, 0);
}
