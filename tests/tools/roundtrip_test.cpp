// kivora-dump followed by kivora-pack gives every file of a game back byte
// for byte: for the demo, and for a fixture game full of values the editor
// could leave that our own writer would never produce.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/Database.h"
#include "game/data/MonsterPicture.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"
#include "tests/tools/ToolsTestUtil.h"
#include "tools/dump/Dumper.h"
#include "tools/pack/Bmp.h"
#include "tools/pack/Compiler.h"

using namespace toolstest;

namespace {

const std::string kDemoSource = std::string(KIVORA_SOURCE_DIR) + "/demo";

// Names that differ, and names whose bytes differ, between two trees.
std::vector<std::string> Differences(const std::string& a, const std::string& b) {
  auto ta = ReadTree(a), tb = ReadTree(b);
  std::vector<std::string> out;
  for (const auto& [name, bytes] : ta) {
    auto it = tb.find(name);
    if (it == tb.end())
      out.push_back("missing " + name);
    else if (it->second != bytes)
      out.push_back("differs " + name);
  }
  for (const auto& [name, bytes] : tb)
    if (!ta.count(name)) out.push_back("extra " + name);
  return out;
}

void ExpectRoundTrip(const std::string& game, const TempDir& t,
                     const std::vector<std::string>& sources = {}) {
  dump::DumpResult d = dump::DumpGame(game, t.Sub("src"));
  ASSERT_TRUE(d.ok) << d.error;
  // The files were understood, not merely copied.
  for (const std::string& s : sources)
    EXPECT_NE(std::find(d.written.begin(), d.written.end(), s), d.written.end()) << s;
  pack::CompileResult c = pack::CompileGame(t.Sub("src"), t.Sub("again"));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(Differences(game, t.Sub("again")), std::vector<std::string>{});
}

TEST(DemoGame, DumpThenPackReproducesEveryFile) {
  TempDir t;
  pack::CompileResult c = pack::CompileGame(kDemoSource, t.Sub("game"));
  ASSERT_TRUE(c.ok) << c.error;
  // Event files come back as sources, not as copies.
  ExpectRoundTrip(t.Sub("game"), t,
                  {"events/e00010.txt", "events/e00020.txt", "events/e00034.txt"});
}

// What the player needs of the demo: a start cell it can stand on, a party,
// tile sets with their attributes and bitmaps, pictures for every monster a
// party fights, and sheets whose transparent colour does not punch holes in
// the ground.
TEST(DemoGame, HoldsAPlayableStart) {
  TempDir t;
  pack::CompileResult c = pack::CompileGame(kDemoSource, t.Sub("game"));
  ASSERT_TRUE(c.ok) << c.error;
  auto files = ReadTree(t.Sub("game"));

  data::ProjectFile p;
  ASSERT_TRUE(data::ReadProjectFile(files.at("game.rpg"), p));
  EXPECT_TRUE(p.IsCurrentVersion());
  int party = 0;
  for (const data::HeroRecord& h : p.heroes)
    if (h.inStartingParty) {
      ++party;
      EXPECT_FALSE(h.name.View().empty());
      EXPECT_GE(h.level, 1);
    }
  EXPECT_GE(party, 2);
  EXPECT_LE(party, 4);
  ASSERT_TRUE(p.MapExists(p.startMap));
  const data::MapRecord& start = p.Map(p.startMap);
  ASSERT_LT(p.startX, start.width);
  ASSERT_LT(p.startY, start.height);
  EXPECT_GE(start.width, 20);
  EXPECT_GE(start.height, 15);

  data::TileAttributeTable terrain;
  pack::Image chara;
  ASSERT_TRUE(pack::ReadBmp8(files.at("CHARA.BMP"), chara, nullptr));
  const uint8_t key = chara.Get(0, 0);
  for (int set = 0; set < 4; ++set) {
    const std::string name = start.tileSetNames[set].text;
    ASSERT_TRUE(files.count(name + ".ATR")) << name;
    ASSERT_TRUE(files.count(name + ".bmp")) << name;
    data::TileAttributeFile atr;
    data::ReadTileAttributeFile(files.at(name + ".ATR"), atr);
    terrain.SetTileSet(set, &atr);
  }
  // On foot the party may enter terrain 0, 1, 2, 3, 7, 10 and 11.
  const uint32_t kOnFoot = 0x0C8F;
  EXPECT_TRUE(kOnFoot >> terrain.At(start.TileAt(p.startX, p.startY)) & 1);

  // Every tile the map shows is opaque: none of its pixels is the key.
  std::set<uint16_t> used;
  for (int y = 0; y < start.height; ++y)
    for (int x = 0; x < start.width; ++x) used.insert(start.TileAt(x, y));
  for (uint16_t tile : used) {
    pack::Image sheet;
    ASSERT_TRUE(
        pack::ReadBmp8(files.at(start.tileSetNames[tile >> 8].text + ".bmp"), sheet, nullptr));
    const int ox = 32 * ((tile & 0xFF) % 8), oy = 32 * ((tile & 0xFF) / 8);
    ASSERT_LE(oy + 32, sheet.height) << "tile " << tile;
    int holes = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) holes += sheet.Get(ox + x, oy + y) == key;
    EXPECT_EQ(holes, 0) << "tile " << tile;
  }

  data::EnemyPartyFile parties;
  data::ReadEnemyPartyFile(files.at("EPARTY.DAT"), parties);
  const auto index = data::IndexMonsterPictures(files.at("MONSTPIC.DAT"));
  int encounters = 0;
  for (const data::MapRecord& m : p.maps)
    for (uint16_t e : m.encounters) {
      if (!data::MapRecord::EncounterParty(e)) continue;
      ++encounters;
      const data::EnemyParty& ep = parties.records[data::MapRecord::EncounterParty(e) - 1];
      ASSERT_GT(ep.count, 0);
      char bg[16];
      std::snprintf(bg, sizeof bg, "bg%02d.bmp", ep.background + 1);
      EXPECT_TRUE(files.count(bg)) << bg;
      for (int i = 0; i < ep.SlotsUsed(); ++i) EXPECT_LT(ep.slots[i].monster + 1u, index.size());
    }
  EXPECT_GT(encounters, 0);
  pack::Image title;
  ASSERT_TRUE(pack::ReadBmp8(files.at("title.bmp"), title, nullptr));
  EXPECT_EQ(title.width, 640);
  EXPECT_EQ(title.height, 480);
}

// ---- a fixture game of odd values ----

data::Line L(const std::string& text, uint8_t term = '\n') { return data::Line{text, term}; }

template <size_t N>
void Fill(std::array<uint8_t, N>& a, uint8_t seed) {
  for (size_t i = 0; i < N; ++i) a[i] = static_cast<uint8_t>(seed + i * 37);
}

void BuildOddGame(const std::string& dir) {
  data::ProjectFile p;
  const char header[] = "EDITOR\0\x01\x02\xff";
  std::copy(header, header + sizeof header - 1, p.header.begin());
  const char version[] = "0.85";  // eleven music entries, no inn
  std::copy(version, version + 4, p.version.begin());
  p.musicEntries[0].name = L("WALK.mid\r");
  p.musicEntries[0].param1 = 0xFFFF0000u | 77;
  p.musicEntries[0].param2 = 0x12345677;
  p.musicEntries[3].name = L(std::string(254, 'x'), 'Q');  // a cut line
  p.musicEntries[5].name = L("\x89\xB9\x8A\x79");          // Japanese, "音楽"
  p.transitionEffects = {0, 0xFFFFFFFFu, 7};
  p.currency.bytes = {'G', 0, 0xFF, 1};
  p.itemCap = 0xFFFFFFFFu;
  p.systemWord = 0xFFFFFFFFu;
  data::HeroRecord& h = p.heroes[0];
  h.name.bytes = {0x83, 0x41, 0x83};  // "ア" then a lone lead byte
  h.graphic = 300;
  h.inStartingParty = 7;
  h.level = -5;
  h.defence = INT32_MIN;
  Fill(h.growth, 1);
  Fill(h.editorData, 2);
  h.equipment = {0, 1, 0xFF, 3, 0xFE};
  Fill(h.magicLevels, 3);
  Fill(h.magicEffectiveness, 4);
  // NEC and IBM extension characters: the same character in two places of
  // the code page, so only one of them survives a trip through Unicode.
  p.heroes[5].name.bytes = {0x87, 0x90, 0xED, 0x40, 0x5C, 0x7E, 0x00, 0x00, 0x20};
  p.startingItems[99] = 0xFFFF;
  p.startingGold = 0x80000000u;
  p.startMap = 700;
  p.startX = 1;
  p.startY = 2;

  data::MapRecord looping;
  looping.number = 3;
  looping.kind = data::kMapLooping;
  looping.name.bytes = {0x95, 0x5C, 0x00, 0x41};  // "表" (its trail byte is a backslash) + garbage
  looping.width = 3;
  looping.height = 2;
  looping.reserved1 = 0xDEADBEEF;
  looping.reserved2 = 1;
  looping.nextSibling = 4;
  looping.firstChild = 1;
  looping.encounters = {0xFFFF, 0, 0x0201};
  looping.tileSetNames = {L("\x95\x5C"), L(""), L("a b"), L(std::string(254, 'n'), 0)};
  looping.cells = {1023, 0, 5 | (32767u << 16), 0 | (1u << 16), 200, 1023 | (9u << 16)};
  data::MapRecord area;
  area.number = 1;
  area.kind = data::kMapArea;
  area.areaX = 1;
  area.areaY = 0;
  area.width = 2;
  area.height = 1;
  area.destinationMap = 3;
  area.destinationX = -7;
  area.destinationY = 0x7FFFFFFF;
  data::MapRecord high;  // a number the player ignores, and too many tiles for a legend
  high.number = 600;
  high.width = 10;
  high.height = 10;
  for (uint32_t i = 0; i < 100; ++i) high.cells.push_back(i * 10);
  data::MapRecord again;  // map 3 once more: the later one counts
  again.number = 3;
  again.width = 4;
  again.height = 1;
  again.cells = {7, 7, 7, 7};
  data::MapRecord empty;  // stored, but absent for play
  empty.number = 5;
  empty.kind = 9;
  p.maps = {looping, area, high, again, empty};
  data::Bytes rpg = data::WriteProjectFile(p);
  // A map in the editor's own run coding: sixteen runs of one tile, and an
  // event skip that runs past the end of the layer.
  data::ByteWriter w;
  w.U32(7);
  uint8_t mh[data::kMapHeaderSize] = {};
  mh[37] = 4;  // width
  mh[39] = 4;  // height
  w.Raw(mh, sizeof mh);
  for (int i = 0; i < 4; ++i) w.WriteLine(L("t"));
  for (int i = 0; i < 16; ++i) w.U16(5);
  w.U16(0xFFFF);
  // And one cut off inside its header.
  w.U32(8);
  for (int i = 0; i < 40; ++i) w.U8(static_cast<uint8_t>(i));
  data::Bytes tail = w.Take();
  rpg.insert(rpg.end(), tail.begin(), tail.end());
  WriteFile(dir + "/Odd Game.RPG", rpg);

  // CHARA.DAT of three records and a piece of a fourth.
  data::MonsterFile monsters;
  monsters.storedCount = 3;
  data::Battler& b = monsters.records[1];
  b.name.bytes = {'X', 0, 'Y'};
  b.level = -1;
  b.drop = static_cast<int16_t>(0x80FF);
  b.status = 0xFFFF;
  b.heroNumber = -128;
  b.unusedB4 = -1;
  Fill(b.magicEffectiveness, 9);
  b.actions = {10, 0, 255};
  monsters.extra = {1, 2, 3, 4, 5};
  WriteFile(dir + "/chara.dat", data::WriteMonsterFile(monsters));

  data::ItemFile items;
  items.records[0].kind = 120;  // casts magic 102
  items.records[0].equipMask = static_cast<int16_t>(0x8001);
  items.records[1].kind = -3;
  items.records[1].name.Set("\xB1\xB2\xB3");  // half-width katakana
  items.records[2].equipMask = 0x00A5;
  items.extra = {0xEE};
  WriteFile(dir + "/ITEM.DAT", data::WriteItemFile(items));

  data::MagicFile magic;
  magic.records[99].kind = 22;
  magic.records[99].animation = -9;
  magic.records[4].name.Set("\"quoted\\\"");
  WriteFile(dir + "/MAGIC.DAT", data::WriteMagicFile(magic));

  data::EnemyPartyFile parties;
  parties.records[0].background = 0xFFFF;
  parties.records[0].count = 2;
  parties.records[0].slots[7] = {5, -1, 3};  // a slot beyond the count
  parties.records[249].count = -4;
  parties.records[3].count = 1;
  parties.records[3].slots[0] = {0, 0, 0};
  WriteFile(dir + "/EPARTY.DAT", data::WriteEnemyPartyFile(parties));

  data::MonsterPictureFile pictures;
  data::MonsterPicture narrow;  // a width that is not a multiple of 4
  narrow.width = 5;
  narrow.height = 3;
  for (int i = 0; i < 15; ++i) narrow.pixels.push_back(static_cast<uint8_t>(i * 17));
  Fill(narrow.palette, 11);
  data::MonsterPicture none;  // 0 x 0
  Fill(none.palette, 12);
  pictures.pictures = {narrow, none, narrow};
  pictures.trailing = {9, 9};
  WriteFile(dir + "/MONSTPIC.DAT", data::WriteMonsterPictureFile(pictures));

  data::SystemText text;
  text.entries[0] = L("CR\r");
  text.entries[1] = L(std::string(254, 'z'), 'w');
  text.entries[2] = L("");
  text.linesStored = 5;
  text.trailing = {'t'};
  WriteFile(dir + "/strings.dat", data::WriteSystemText(text));

  WriteFile(dir + "/field.atr", std::string(100, '\x05'));
  WriteFile(dir + "/town.ATR", std::string(256, '\x02') + "more");
  // Names on disk in Shift-JIS bytes, as a folder unpacked without conversion has them.
  WriteFile(dir + "/\x95\x5C.atr", std::string(256, '\x01'));
  WriteFile(dir + "/\x89\xE6.dat", std::string("raw"));
  WriteFile(dir + "/eve00001.dat", std::string("\x00\x01\x02", 3));
  WriteFile(dir + "/SYS/SE/hit.wav", std::string("RIFF"));
  pack::Image small(3, 2);
  small.pixels = {1, 2, 3, 4, 5, 6};
  WriteFile(dir + "/Sheet.BMP", pack::WriteBmp8(small));
  WriteFile(dir + "/Backup.rpg", std::string("an older project file"));
}

// The forms a map may take in the source (legend characters or numbers for
// tiles; an event grid, a legend for it, or single placements) give the same cells.
TEST(PackSource, EveryGridFormGivesTheSameCells) {
  const std::string header = "size 3 2\ntileset 0 \"t\"\n";
  const std::map<std::string, std::string> forms = {
      {"001", "legend . 0\nlegend \"#\" 300\ntiles\n.#.\n##.\nplace 7 1 0\nplace 32767 2 1\n"},
      {"002", "tiles\n0 300 0\n300 300 0\nevents\n0 7 0\n0 0 32767\n"},
      {"003",
       "legend a 0\nlegend b 300\ntiles\n  aba\n  bba\nevent-legend x 7\nevent-legend y 32767\n"
       "events\n.x.\n..y\n"},
  };
  TempDir t;
  WriteFile(t.Sub("src/game.txt"), std::string("start 1 0 0\n"));
  for (const auto& [stem, body] : forms)
    WriteFile(t.Sub("src/maps/" + stem + ".txt"), header + body);
  pack::CompileResult c = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  ASSERT_TRUE(c.ok) << c.error;
  data::ProjectFile p;
  ASSERT_TRUE(data::ReadProjectFile(*platform::ReadWholeFile(t.Sub("game/game.rpg")), p));
  const std::vector<uint32_t> expect = {0, 300 | 7u << 16, 0, 300, 300, 32767u << 16};
  for (uint32_t n : {1u, 2u, 3u}) EXPECT_EQ(p.Map(n).cells, expect) << n;
}

TEST(OddGame, DumpThenPackReproducesEveryFile) {
  TempDir t;
  BuildOddGame(t.Sub("game"));
  ExpectRoundTrip(
      t.Sub("game"), t,
      {"game.txt",      "maps/003.txt",       "maps/003-2.txt",     "maps/001.txt",
       "maps/600.txt",  "maps/007.txt",       "db/monsters.txt",    "db/items.txt",
       "db/magic.txt",  "db/parties.txt",     "db/pictures.txt",    "art/monsters/000.bmp",
       "strings.txt",   "tilesets/field.txt", "tilesets/town.txt",  "tilesets/\x95\x5C.txt",
       "art/Sheet.BMP", "files/Backup.rpg",   "files/eve00001.dat", "files/SYS/SE/hit.wav"});
}

TEST(OddGame, AFolderWithoutAReadableProjectRoundTrips) {
  TempDir t;
  WriteFile(t.Sub("game/x.rpg"), std::string("too short"));
  WriteFile(t.Sub("game/ITEM.DAT"), std::string(28, '\x01'));
  ExpectRoundTrip(t.Sub("game"), t);
}

// Files of noise under the names of the data files still come back exactly:
// whatever the readers make of them, nothing is lost on the way.
TEST(OddGame, NoiseUnderDataFileNamesRoundTrips) {
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  };
  for (int seed = 0; seed < 8; ++seed) {
    TempDir t;
    auto noise = [&](size_t n, uint8_t lineFeedEvery) {
      std::string s;
      for (size_t i = 0; i < n; ++i)
        s += (lineFeedEvery && next() % lineFeedEvery == 0) ? '\n' : char(next());
      return s;
    };
    // A project file needs its fixed part (about 7.8 KB) before maps begin.
    WriteFile(t.Sub("game/a.rpg"), noise(7800 + seed * 700, 40));
    WriteFile(t.Sub("game/CHARA.DAT"), noise(100 + seed * 2000, 0));
    WriteFile(t.Sub("game/ITEM.DAT"), noise(seed * 500, 0));
    WriteFile(t.Sub("game/MAGIC.DAT"), noise(2800 + seed, 0));
    WriteFile(t.Sub("game/EPARTY.DAT"), noise(32000 - seed, 0));
    // Small pictures first, then noise.
    std::string pics;
    for (int i = 0; i < seed; ++i) pics += std::string("\x04\x00\x02\x00", 4) + noise(8 + 1024, 0);
    WriteFile(t.Sub("game/MONSTPIC.DAT"), pics + noise(seed * 3, 0));
    WriteFile(t.Sub("game/strings.dat"), noise(seed * 600, 20));
    WriteFile(t.Sub("game/n.ATR"), noise(seed * 50, 0));
    ExpectRoundTrip(t.Sub("game"), t);
  }
}

TEST(OddGame, DumpRefusesAFolderThatIsNotEmpty) {
  TempDir t;
  BuildOddGame(t.Sub("game"));
  WriteFile(t.Sub("src/keep.txt"), "mine");
  dump::DumpResult d = dump::DumpGame(t.Sub("game"), t.Sub("src"));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(ReadTree(t.Sub("src")).size(), 1u);
}

}  // namespace
