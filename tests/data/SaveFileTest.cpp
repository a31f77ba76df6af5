#include <gtest/gtest.h>

#include "game/data/SaveFile.h"
#include "tests/data/Fixtures.h"

using namespace data;
using fixtures::Builder;

namespace {

// Sizes of the parts after the character records, laid out by hand so that
// a shared mistake of reader and writer shows.
constexpr size_t kHead = 4 + 100 + 4;  // map, slots, riding
constexpr size_t kWalkerPart = 4 + 4 + 8 + 880;
constexpr size_t kPartyBlock = 4416;

// A 110-byte character record: field k (0..26, in layout order) holds
// base + k, the event number base + 100.
Bytes CharacterBytes(int base, int32_t routeLength = 0, int32_t routeReference = 0) {
  Builder b;
  for (int k = 0; k < 6; ++k) b.u32(static_cast<uint32_t>(base + k));   // reference .. on screen
  b.u16(static_cast<uint16_t>(base + 100));                             // event number
  for (int k = 6; k < 22; ++k) b.u32(static_cast<uint32_t>(base + k));  // one-shot .. cooldown
  b.u32(static_cast<uint32_t>(routeLength));
  for (int k = 23; k < 26; ++k) b.u32(static_cast<uint32_t>(base + k));  // pos, mode, step
  b.u32(static_cast<uint32_t>(routeReference));
  return b.b;
}

struct Tail {
  std::string music = "walk.mid";
  std::string current = "town.mid";
};

// Everything after the walkers: the party block, items, gold, flags, music,
// transitions, tint, palette, towns, locks.
Bytes TailBytes(const Tail& t = {}) {
  Builder b;
  Bytes party(kPartyBlock, 0);
  fixtures::Put32(party, 12, 3);       // fighting members
  party[48] = 7;                       // member 0 level (low byte)
  party[48 + 184 + 0x2C] = 'B';        // member 1 name
  party[1524] = 4;                     // hero 0 weapon
  party[1524 + 5 * 7 + 4] = 0xFF;      // hero 7 other: none
  party[1564 + 100 * 2 + 9] = 1;       // hero 2 learns magic 9 at level 1
  fixtures::Put32(party, 2408, 1234);  // gold in the block
  party[2412 + 2003] = 0xAB;           // a reserved byte, kept
  b.append(party);
  for (int i = 0; i < 100; ++i) b.u16(static_cast<uint16_t>(i == 3 ? 5 : 0));  // items
  b.u32(1234);                                                                 // gold
  Bytes flags(128, 0);
  flags[1] = 0x04;  // flag 10
  b.append(flags);
  for (int i = 0; i < 12; ++i) b.u32(0).u32(50 | (10u << 16)).u32(0xA0).line(t.music);
  b.u32(0).u32(77).u32(88).line(t.current);
  b.u32(5).u32(12).u32(14);
  b.u8(100).u8(80).u8(60).u8(1);
  for (int i = 0; i < 256; ++i) b.u8(static_cast<uint8_t>(i)).u8(0).u8(255).u8(0);
  for (int i = 0; i < 100; ++i) b.u16(static_cast<uint16_t>(i < 2 ? 10 + i : 0));
  b.u16(1).u16(11).u32(2);
  return b.b;
}

Bytes WalkerPart(int partySize, std::array<uint8_t, 8> heroes) {
  Builder b;
  b.u32(static_cast<uint32_t>(partySize)).u32(static_cast<uint32_t>(partySize));
  for (uint8_t h : heroes) b.u8(h);
  for (int h = 0; h < 8; ++h) b.append(CharacterBytes(1000 * (h + 1)));
  return b.b;
}

// A file with no vehicles.
Bytes PlainSave(int map = 3) {
  Builder b;
  b.u32(static_cast<uint32_t>(map)).fill(100, 0).u32(0);
  b.append(WalkerPart(2, {1, 0, 0, 0, 0, 0, 0, 0}));
  b.append(TailBytes());
  return b.b;
}

// A 223-byte event character record with its routes.
Bytes EventCharacterBytes(int base, const Bytes& route, std::array<Bytes, 4> pageRoutes) {
  Builder b;
  b.append(CharacterBytes(base, static_cast<int32_t>(route.size()), route.empty() ? 0 : 0x1234));
  b.u32(0xCAFE).u32(7).u8(2);  // list reference, resume index, page
  for (int i = 0; i < 88; ++i) b.u8(static_cast<uint8_t>(i));
  b.u32(1).u32(2).u32(3).u32(4);
  b.append(route);
  for (const Bytes& r : pageRoutes) b.u8(static_cast<uint8_t>(r.size())).append(r);
  return b.b;
}

// Riding: slot 0 holds the ship with a running route; slot 4 a wagon elsewhere.
Bytes RidingSave() {
  Builder b;
  b.u32(5);
  b.u16(12).u32(5).u32(0x10);  // slot 0: event 12 on map 5, with a record
  for (int i = 1; i < 10; ++i) {
    if (i == 4)
      b.u16(40).u32(9).u32(0x20);
    else
      b.u16(0).u32(0).u32(0);
  }
  b.u32(1);  // riding
  b.append(EventCharacterBytes(10, {1, 1, 2}, {Bytes{0, 3}, Bytes{}, Bytes(255, 2), Bytes{9}}));
  b.append(EventCharacterBytes(20, {}, {}));
  b.append(WalkerPart(1, {4, 0, 0, 0, 0, 0, 0, 0}));
  b.append(TailBytes());
  return b.b;
}

}  // namespace

TEST(SaveFile, PlainSaveFieldsAtTheirOffsets) {
  const Bytes bytes = PlainSave();
  SaveData s;
  ASSERT_TRUE(ReadSaveFile(bytes, s).ok());
  EXPECT_EQ(s.currentMap, 3);
  for (size_t i = 0; i < kSaveVehicleSlots; ++i) EXPECT_FALSE(s.characters[i]) << i;
  EXPECT_EQ(s.riding, 0u);
  EXPECT_EQ(s.partySize, 2);
  EXPECT_EQ(s.walkerHeroes[0], 1);
  const SavedCharacter& w = s.walkers[2];  // fields 3000 + k
  EXPECT_EQ(w.reference, 3000);
  EXPECT_EQ(w.onScreen, 3005);
  EXPECT_EQ(w.eventNumber, 3100);
  EXPECT_EQ(w.oneShot, 3006);
  EXPECT_EQ(w.cooldown, 3021);
  EXPECT_EQ(w.routePos, 3023);
  EXPECT_EQ(w.routeStep, 3025);
  EXPECT_EQ(s.party.fightingMembers, 3);
  EXPECT_EQ(s.party.members[0].level, 7);
  EXPECT_EQ(s.party.members[1].name.View(), "B");
  EXPECT_EQ(s.party.equipment[0][0], 4);
  EXPECT_EQ(s.party.equipment[7][4], 0xFF);
  EXPECT_EQ(s.party.magicLevels[2][9], 1);
  EXPECT_EQ(s.party.gold, 1234);
  EXPECT_EQ(s.items[3], 5);
  EXPECT_EQ(s.gold, 1234);
  EXPECT_TRUE(SavedFlag(s, 10));
  EXPECT_FALSE(SavedFlag(s, 11));
  EXPECT_EQ(s.music[11].name.text, "walk.mid");
  EXPECT_EQ(s.currentMusic.param1, 77u);
  EXPECT_EQ(s.currentMusic.name.text, "town.mid");
  EXPECT_EQ(s.transitionEffects[2], 14u);
  EXPECT_EQ(s.tint[1], 80);
  EXPECT_EQ(s.tint[3], 1);
  EXPECT_EQ(s.palette[4 * 200], 200);
  EXPECT_EQ(s.palette[4 * 200 + 2], 255);
  EXPECT_EQ(s.townList[1], 11);
  EXPECT_EQ(s.teleportLock, 1);
  EXPECT_EQ(s.returnTown, 11);
  EXPECT_EQ(s.movementLock, 2);
  EXPECT_TRUE(s.trailing.empty());

  // Without vehicles the party block follows the 100 slot bytes directly.
  const Bytes written = WriteSaveFile(s);
  EXPECT_EQ(written, bytes);
  EXPECT_EQ(LoadU32(written.data() + kHead + kWalkerPart + 2408), 1234u);
}

TEST(SaveFile, VehicleRecordsAndTheirRoutes) {
  const Bytes bytes = RidingSave();
  SaveData s;
  ASSERT_TRUE(ReadSaveFile(bytes, s).ok());
  EXPECT_EQ(s.riding, 1u);
  EXPECT_EQ(s.slots[0].eventNumber, 12);
  EXPECT_EQ(s.slots[0].map, 5u);
  EXPECT_EQ(s.slots[4].eventNumber, 40);
  ASSERT_TRUE(s.characters[0]);
  ASSERT_TRUE(s.characters[4]);
  for (size_t i : {1u, 2u, 3u, 5u, 9u}) EXPECT_FALSE(s.characters[i]) << i;
  const SavedEventCharacter& ship = *s.characters[0];
  EXPECT_EQ(ship.base.x, 11);
  EXPECT_EQ(ship.base.routeLength, 3);
  EXPECT_EQ(ship.route, (Bytes{1, 1, 2}));
  EXPECT_EQ(ship.listReference, 0xCAFEu);
  EXPECT_EQ(ship.resumeIndex, 7);
  EXPECT_EQ(ship.currentPage, 2);
  EXPECT_EQ(ship.pages[87], 87);
  EXPECT_EQ(ship.pageRouteReferences[3], 4u);
  EXPECT_EQ(ship.pageRoutes[0], (Bytes{0, 3}));
  EXPECT_TRUE(ship.pageRoutes[1].empty());
  EXPECT_EQ(ship.pageRoutes[2].size(), 255u);
  const SavedEventCharacter& wagon = *s.characters[4];
  EXPECT_EQ(wagon.base.x, 21);
  EXPECT_TRUE(wagon.route.empty());
  EXPECT_EQ(s.partySize, 1);
  EXPECT_EQ(s.walkerHeroes[0], 4);
  EXPECT_EQ(s.movementLock, 2);
  EXPECT_TRUE(SaveWritesBack(s));
  EXPECT_EQ(WriteSaveFile(s), bytes);
}

TEST(SaveFile, OversizedKeepsTheRestAndValuesAsStored) {
  // Values no game writes are read as they stand: the game decides about them.
  Bytes bytes = PlainSave(-7);
  bytes[kHead + 8] = 200;                         // first listed hero
  fixtures::Put32(bytes, kHead + 4, 0x7FFFFFFF);  // party size
  bytes.insert(bytes.end(), {1, 2, 3});
  SaveData s;
  ASSERT_TRUE(ReadSaveFile(bytes, s).ok());
  EXPECT_EQ(s.currentMap, -7);
  EXPECT_EQ(s.walkerHeroes[0], 200);
  EXPECT_EQ(s.partySize, 0x7FFFFFFF);
  EXPECT_EQ(s.trailing, (Bytes{1, 2, 3}));
  EXPECT_EQ(WriteSaveFile(s), bytes);
}

TEST(SaveFile, DamagedFilesStopAtTheirEnd) {
  struct Case {
    const char* what;
    Bytes bytes;
    size_t cutAt;
  };
  const Bytes plain = PlainSave();
  const Bytes riding = RidingSave();
  std::vector<Case> cases;
  cases.push_back({"empty", {}, 0});
  cases.push_back({"inside the map number", Bytes(plain.begin(), plain.begin() + 3), 0});
  cases.push_back({"inside slot 3", Bytes(plain.begin(), plain.begin() + 4 + 35), 4 + 30});
  cases.push_back(
      {"before the movement lock", Bytes(plain.begin(), plain.end() - 4), plain.size() - 4});
  {
    // A cut line is read as far as it goes; the field after it is missing.
    const size_t line = kHead + kWalkerPart + kPartyBlock + 200 + 4 + 128 + 12 * 21 + 12;
    cases.push_back(
        {"inside the last music line", Bytes(plain.begin(), plain.begin() + line + 4), line + 4});
  }
  {
    // A running route longer than what is left of the file.
    Bytes b = riding;
    fixtures::Put32(b, kHead + 90, 0x7FFFFFF0);
    cases.push_back({"route past the end", b, kHead + 223});
    fixtures::Put32(b, kHead + 90, 0xFFFFFFFF);
    cases.push_back({"negative route length", b, kHead + 223});
  }
  {
    // A page route whose length byte runs past the end.
    Bytes b(riding.begin(), riding.begin() + kHead + 223 + 3 + 3 + 1 + 1 + 100);
    cases.push_back({"page route cut", b, kHead + 223 + 3 + 3 + 1 + 1});
  }
  {
    // Every slot announces a record the file does not hold.
    Bytes b = plain;
    for (int i = 0; i < 10; ++i) fixtures::Put32(b, 4 + 10 * i + 6, 1);
    cases.push_back({"ten records announced", b, SIZE_MAX});  // cut somewhere
  }
  for (const Case& c : cases) {
    SaveData s;
    const SaveReadOutcome o = ReadSaveFile(c.bytes, s);
    EXPECT_EQ(o.result, SaveReadResult::Short) << c.what;
    if (c.cutAt != SIZE_MAX) {
      EXPECT_EQ(o.cutAt, c.cutAt) << c.what;
    }
    EXPECT_LE(o.cutAt, c.bytes.size()) << c.what;
  }

  // What was read before the cut is there.
  SaveData s;
  ReadSaveFile(Bytes(plain.begin(), plain.end() - 6), s);
  EXPECT_EQ(s.currentMap, 3);
  EXPECT_EQ(s.teleportLock, 1);
  EXPECT_EQ(s.returnTown, 0);
}

TEST(SaveFile, EveryCutOfARealFileIsShort) {
  const Bytes riding = RidingSave();
  for (size_t n = 0; n < riding.size(); ++n) {
    SaveData s;
    ASSERT_EQ(ReadSaveFile(std::span(riding.data(), n), s).result, SaveReadResult::Short) << n;
  }
}

TEST(SaveFile, WriterKeepsTheReaderInStep) {
  SaveData s;
  s.slots[2].characterReference = 1;  // announced, but no record given
  s.slots[3].characterReference = 1;
  s.characters[3].emplace();
  s.characters[3]->base.routeReference = 1;
  s.characters[3]->base.routeLength = 2;
  s.characters[3]->route = {3, 3};
  s.characters[3]->pageRoutes[1] = Bytes(300, 1);  // longer than a length byte holds
  EXPECT_FALSE(SaveWritesBack(s));
  const Bytes bytes = WriteSaveFile(s);
  SaveData back;
  ASSERT_TRUE(ReadSaveFile(bytes, back).ok());
  ASSERT_TRUE(back.characters[2]);
  EXPECT_EQ(back.characters[3]->route, (Bytes{3, 3}));
  EXPECT_EQ(back.characters[3]->pageRoutes[1].size(), 255u);
  EXPECT_EQ(WriteSaveFile(back), bytes);
}
