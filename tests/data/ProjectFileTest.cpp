#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/ProjectFile.h"
#include "tests/data/Fixtures.h"

using namespace data;
using fixtures::Builder;

namespace {

ProjectFile Read(const Bytes& bytes, bool expectComplete = true) {
  ProjectFile p;
  EXPECT_EQ(ReadProjectFile(bytes, p), expectComplete);
  return p;
}

// A map entry of kind 0 with a w x h layer pair given as raw u16 values.
Bytes MapEntry(uint32_t number, const fixtures::MapHeader& h, const std::vector<uint16_t>& tiles,
               const std::vector<uint16_t>& events, const char* names[4] = nullptr) {
  Builder m;
  m.u32(number).append(fixtures::MapHeaderBytes(h));
  if (h.kind == 2) return m.b;
  for (int i = 0; i < 4; ++i) m.line(names ? names[i] : "tiles" + std::to_string(i));
  for (uint16_t v : tiles) m.u16(v);
  for (uint16_t v : events) m.u16(v);
  return m.b;
}

}  // namespace

TEST(ProjectFile, DefaultsBeforeAnyFile) {
  ProjectFile p;
  const char* names[] = {"WALK.wav",   "WAGON.wav",   "SLED.wav",    "BOAT.wav",
                         "SHIP.wav",   "BALLOON.wav", "AIRSHIP.wav", "ENCOUNT.wav",
                         "BATTLE.wav", "WIN.wav",     "LEVELUP.wav", "REST.wav"};
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(p.musicEntries[i].name.text, names[i]);
    EXPECT_EQ(p.musicEntries[i].balance(), 50);
    EXPECT_EQ(p.musicEntries[i].volumeReduction(), 10);
    EXPECT_EQ(p.musicEntries[i].param2, 0xA0u);
  }
  EXPECT_EQ(p.transitionEffects, (std::array<uint32_t, 3>{5, 12, 14}));
  EXPECT_EQ(p.currency.View(), "\xba\xde\xb0\xd9\xc4\xde");  // ｺﾞｰﾙﾄﾞ
  EXPECT_EQ(p.itemCap, 20u);
  EXPECT_EQ(p.messageWait(), 30);
  EXPECT_FALSE(p.translucentWindows());
  EXPECT_FALSE(p.saveAllowed());
  EXPECT_FALSE(p.MapExists(0));
  EXPECT_EQ(p.Map(3).areaX, -1);
  EXPECT_EQ(p.Map(3).destinationMap, -1);
}

TEST(ProjectFile, FixedPartFieldsAtTheirOffsets) {
  ProjectFile p = Read(fixtures::FixedPart());
  EXPECT_EQ(p.versionText(), "0.96");
  ASSERT_TRUE(p.IsCurrentVersion());
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(p.musicEntries[i].name.text, "music" + std::to_string(i) + ".mid");
    EXPECT_EQ(p.musicEntries[i].param1, 40 + i);
    EXPECT_EQ(p.musicEntries[i].target(), static_cast<int>((2 + i) & 3));
    EXPECT_EQ(p.musicEntries[i].rateSteps(), 1);
  }
  EXPECT_EQ(p.transitionEffects, (std::array<uint32_t, 3>{1, 2, 3}));
  EXPECT_EQ(p.currency.View(), "\x89\x7e");
  EXPECT_EQ(p.itemCap, 99u);
  EXPECT_EQ(p.messageWait(), 45);
  EXPECT_TRUE(p.translucentWindows());
  EXPECT_TRUE(p.saveAllowed());
  for (uint32_t h = 0; h < 8; ++h) {
    const HeroRecord& hero = p.heroes[h];
    SCOPED_TRACE(h);
    EXPECT_EQ(hero.graphic, 10 + h);
    EXPECT_EQ(hero.inStartingParty, h & 1);
    EXPECT_EQ(hero.name.View(), std::string("H") + char('0' + h));
    EXPECT_EQ(hero.level, static_cast<int32_t>(1 + h));
    EXPECT_EQ(hero.hp, static_cast<int32_t>(100 + h));
    EXPECT_EQ(hero.mp, static_cast<int32_t>(200 + h));
    EXPECT_EQ(hero.vitality, static_cast<int32_t>(300 + h));
    EXPECT_EQ(hero.strength, static_cast<int32_t>(400 + h));
    EXPECT_EQ(hero.intelligence, static_cast<int32_t>(500 + h));
    EXPECT_EQ(hero.agility, static_cast<int32_t>(600 + h));
    EXPECT_EQ(hero.luck, static_cast<int32_t>(700 + h));
    EXPECT_EQ(hero.attack, static_cast<int32_t>(800 + h));
    // Every byte past the stats is (offset * 7 + seed) in the fixture.
    auto at = [h](size_t off) { return static_cast<uint8_t>((off * 7 + h) & 0xFF); };
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(hero.Growth(k, 1), at(0x043 + 100 * k + 1));
      EXPECT_EQ(hero.Growth(k, 100), at(0x043 + 100 * k + 100));
    }
    EXPECT_EQ(hero.Growth(0, 0), 0x5A);  // the top byte of defence
    EXPECT_EQ(hero.Growth(1, 0), at(0x043 + 100));
    EXPECT_EQ(hero.editorData[0], at(0x238));
    EXPECT_EQ(hero.equipment[0], at(0x2D8));
    EXPECT_EQ(hero.equipment[4], at(0x2DC));
    EXPECT_EQ(hero.magicLevels[0], at(0x2DD));
    EXPECT_EQ(hero.magicLevels[99], at(0x340));
    EXPECT_EQ(hero.magicEffectiveness[0], at(0x341));
    EXPECT_EQ(hero.magicEffectiveness[99], at(0x3A4));
  }
  EXPECT_EQ(p.startingItems[0], 0);
  EXPECT_EQ(p.startingItems[99], 297);
  EXPECT_EQ(p.startingGold, 1234u);
  EXPECT_EQ(p.startMap, 1u);
  EXPECT_EQ(p.startX, 2u);
  EXPECT_EQ(p.startY, 3u);
  // The file ends after the start position: no maps at all.
  EXPECT_TRUE(p.maps.empty());
  EXPECT_FALSE(p.MapExists(1));
}

TEST(ProjectFile, OlderVersionHasElevenMusicEntriesAndKeepsTheInnDefault) {
  fixtures::ProjectSpec spec;
  spec.version = "0.85";
  spec.musicEntries = 11;
  ProjectFile p = Read(fixtures::FixedPart(spec));
  EXPECT_FALSE(p.IsCurrentVersion());
  EXPECT_EQ(p.musicEntries[10].name.text, "music10.mid");
  EXPECT_EQ(p.musicEntries[11].name.text, "REST.wav");
  EXPECT_EQ(p.musicEntries[11].param1, 50u | (10u << 16));
  EXPECT_EQ(p.musicEntries[11].param2, 0xA0u);
  // Everything after the table is read from the right place.
  EXPECT_EQ(p.transitionEffects, (std::array<uint32_t, 3>{1, 2, 3}));
  EXPECT_EQ(p.startY, 3u);
  // The writer writes eleven entries again.
  EXPECT_EQ(WriteProjectFile(p), fixtures::FixedPart(spec));
}

TEST(ProjectFile, MapsHeadersLayersAndAreas) {
  fixtures::MapHeader h;
  h.name = "Town";
  h.kind = 1;
  h.areaX = 4;
  h.areaY = 5;
  h.width = 3;
  h.height = 2;
  h.destMap = 9;
  h.next = 11;
  h.child = 12;
  h.destX = 6;
  h.destY = 7;
  h.encounter0 = (17 << 9) | 300;
  // Tiles: 2 cells of tile 0x105, then 4 of tile 0x3FF. Events: event 5, skip 4, event 32767.
  Bytes file = fixtures::FixedPart();
  Builder b;
  b.append(file);
  b.append(MapEntry(10, h, {(1 << 10) | 0x105, (3 << 10) | 0x3FF}, {5, 0x8003, 32767}));
  fixtures::MapHeader area;
  area.kind = 2;
  area.name = "Area";
  area.areaX = 1;
  area.width = 2;
  area.height = 1;
  b.append(MapEntry(12, area, {}, {}));
  fixtures::MapHeader after;
  after.width = 1;
  after.height = 1;
  b.append(MapEntry(13, after, {0x0007}, {0x8000}));

  ProjectFile p = Read(b.b);
  ASSERT_EQ(p.maps.size(), 3u);
  ASSERT_TRUE(p.MapExists(10));
  const MapRecord& m = p.Map(10);
  EXPECT_EQ(m.name.View(), "Town");
  EXPECT_EQ(m.kind, kMapLooping);
  EXPECT_EQ(m.areaX, 4);
  EXPECT_EQ(m.areaY, 5);
  EXPECT_EQ(m.destinationMap, 9);
  EXPECT_EQ(m.nextSibling, 11);
  EXPECT_EQ(m.firstChild, 12);
  EXPECT_EQ(m.destinationX, 6);
  EXPECT_EQ(m.destinationY, 7);
  EXPECT_EQ(MapRecord::EncounterParty(m.encounters[0]), 300);
  EXPECT_EQ(MapRecord::EncounterSteps(m.encounters[0]), 17);
  EXPECT_EQ(m.encounters[9], 9);
  EXPECT_EQ(m.tileSetNames[3].text, "tiles3");
  EXPECT_EQ(m.cells, (std::vector<uint32_t>{(5u << 16) | 0x105, 0x105, 0x3FF, 0x3FF, 0x3FF,
                                            (32767u << 16) | 0x3FF}));
  EXPECT_EQ(m.TileAt(2, 1), 0x3FF);
  EXPECT_EQ(m.EventAt(0, 0), 5);
  EXPECT_EQ(m.EventAt(3, 0), 0);  // outside

  // The area has no names and no layers; the next entry follows its header.
  const MapRecord& a = p.Map(12);
  EXPECT_TRUE(a.IsArea());
  EXPECT_EQ(a.areaX, 1);
  EXPECT_TRUE(a.cells.empty());
  EXPECT_TRUE(a.tileSetNames[0].text.empty());
  EXPECT_EQ(p.Map(13).TileAt(0, 0), 7);
  EXPECT_TRUE(p.trailing.empty());
  EXPECT_EQ(WriteProjectFile(p), b.b);

  // A record built in memory (as the game compiler does) reads back equal.
  ProjectFile built;
  built.version = {'0', '.', '9', '6', 0};
  MapRecord fresh;
  fresh.number = 2;
  fresh.width = 70;
  fresh.height = 1;
  fresh.cells.assign(70, 3);
  fresh.cells[69] = (40000u << 16) | 3;  // not an event number the file can hold
  built.maps.push_back(fresh);
  built.RebuildMapTable();
  ProjectFile back = Read(WriteProjectFile(built));
  EXPECT_EQ(back.Map(2).TileAt(69, 0), 3);
  EXPECT_EQ(back.Map(2).EventAt(69, 0), 40000 & 0x7FFF);
  built.FindMap(2)->cells[69] = back.Map(2).cells[69];
  EXPECT_EQ(back, built);
}

TEST(ProjectFile, LongestRunsOfTilesAndEmptyEvents) {
  // A 256 x 128 map (32768 cells): 512 tile values of 64 cells, and one 0xFFFF
  // event value for the whole layer; the next map must follow right after.
  fixtures::MapHeader big;
  big.width = 256;
  big.height = 128;
  std::vector<uint16_t> tiles(512, 0xFC00 | 0x2A);
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(1, big, tiles, {0xFFFF}));
  fixtures::MapHeader small;
  small.width = 1;
  small.height = 1;
  b.append(MapEntry(2, small, {0x0001}, {0x0009}));
  ProjectFile p = Read(b.b);
  ASSERT_EQ(p.maps.size(), 2u);
  const MapRecord& m = p.Map(1);
  ASSERT_EQ(m.cells.size(), 32768u);
  for (uint32_t c : m.cells) ASSERT_EQ(c, 0x2Au);
  EXPECT_EQ(p.Map(2).EventAt(0, 0), 9);
  // These are our own runs too, so nothing extra is stored.
  EXPECT_FALSE(m.storedTileLayer);
  EXPECT_FALSE(m.storedEventLayer);
  EXPECT_EQ(WriteProjectFile(p), b.b);
}

TEST(ProjectFile, LayerDecodingStopsAtTheLayerEnd) {
  struct Case {
    const char* what;
    std::vector<uint16_t> values;
    size_t cells;
    bool events;
    size_t used;
    bool filled;
    std::vector<uint32_t> expect;
  };
  const Case cases[] = {
      {"run passes the end", {(9 << 10) | 3, 0x0004}, 4, false, 2, true, {3, 3, 3, 3}},
      {"64-cell run", {0xFC00 | 1}, 64, false, 2, true, std::vector<uint32_t>(64, 1)},
      {"layer ends early", {(1 << 10) | 8}, 4, false, 2, false, {8, 8, 0, 0}},
      {"skip passes the end", {0xFFFF, 3}, 3, true, 2, true, {0, 0, 0}},
      {"event then skip", {7, 0x8000, 8}, 3, true, 6, true, {7u << 16, 0, 8u << 16}},
      {"events end early", {7}, 3, true, 2, false, {7u << 16, 0, 0}},
      {"empty layer", {}, 0, false, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Builder in;
    for (uint16_t v : c.values) in.u16(v);
    std::vector<uint32_t> cells(c.cells, 0);
    bool filled = false;
    size_t used =
        c.events ? DecodeEventLayer(in.b, cells, &filled) : DecodeTileLayer(in.b, cells, &filled);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(cells, c.expect);
  }
  // An odd byte at the end is not a value.
  std::vector<uint32_t> cells(2, 0);
  bool filled = true;
  EXPECT_EQ(DecodeTileLayer(Bytes{0x05, 0x00, 0x09}, cells, &filled), 2u);
  EXPECT_FALSE(filled);
}

TEST(ProjectFile, MapNumbersDuplicatedOrOutOfRange) {
  fixtures::MapHeader h;
  h.width = 1;
  h.height = 1;
  h.name = "first";
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(5, h, {1}, {0x8000}));
  h.name = "huge";
  b.append(MapEntry(500, h, {2}, {0x8000}));
  h.name = "second";
  b.append(MapEntry(5, h, {3}, {0x8000}));
  h.name = "last";
  b.append(MapEntry(499, h, {4}, {0x8000}));
  ProjectFile p = Read(b.b);
  EXPECT_EQ(p.maps.size(), 4u);
  EXPECT_EQ(p.Map(5).name.View(), "second");
  EXPECT_EQ(p.Map(5).TileAt(0, 0), 3);
  EXPECT_FALSE(p.MapExists(500));
  EXPECT_EQ(p.FindMap(500), nullptr);
  EXPECT_EQ(p.Map(499).name.View(), "last");
  EXPECT_EQ(WriteProjectFile(p), b.b);
}

TEST(ProjectFile, ZeroWidthMapIsPresentButDoesNotExist) {
  fixtures::MapHeader h;  // width 0
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(3, h, {}, {}));
  ProjectFile p = Read(b.b);
  EXPECT_TRUE(p.MapPresent(3));
  EXPECT_FALSE(p.MapExists(3));
  EXPECT_EQ(WriteProjectFile(p), b.b);
}

TEST(ProjectFile, EditorsOwnRunCodingIsWrittenBack) {
  // Runs split where ours would not be, an event value 0 taking one cell, a
  // skip of one cell between two skips, a run that passes the end.
  fixtures::MapHeader h;
  h.width = 4;
  h.height = 2;
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(1, h, {(1 << 10) | 6, (1 << 10) | 6, (20 << 10) | 6},
                    {0, 0x8000, 0x8001, 4, 0x8002}));
  ProjectFile p = Read(b.b);
  const MapRecord& m = p.Map(1);
  EXPECT_TRUE(m.storedTileLayer);
  EXPECT_TRUE(m.storedEventLayer);
  EXPECT_EQ(m.EventAt(0, 1), 4);
  EXPECT_EQ(WriteProjectFile(p), b.b);

  // Once the cells change, our own coding takes over and reads back.
  ProjectFile edited = p;
  edited.FindMap(1)->cells[0] = 0x00090001;
  ProjectFile again = Read(WriteProjectFile(edited));
  EXPECT_EQ(again.Map(1).cells, edited.Map(1).cells);
}

TEST(ProjectFile, OddButValidContentRoundTrips) {
  Bytes file = fixtures::FixedPart();
  // Bytes after the NUL of the header text and of the currency name.
  file[20] = 0xEE;
  const Bytes yen{0x89, 0x7e};
  auto currency = std::search(file.begin(), file.end(), yen.begin(), yen.end());
  ASSERT_NE(currency, file.end());
  currency[15] = 0x7F;
  Builder b;
  b.append(file);
  fixtures::MapHeader h;
  h.width = 2;
  h.height = 1;
  h.name = std::string("\x93\x73\x20\x5C", 4);  // a double-byte char with a 0x5C trail byte
  const char* names[4] = {"cr\r", "", "\x95\x5c", "sub\\set"};
  b.append(MapEntry(0, h, {(1 << 10) | 2}, {0x8001}, names));
  b.raw("xy");  // fewer than four bytes after the last map
  ProjectFile p = Read(b.b);
  EXPECT_EQ(p.Map(0).tileSetNames[0].text, "cr\r");
  EXPECT_EQ(p.Map(0).tileSetNames[1].text, "");
  EXPECT_EQ(p.trailing, (Bytes{'x', 'y'}));
  EXPECT_EQ(WriteProjectFile(p), b.b);
}

TEST(ProjectFile, MusicLineLongerThan254BytesIsCut) {
  // The reader takes 255 bytes and drops the last; the rest of the line is
  // then read as the next entry's parameter words. Writing reproduces it.
  Bytes fixed = fixtures::FixedPart();
  ProjectFile p = Read(fixed);
  p.musicEntries[0].name.text = std::string(254, 'a');
  p.musicEntries[0].name.terminator = 'b';
  EXPECT_TRUE(LineReadsBack(p.musicEntries[0].name));
  Bytes written = WriteProjectFile(p);
  ProjectFile back = Read(written);
  EXPECT_EQ(back.musicEntries[0].name, p.musicEntries[0].name);
  EXPECT_EQ(WriteProjectFile(back), written);

  Line tooLong{std::string(255, 'a'), '\n'};
  EXPECT_FALSE(LineReadsBack(tooLong));
  EXPECT_FALSE(LineReadsBack(Line{"a\nb", '\n'}));
  EXPECT_FALSE(LineReadsBack(Line{"short", 'x'}));
  EXPECT_TRUE(LineReadsBack(Line{"short", 'x'}, true));
}

TEST(ProjectFile, EveryPrefixReadsSafelyAndWritesBackExactly) {
  fixtures::MapHeader h;
  h.width = 5;
  h.height = 3;
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(1, h, {(4 << 10) | 1, (9 << 10) | 2}, {0x8002, 6, 0x800B}));
  fixtures::MapHeader area;
  area.kind = 2;
  b.append(MapEntry(2, area, {}, {}));
  b.append(MapEntry(3, h, {(14 << 10) | 3}, {0x800E}));
  const size_t fixedSize = fixtures::FixedPart().size();
  for (size_t cut = 0; cut <= b.b.size(); ++cut) {
    Bytes prefix(b.b.begin(), b.b.begin() + static_cast<std::ptrdiff_t>(cut));
    ProjectFile p;
    bool complete = ReadProjectFile(prefix, p);
    ASSERT_EQ(complete, cut >= fixedSize) << cut;
    ASSERT_EQ(WriteProjectFile(p), prefix) << cut;
    // Whatever was read of a truncated map is there for the player, with
    // every cell in place.
    for (const MapRecord& m : p.maps)
      ASSERT_EQ(m.cells.size(), m.IsArea() ? 0u : size_t{m.width} * m.height) << cut;
  }
}

// The player keeps maps as their stored layers and decodes one when it is
// entered: that must give the cells the decoding reader gives, for every cut
// of the file, and write back the same bytes.
TEST(ProjectFile, EncodedCellsDecodeAsTheReaderWouldAndWriteBackExactly) {
  fixtures::MapHeader h;
  h.width = 5;
  h.height = 3;
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(1, h, {(4 << 10) | 1, (9 << 10) | 2}, {0x8002, 6, 0x800B}));
  fixtures::MapHeader area;
  area.kind = 2;
  b.append(MapEntry(2, area, {}, {}));
  // The editor's own run coding, which ours would write differently.
  b.append(MapEntry(3, h, {(1 << 10) | 6, (1 << 10) | 6, (20 << 10) | 6}, {0, 0x8000, 4, 0x800B}));
  for (size_t cut = fixtures::FixedPart().size(); cut <= b.b.size(); ++cut) {
    Bytes prefix(b.b.begin(), b.b.begin() + static_cast<std::ptrdiff_t>(cut));
    ProjectFile decoded, encoded;
    (void)ReadProjectFile(prefix, decoded);
    (void)ReadProjectFile(prefix, encoded, CellStorage::Encoded);
    ASSERT_EQ(encoded.maps.size(), decoded.maps.size()) << cut;
    for (size_t i = 0; i < encoded.maps.size(); ++i) {
      const MapRecord& m = encoded.maps[i];
      ASSERT_EQ(m.DecodedCells(), decoded.maps[i].cells) << cut;
      if (m.cellsEncoded) {
        EXPECT_TRUE(m.cells.empty()) << cut;
      }
      EXPECT_EQ(m.TileAt(1, 0), decoded.maps[i].TileAt(1, 0)) << cut;
      EXPECT_EQ(m.EventAt(3, 0), decoded.maps[i].EventAt(3, 0)) << cut;
    }
    ASSERT_EQ(WriteProjectFile(encoded), prefix) << cut;
  }
  // A tool that edits cells decodes the map first; the change reads back.
  ProjectFile p;
  ASSERT_TRUE(ReadProjectFile(b.b, p, CellStorage::Encoded));
  ASSERT_TRUE(p.Map(3).cellsEncoded);
  p.FindMap(3)->DecodeCells();
  EXPECT_EQ(WriteProjectFile(p), b.b);
  p.FindMap(3)->cells[0] = 0x00090001;
  EXPECT_EQ(Read(WriteProjectFile(p)).Map(3).cells, p.Map(3).cells);
}

TEST(ProjectFile, TruncatedLayerKeepsWhatWasRead) {
  fixtures::MapHeader h;
  h.width = 4;
  h.height = 1;
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(7, h, {(1 << 10) | 5}, {}));
  ProjectFile p = Read(b.b);
  ASSERT_TRUE(p.MapExists(7));
  EXPECT_TRUE(p.Map(7).truncated);
  EXPECT_EQ(p.Map(7).cells, (std::vector<uint32_t>{5, 5, 0, 0}));
}

TEST(ProjectFile, MapLargerThanTheFileCouldHoldGetsNoCells) {
  fixtures::MapHeader h;
  h.width = 65535;
  h.height = 65535;
  Builder b;
  b.append(fixtures::FixedPart());
  b.append(MapEntry(4, h, {0xFC00}, {}));
  ProjectFile p = Read(b.b);
  ASSERT_NE(p.FindMap(4), nullptr);
  EXPECT_FALSE(p.MapExists(4));
  EXPECT_TRUE(p.Map(4).cells.empty());
  EXPECT_EQ(WriteProjectFile(p), b.b);
}

TEST(ProjectFile, GarbageAfterTheFixedPartNeverBreaksTheReader) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  };
  for (int round = 0; round < 200; ++round) {
    Bytes file = fixtures::FixedPart();
    size_t extra = 1 + round * 7 % 600;
    for (size_t i = 0; i < extra; ++i) file.push_back(next());
    // Keep map numbers small and kinds varied now and then, so layers get read.
    if (file.size() >= fixtures::FixedPart().size() + 45 && round % 2) {
      size_t at = fixtures::FixedPart().size();
      fixtures::Put32(file, at, static_cast<uint32_t>(round % 500));
      fixtures::Put32(file, at + 4 + 25, static_cast<uint32_t>(round % 3));
      fixtures::Put16(file, at + 4 + 37, static_cast<uint16_t>(round % 40));
      fixtures::Put16(file, at + 4 + 39, static_cast<uint16_t>(round % 30));
    }
    ProjectFile p;
    ASSERT_TRUE(ReadProjectFile(file, p));
    EXPECT_EQ(WriteProjectFile(p), file) << round;
  }
}
