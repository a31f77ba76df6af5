// Every mistake in a game source is reported with its file and line (and the
// column in a grid), and a source with a mistake writes no game at all.
#include <gtest/gtest.h>

#include "tests/tools/ToolsTestUtil.h"
#include "tools/pack/Compiler.h"

using namespace toolstest;

namespace {

// Drives pack::CompileGame with a table of small broken sources and checks the text of the error
// each one gives. kBase is a minimal source that compiles on its own. Each row of kCases patches a
// copy of it, and the patched tree is written to a temporary folder and compiled. The error must
// begin with the row's place and contain the row's fragment, and the output folder must not exist.
// A separate test compiles kBase unpatched.
const std::map<std::string, std::string> kBase = {
    {"game.txt", "version \"0.96\"\nstart 1 0 0\n"},
    {"maps/001.txt", "name \"村\"\nsize 2 2\nlegend . 0\ntiles\n..\n..\n"},
};

// One row of the table. A file named here replaces the base file of that name as a whole, so line
// numbers count from the row's own text, and a row that gives game.txt loses the base's version
// and start lines.
struct BrokenSource {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // replaced or added; "" removes
  std::string where;                                       // the error starts with this
  std::string fragment;                                    // and contains this
};

// Test names and failure reports show the case by what it breaks.
void PrintTo(const BrokenSource& c, std::ostream* os) { *os << c.what; }

const BrokenSource kCases[] = {
    {"unknown statement",
     {{"game.txt", "version \"0.96\"\nstart 1 0 0\nbogus 1\n"}},
     "game.txt:3:",
     "'bogus'"},
    {"text without Shift-JIS form",
     {{"game.txt", "hero 0\n  name \"\xED\x95\x9C\"\n"}},
     "game.txt:2:",
     "Shift-JIS"},
    {"name too long",
     {{"game.txt", "hero 0\n  name \"あいうえおかきくけこ\"\n"}},
     "game.txt:2:",
     "at most 19"},
    {"negative cap", {{"game.txt", "item-cap -1\n"}}, "game.txt:1:", "out of range"},
    {"open string", {{"game.txt", "currency \"abc\n"}}, "game.txt:1:", "closing quote"},
    {"bad escape", {{"game.txt", "currency \"a\\q\"\n"}}, "game.txt:1:", "unknown escape"},
    {"inn music of an old version",
     {{"game.txt", "version \"0.85\"\nmusic inn \"x.wav\"\n"}},
     "game.txt:2:",
     "inn"},
    {"hex of the wrong size", {{"game.txt", "header hex:00ff\n"}}, "game.txt:1:", "30 bytes"},
    {"not UTF-8", {{"game.txt", "start 1 0 0\ncurrency \"\xff\"\n"}}, "game.txt:2:", "UTF-8"},
    {"missing game.txt", {{"game.txt", ""}}, "game.txt:", "missing"},
    {"row too wide",
     {{"maps/001.txt", "size 2 2\nlegend . 0\ntiles\n..\n...\n"}},
     "maps/001.txt:5:",
     "3 cells"},
    {"cell not in legend",
     {{"maps/001.txt", "size 2 2\nlegend . 0\ntiles\n..\n.x\n"}},
     "maps/001.txt:5:2:",
     "'x' is not in the tile legend"},
    {"grid cut short",
     {{"maps/001.txt", "size 2 2\nlegend . 0\ntiles\n..\n"}},
     "maps/001.txt:3:",
     "1 rows"},
    {"tile number too big",
     {{"maps/001.txt", "size 2 1\ntiles\n0 1024\n"}},
     "maps/001.txt:3:",
     "0..1023"},
    {"event outside the map",
     {{"maps/001.txt", "size 2 1\ntiles\n0 0\nplace 3 2 0\n"}},
     "maps/001.txt:4:",
     "x 2"},
    {"unquoted # in a legend",
     {{"maps/001.txt", "size 2 1\nlegend # 0\n"}},
     "maps/001.txt:2:",
     "quote \"#\""},
    {"grid before size", {{"maps/001.txt", "tiles\n"}}, "maps/001.txt:1:", "'size'"},
    {"two maps with one number",
     {{"maps/001-b.txt", "size 1 1\ntiles\n0\n"}},
     "maps/001.txt:",
     "map-order"},
    {"unknown item kind",
     {{"db/items.txt", "item 0\n  kind sword\n"}},
     "db/items.txt:2:",
     "unknown item kind 'sword'"},
    {"item number too big", {{"db/items.txt", "item 100\n"}}, "db/items.txt:1:", "0..99"},
    {"short effectiveness",
     {{"db/monsters.txt", "monster 0\n  effectiveness 100*99\n"}},
     "db/monsters.txt:2:",
     "needs 100 values"},
    {"eleven monsters in a party",
     {{"db/parties.txt", "party 1\n" +
                             [] {
                               std::string s;
                               for (int i = 0; i < 11; ++i) s += "  monster 0 0 0\n";
                               return s;
                             }()}},
     "db/parties.txt:12:",
     "at most ten"},
    {"system text 150", {{"strings.txt", "150 \"x\"\n"}}, "strings.txt:1:", "0..149"},
    {"too much terrain",
     {{"tilesets/x.txt", "terrain 0*200\nterrain 0*57\n"}},
     "tilesets/x.txt:2:",
     "256 tiles"},
    {"unknown colour",
     {{"art/x.txt", "size 32 32\nfill nocolour\n"}},
     "art/x.txt:2:",
     "unknown colour"},
    {"pixel not in legend",
     {{"art/x.txt", "size 4 4\nlegend a white\npixels 0 0\n|ab|\nend\n"}},
     "art/x.txt:4:",
     "'b' is not in the legend"},
    {"pixels without end",
     {{"art/x.txt", "size 4 4\nlegend a white\npixels 0 0\n|a|\n"}},
     "art/x.txt",
     "no 'end'"},
    {"static palette entry",
     {{"art/palette.txt", "color 5 mine 1 2 3\n"},
      {"art/x.txt", "palette \"palette.txt\"\nsize 1 1\n"}},
     "art/palette.txt:1:",
     "static"},
    {"merged palette entries",
     {{"art/palette.txt", "color 20 a 1 2 3\ncolor 21 b 1 2 3\n"},
      {"art/x.txt", "palette \"palette.txt\"\nsize 1 1\n"}},
     "art/palette.txt:2:",
     "same colour"},
    {"picture numbers out of order",
     {{"art/m.txt", "size 4 4\n"}, {"db/pictures.txt", "picture 1 \"m.txt\"\n"}},
     "db/pictures.txt:1:",
     "expected 0"},
    {"monster picture of odd width",
     {{"art/m.txt", "size 6 4\nfill white\n"}, {"db/pictures.txt", "picture 0 \"m.txt\"\n"}},
     "art/m.txt",
     "multiple of 4"},
    {"picture outside art/",
     {{"db/pictures.txt", "picture 0 \"../game.txt\"\n"}},
     "db/pictures.txt:1:",
     "inside art/"},
    {"output outside the game folder",
     {{"art/x.txt", "output \"../x.bmp\"\nsize 1 1\n"}},
     "art/x.txt",
     "leave the game folder"},
    {"two sources of one file",
     {{"art/field.bmp", "BM"}, {"files/FIELD.BMP", "BM"}},
     "files/FIELD.BMP",
     "art/field.bmp"},
    {"event setting before its page",
     {{"events/e00001.txt", "# an event\ntrigger touch\n"}},
     "events/e00001.txt:2:",
     "page N"},
    {"unknown event statement",
     {{"events/e00001.txt", "bogus 1\n"}},
     "events/e00001.txt:1:",
     "unknown statement 'bogus'"},
    {"page setting after the commands",
     {{"events/e00001.txt", "page 0\n  commands\n    end\n  speed 3\n"}},
     "events/e00001.txt:4:",
     "before 'commands'"},
    {"event page twice",
     {{"events/e00001.txt", "page 0\npage 1\npage 0\n"}},
     "events/e00001.txt:3:",
     "twice"},
    {"event page 4", {{"events/e00001.txt", "page 4\n"}}, "events/e00001.txt:1:", "out of range"},
    {"unknown page setting",
     {{"events/e00001.txt", "page 0\n  colour red\n"}},
     "events/e00001.txt:2:",
     "'colour'"},
    {"unknown movement",
     {{"events/e00001.txt", "page 0\n  movement wander\n"}},
     "events/e00001.txt:2:",
     "unknown movement 'wander'"},
    {"figure past 63",
     {{"events/e00001.txt", "page 0\n  graphic 64 facing up\n"}},
     "events/e00001.txt:2:",
     "out of range"},
    {"unknown facing",
     {{"events/e00001.txt", "page 0\n  graphic 1 facing north\n"}},
     "events/e00001.txt:2:",
     "facing 'north'"},
    {"route code past 255",
     {{"events/e00001.txt", "page 0\n  route 0 256\n"}},
     "events/e00001.txt:2:",
     "'256'"},
    {"route longer than 255",
     {{"events/e00001.txt", "page 0\n  route 1*200 2*56\n"}},
     "events/e00001.txt:2:",
     "255"},
    {"unknown command",
     {{"events/e00001.txt", "page 0\n  commands\n    message \"a\"\n    dance\n"}},
     "events/e00001.txt:4:",
     "unknown command 'dance'"},
    {"message without Shift-JIS form",
     {{"events/e00001.txt", "page 0\n  commands\n    message \"\xED\x95\x9C\"\n"}},
     "events/e00001.txt:3:",
     "Shift-JIS"},
    {"message with a NUL",
     {{"events/e00001.txt", "page 0\n  commands\n    message \"a\\x00b\"\n"}},
     "events/e00001.txt:3:",
     "NUL"},
    {"transfer without y",
     {{"events/e00001.txt", "page 0\n  commands\n    transfer 1 2\n"}},
     "events/e00001.txt:3:",
     "y"},
    {"raw record with too many fields",
     {{"events/e00001.txt", "page 0\n  commands\n    cmd 1 2 3 4 5\n"}},
     "events/e00001.txt:3:",
     "5"},
    {"label outside 16 bits",
     {{"events/e00001.txt", "page 0\n  commands\n    cmd 12 label=40000\n"}},
     "events/e00001.txt:3:",
     "out of range"},
    {"text slot given twice",
     {{"events/e00001.txt", "string 4 \"a\"\nstring 4 \"b\"\n"}},
     "events/e00001.txt:2:",
     "twice"},
    {"text slot 26 not after 25",
     {{"events/e00001.txt", "string 24 \"a\"\nstring 26 \"b\"\n"}},
     "events/e00001.txt:2:",
     "slot 25"},
    {"routes out of order",
     {{"events/e00001.txt", "route-table 0 1\nroute-table 2 1\n"}},
     "events/e00001.txt:2:",
     "expected 1"},
    {"more texts than slots",
     {{"events/e00001.txt", "page 0\n  commands\n" +
                                [] {
                                  std::string s;
                                  // Each text is its own number, so no two are equal and the row
                                  // really holds 256 different texts.
                                  for (int i = 0; i < 256; ++i)
                                    s += "    message \"" + std::to_string(i) + "\"\n";
                                  return s;
                                }()}},
     "events/e00001.txt:258:",
     "at most 255 texts"},
    {"choices left open",
     {{"events/e00001.txt", "page 0\n  commands\n    choices \"a,b\" 1 2\n    case 1\npage 1\n"}},
     "events/e00001.txt:3:",
     "end-choices"},
    {"case outside a choice",
     {{"events/e00001.txt", "page 0\n  commands\n    case 1\n"}},
     "events/e00001.txt:3:",
     "inside 'choices'"},
    {"five choices",
     {{"events/e00001.txt", "page 0\n  commands\n    choices \"a\" 1 2 3 4 5\n"}},
     "events/e00001.txt:3:",
     "one to four"},
    {"shop item above 99",
     {{"events/e00001.txt", "page 0\n  commands\n    shop \"a\" 100\n"}},
     "events/e00001.txt:3:",
     "0..99"},
    {"event source without a number",
     {{"events/shop.txt", "page 0\n"}},
     "events/shop.txt",
     "eNNNNN.txt"},
    {"two sources of one event",
     {{"events/e00001.txt", "page 0\n"}, {"events/e1.txt", "page 0\n"}},
     "events/e1.txt",
     "eve00001.dat"},
};

// Carries no state of its own; it hands each row to the test body through GetParam().
class PackErrors : public ::testing::TestWithParam<BrokenSource> {};

// Patches the tree in memory, writes it under src, compiles it into game and examines the result.
// Errors are expected to name files relative to src, as in "maps/001.txt:5:", with no temporary
// path before them.
TEST_P(PackErrors, NameFileAndLineAndWriteNothing) {
  const BrokenSource& c = GetParam();
  TempDir t;
  auto files = kBase;
  for (const auto& [name, text] : c.files) {
    // Empty text means the file is absent, which is how the missing game.txt row works; a row
    // therefore can't ask for a file that exists but is empty.
    if (text.empty())
      files.erase(name);
    else
      files[name] = text;
  }
  for (const auto& [name, text] : files) WriteFile(t.Sub("src/" + name), text);
  pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  ASSERT_FALSE(r.ok) << c.what;
  // With a start position of 0, rfind can match only at the very beginning, so the result is 0 if
  // the error starts with the expected place and npos otherwise.
  EXPECT_EQ(r.error.rfind(c.where, 0), 0u) << c.what << ": " << r.error;
  EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.what << ": " << r.error;
  // Nothing in this test creates the folder, so even an empty one left by the compiler fails the
  // row.
  EXPECT_FALSE(fs::exists(t.Sub("game"))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PackErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenSource>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // requires unique names. The index keeps two rows apart even if their
                           // descriptions come out alike: row 7, "hex of the wrong size", becomes
                           // hex_of_the_wrong_size_7.
                           std::string name;
                           // The cast matters because std::isalnum is undefined for negative
                           // values, which a plain char can hold.
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name + "_" + std::to_string(info.index);
                         });

// The control for the table: if kBase itself had a mistake, a row could fail to compile for a
// reason other than its patch.
TEST(PackErrors, TheBaseSourceCompiles) {
  TempDir t;
  for (const auto& [name, text] : kBase) WriteFile(t.Sub("src/" + name), text);
  pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(fs::exists(t.Sub("game/game.rpg")));
}

}  // namespace
