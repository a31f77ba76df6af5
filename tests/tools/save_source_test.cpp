// Saved games through kivora-dump and kivora-pack: as single files and inside
// a game folder, whole or damaged, back byte for byte; and the mistakes a
// hand-edited save source can hold.
#include <gtest/gtest.h>

#include "game/data/SaveFile.h"
#include "tests/tools/ToolsTestUtil.h"
#include "tools/dump/Dumper.h"
#include "tools/pack/Compiler.h"
#include "tools/pack/SaveSource.h"

using namespace toolstest;

namespace {

// Turns saved games into source text and back, and compares the outcome with the original bytes or
// with single fields. Two paths are used: DumpSaveFile, DumpGame and their compile partners work
// on files and report failure in a result, while SaveSourceText and Compile work in memory, where
// a mistake arrives as a pack::SourceError. The round trips start from the saves that Seed reads;
// the last two tests start from text written by hand.
const std::string kSeeds = std::string(KIVORA_SOURCE_DIR) + "/fuzz/corpus/save";

std::vector<uint8_t> Seed(const std::string& name) {
  return *platform::ReadWholeFile(kSeeds + "/" + name);
}

// The name given to FromText is the one messages start with, as in "s.txt:1:".
pack::Bytes Compile(const std::string& text) {
  pack::SourceFile f = pack::SourceFile::FromText(text, "s.txt");
  return pack::CompileSaveSource(f).bytes;
}

}  // namespace

TEST(SaveSource, SingleFilesComeBackByteForByte) {
  TempDir t;
  std::vector<uint8_t> cut = Seed("riding");
  cut.resize(5000);
  std::vector<uint8_t> longer = Seed("on-foot");
  longer.insert(longer.end(), {9, 9});
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"on-foot", Seed("on-foot")}, {"riding", Seed("riding")}, {"cut", cut}, {"longer", longer}};
  for (const auto& [name, bytes] : cases) {
    WriteFile(t.Sub(name + ".sav"), bytes);
    dump::DumpResult d = dump::DumpSaveFile(t.Sub(name + ".sav"), t.Sub(name + ".txt"));
    ASSERT_TRUE(d.ok) << name << ": " << d.error;
    pack::CompileResult c = pack::CompileSaveFile(t.Sub(name + ".txt"), t.Sub(name + "-again.sav"));
    ASSERT_TRUE(c.ok) << name << ": " << c.error;
    EXPECT_EQ(*platform::ReadWholeFile(t.Sub(name + "-again.sav")), bytes) << name;
  }
  // The source names what matters, readably.
  const auto text = *platform::ReadWholeFile(t.Sub("riding.txt"));
  const std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("slot 0 event=12 map=3 reference=0x1\n"), std::string::npos);
  EXPECT_NE(s.find("route hex:010102\n"), std::string::npos);
  EXPECT_NE(s.find("current-music \"演奏停止\""), std::string::npos);
  // An existing source is never overwritten.
  dump::DumpResult again = dump::DumpSaveFile(t.Sub("riding.sav"), t.Sub("riding.txt"));
  EXPECT_FALSE(again.ok);
}

// The folder holds saves and no project file. Slot1.sav and Slot2.SAV differ in the case of their
// extension while both sources end in .txt, so comparing the whole trees also checks that the
// spelling comes back.
TEST(SaveSource, SavesInAGameFolderRoundTrip) {
  TempDir t;
  WriteFile(t.Sub("game/Slot1.sav"), Seed("riding"));
  WriteFile(t.Sub("game/Slot2.SAV"), Seed("on-foot"));
  std::vector<uint8_t> cut = Seed("on-foot");
  cut.resize(100);
  WriteFile(t.Sub("game/broken.sav"), cut);
  dump::DumpResult d = dump::DumpGame(t.Sub("game"), t.Sub("src"));
  ASSERT_TRUE(d.ok) << d.error;
  for (const char* rel : {"saves/Slot1.txt", "saves/Slot2.txt", "saves/broken.txt"})
    EXPECT_NE(std::find(d.written.begin(), d.written.end(), rel), d.written.end()) << rel;
  pack::CompileResult c = pack::CompileGame(t.Sub("src"), t.Sub("again"));
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(ReadTree(t.Sub("again")), ReadTree(t.Sub("game")));
}

// Mutations of a real save, whole or not: the source always compiles back
// into the same bytes.
TEST(SaveSource, NoiseInASaveRoundTrips) {
  const std::vector<uint8_t> seed = Seed("riding");
  // A fixed start gives the same sequence each time, but the state carries over from run to run,
  // so repeating a failing run needs the ones before it.
  uint32_t state = 99;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int run = 0; run < 200; ++run) {
    std::vector<uint8_t> b = seed;
    // Writes one to eight bytes: run 0 writes one, run 7 writes eight, run 8 one again. Two writes
    // may hit the same place.
    for (int k = 0; k < 1 + run % 8; ++k) b[next() % b.size()] = static_cast<uint8_t>(next());
    // The remainder is below the old size, so this always shortens the save, possibly to nothing.
    if (run % 5 == 0) b.resize(next() % b.size());
    const std::string text = pack::SaveSourceText(b);
    ASSERT_EQ(Compile(text), b) << run;
  }
}

// The slot line with reference=1 has to go with the vehicle 1 block, since a record whose slot has
// reference 0 is refused. The source gives no route-length; the two bytes of hex:0203 supply it.
TEST(SaveSource, HandWrittenValuesLandInTheirFields) {
  const pack::Bytes bytes = Compile(
      "map 7\n"
      "slot 1 event=3 map=7 reference=1\n"
      "vehicle 1\n  x 4\n  route-reference 1\n  route hex:0203\n  page-route 2 hex:01\nend\n"
      "party-size 2\nwalker-heroes 3 1\n"
      "member 0\n  name \"アレン\"\n  level 5\nend\n"
      "equipment 3 1 255 255 255 255\nitem 4 2\nflags 0 9 1023\n"
      "music walk \"a.mid\" param1=0xA0032 param2=0xA0\n"
      "towns 10 12\nmovement-lock 2\n");
  data::SaveData s;
  ASSERT_TRUE(data::ReadSaveFile(bytes, s).ok());
  EXPECT_EQ(s.currentMap, 7);
  ASSERT_TRUE(s.characters[1]);
  EXPECT_EQ(s.characters[1]->base.x, 4);
  EXPECT_EQ(s.characters[1]->base.routeLength, 2);  // taken from the route
  EXPECT_EQ(s.characters[1]->route, (pack::Bytes{2, 3}));
  EXPECT_EQ(s.characters[1]->pageRoutes[2], (pack::Bytes{1}));
  EXPECT_EQ(s.walkerHeroes[1], 1);
  // The source is UTF-8, but the save holds Shift-JIS: three characters of two bytes each.
  EXPECT_EQ(s.party.members[0].name.View(), "\x83\x41\x83\x8c\x83\x93");
  EXPECT_EQ(s.party.members[0].level, 5);
  EXPECT_EQ(s.party.equipment[3][0], 1);
  EXPECT_EQ(s.items[4], 2);
  // Flag 8 is the neighbour of a set flag, so a shift by one would show. 1023 is accepted here,
  // while 1024 is refused in the mistakes below.
  EXPECT_TRUE(data::SavedFlag(s, 9) && data::SavedFlag(s, 1023) && !data::SavedFlag(s, 8));
  EXPECT_EQ(s.music[0].param1, 0xA0032u);
  EXPECT_EQ(s.townList[1], 12);
  EXPECT_EQ(s.movementLock, 2);
}

TEST(SaveSource, MistakesNameTheirLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"slot 2 reference=5\n", "slot 2 has a character reference but no 'vehicle 2'"},
      {"vehicle 3\nend\n", "s.txt:1: vehicle 3 has a record, but its slot's reference is 0"},
      {"slot 0 reference=1\nvehicle 0\n route-reference 1\n route-length 3\n route hex:01\nend\n",
       "s.txt:6: route-length 3 does not match the 1 route bytes"},
      {"slot 0 reference=1\nvehicle 0\n route hex:01\nend\n",
       "s.txt:4: this vehicle has a route but its route-reference is 0"},
      {"walker 1\n", "s.txt:1: this block has no 'end'"},
      {"walker 1\nend\nwalker 1\nend\n", "s.txt:3: walker 1 is described twice"},
      {"walker 8\nend\n", "s.txt:1:"},
      {"walker 0\n page 1\nend\n", "s.txt:2: unknown statement 'page' in a walker block"},
      {"map 1\nraw hex:00\n", "s.txt:2: 'raw' gives the whole file"},
      {"flags 1024\n", "s.txt:1:"},
      {"palette 255 hex:0000000000000000\n", "s.txt:1: the entries must be four bytes each"},
      {"music disco \"a.mid\"\n", "s.txt:1: unknown music slot 'disco'"},
      {"colour 3\n", "s.txt:1: unknown statement 'colour' in a save source"},
  };
  for (const Case& c : cases) {
    try {
      Compile(c.source);
      // Reached only when Compile returns without throwing. An exception of another type is not
      // caught below and fails the test through GoogleTest.
      ADD_FAILURE() << c.source << " compiled";
    } catch (const pack::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.source << " -> " << e.what();
    }
  }
}
