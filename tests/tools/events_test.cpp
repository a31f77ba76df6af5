// Event sources compile into the event file the field and the interpreter
// read, and every event file an editor could leave comes back from its dump
// byte for byte; a damaged one is kept as it is.
#include "tools/pack/Events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "platform/Cp932.h"
#include "tests/tools/ToolsTestUtil.h"
#include "tools/dump/Dumper.h"
#include "tools/pack/Compiler.h"

using namespace toolstest;

namespace {

// The start line names map 1, cell 0 0, so the sources built on this text also write maps/001.txt.
const std::string kGame = "version \"0.96\"\nstart 1 0 0\n";
// Two by two cells, so valid coordinates are 0 and 1; the reference tests use that to name a place
// off the map.
const std::string kMap = "name \"村\"\nsize 2 2\nlegend . 0\ntiles\n..\n..\n";

// Reads four bytes, lowest first. The upper bytes are widened to uint32_t before the shift, so a
// top byte of 0x80 or more never shifts into the sign bit of an int; FF FF FF FF comes out as -1.
int32_t S32(const data::EventCommandRecord& r, size_t o) {
  return static_cast<int32_t>(r[o] | (uint32_t(r[o + 1]) << 8) | (uint32_t(r[o + 2]) << 16) |
                              (uint32_t(r[o + 3]) << 24));
}
// Both bytes promote to int, so the sum stays at or below 0xFFFF and only the final cast makes it
// signed: FF FF gives -1, the depth the raw record test uses.
int16_t S16(const data::EventCommandRecord& r, size_t o) {
  return static_cast<int16_t>(r[o] | (r[o + 1] << 8));
}

// One command record in comparable form. Label and depth default to 0, so an expected value with
// four numbers also demands that both are zero in the record.
struct Cmd {
  int32_t op, a, b, c;
  int16_t label = 0, depth = 0;
  bool operator==(const Cmd&) const = default;
};
// Unpacks the records of one page: four 32-bit words at offsets 0, 4, 8 and 12, then the 16-bit
// label at 16 and depth at 18. The page must be 0 to 3, as nothing here checks it.
std::vector<Cmd> Commands(const data::EventFile& e, int page) {
  std::vector<Cmd> out;
  for (const auto& r : e.commands[page])
    out.push_back({S32(r, 0), S32(r, 4), S32(r, 8), S32(r, 12), S16(r, 16), S16(r, 18)});
  return out;
}

// Compiles a source holding one event and reads its file back.
data::EventFile CompileEvent(const std::string& source, const std::string& name = "e00012.txt",
                             const std::string& output = "eve00012.dat") {
  // The sources and the packed game live only as long as this call; the event is returned by
  // value, so nothing in it depends on the folder.
  TempDir t;
  WriteFile(t.Sub("src/game.txt"), kGame);
  WriteFile(t.Sub("src/maps/001.txt"), kMap);
  // What the commands below name: a wide map 3, a map 6 and a music file.
  std::string wide = "name \"町\"\nsize 50 30\nlegend . 0\ntiles\n";
  // Thirty rows of fifty cells match the size line, which puts a target such as 40 25 inside map
  // 3.
  for (int y = 0; y < 30; ++y) wide += std::string(50, '.') + "\n";
  WriteFile(t.Sub("src/maps/003.txt"), wide);
  WriteFile(t.Sub("src/maps/006.txt"), kMap);
  WriteFile(t.Sub("src/files/TOWN.mid"), std::string("MThd"));
  WriteFile(t.Sub("src/events/" + name), source);
  pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one to
  // return. After a failed pack the steps below still run and add their own failures.
  EXPECT_TRUE(r.ok) << r.error;
  data::EventFile e;
  auto bytes = platform::ReadWholeFile(t.Sub("game/" + output));
  EXPECT_TRUE(bytes.has_value()) << output;
  // Without the file the caller gets a default event, so callers that index into commands check
  // the count first.
  if (!bytes) return e;
  EXPECT_EQ(data::ReadEventFile(*bytes, e), data::EventReadResult::Ok);
  EXPECT_FALSE(e.problems.Any());
  return e;
}

// Sets each kind of page setting on pages 0 and 3 and reads it back through the table's accessors.
// Names and plain numbers are both accepted: "movement random" is stored as 3, "movement 4" as 4.
TEST(EventSource, PageSettingsLandInThePageTable) {
  const data::EventFile e = CompileEvent(
      "header-4 hex:0102030405060708\n"
      "page 0\n  trigger touch\n  graphic 6 facing left\n  layer below\n  movement random\n"
      "  animation spin-back\n  speed 7\n  vehicle airship\n  display hidden\n  route 0 1 17*3 29\n"
      "page 3\n  trigger auto\n  condition flag 1023\n  condition gold 100000\n"
      "  condition item 9\n  condition party 0 7\n  graphic tile 2\n  movement 4\n");
  const data::EventPageTable& t = e.header.pages;
  EXPECT_EQ(e.header.editor1, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(t.trigger(0), data::kTriggerTouch);
  // The facing sits above the low six bits: left is 3, so the value is 6 + 3 * 64 = 198.
  EXPECT_EQ(t.graphic(0), 6 | 3 << 6);
  EXPECT_EQ(t.layer(0), 0);
  EXPECT_EQ(t.movement(0), 3);
  EXPECT_EQ(t.animation(0), 20);
  EXPECT_EQ(t.speed(0), 7);
  EXPECT_EQ(t.vehicle(0), 6);
  EXPECT_EQ(t.display(0), 26);
  // In a route "17*3" stands for three steps of 17, so the source's 0 1 17*3 29 becomes six bytes.
  EXPECT_EQ(e.header.pageRoutes[0], (data::Bytes{0, 1, 17, 17, 17, 29}));
  EXPECT_EQ(t.trigger(3), data::kTriggerAuto);
  // Each condition line sets its own bit besides storing its value, so the four lines of page 3
  // must give exactly these four bits, whatever their order in the source.
  EXPECT_EQ(t.conditions(3),
            data::kCondItem | data::kCondGold | data::kCondFlag | data::kCondParty);
  EXPECT_EQ(t.flag(3), 1023);
  EXPECT_EQ(t.gold(3), 100000u);
  EXPECT_EQ(t.item(3), 9);
  // One bit per listed member, counted from 0: members 0 and 7 give 1 + 128 = 0x81.
  EXPECT_EQ(t.partyMask(3), 0x81);
  // A tile graphic is stored from 256 upward, so tile 2 becomes 258 and can't be mistaken for an
  // ordinary graphic number.
  EXPECT_EQ(t.graphic(3), 258);
  EXPECT_EQ(t.movement(3), 4);
  // Pages the source leaves out keep the defaults.
  const data::EventPageTable d = data::EventPageTable::Defaults();
  for (int p : {1, 2}) {
    EXPECT_EQ(t.display(p), d.display(p));
    EXPECT_EQ(t.speed(p), d.speed(p));
    EXPECT_EQ(t.conditions(p), 0u);
  }
}

TEST(EventSource, CommandsBecomeRecordsAndTextsTakeFreeSlots) {
  // The string line comes last in the source and still keeps slot 1, so the numbering of message
  // texts must take later string lines into account. Its text is a single byte that is no complete
  // Cp932 character, which only an escape can express.
  const data::EventFile e = CompileEvent(
      "page 1\n  commands\n"
      "    message \"ようこそ\" confirm bottom\n"
      "    transfer 3 40 25\n"
      "    cmd 0x0C 0 0 0 label=2 depth=-1  # raw record\n"
      "    message \"ようこそ\"\n"
      "    message \"さようなら\" flags=4\n"
      "    board\n    alight\n    cmd -5 -1 2147483647 -2147483648\n    end\n"
      "string 1 \"\\x81\"\n");
  // Slot 1 is taken by the explicit text; one text used twice shares a slot.
  const std::vector<Cmd> want = {
      {0x01, 2, 3, 0}, {0x05, 3, 40, 25}, {0x0C, 0, 0, 0, 2, -1}, {0x01, 2, 0, 0},
      {0x01, 3, 4, 0}, {0x2F, 0, 0, 0},   {0x30, 0, 0, 0},        {-5, -1, INT32_MAX, INT32_MIN},
      {0, 0, 0, 0}};
  // The first message gets slot 2 and its options add up to 3; the repeated text points at slot 2
  // again with no options, and the third text takes slot 3. The raw record with -5 and the two int
  // limits shows that operands pass through unchanged.
  EXPECT_EQ(Commands(e, 1), want);
  EXPECT_TRUE(e.commands[0].empty());
  EXPECT_EQ(e.texts[1], "\x81");
  EXPECT_EQ(e.texts[2], "\x82\xe6\x82\xa4\x82\xb1\x82\xbb");          // ようこそ
  EXPECT_EQ(e.texts[3], "\x82\xb3\x82\xe6\x82\xa4\x82\xc8\x82\xe7");  // さようなら
}

// Choice blocks count their depths: cases lie one level below the block
// end, and a nested block one level deeper again.
TEST(EventSource, ChoiceBlocksGetTheirDepthsAndLabels) {
  // The case labels are packed into one word from the top byte down, one byte per choice: 1 2
  // gives 0x01020000 and 3 0 4 gives 0x03000400, where the 0 leaves the second choice without a
  // case.
  const data::EventFile e = CompileEvent(
      "page 0\n  commands\n"
      "    choices \"はい,いいえ\" 1 2\n"
      "    case 1\n"
      "      choices \"A,B,C\" 3 0 4\n"
      "      case 3\n"
      "        gold add 5\n"
      "      end-choices\n"
      "    case 2\n"
      "    end-choices\n"
      "    end\n");
  // The outer block and its end have depth 0, its cases 1, the nested block and its end 1, and the
  // nested case with the gold command 2. Each end record (0x03) also repeats its depth as first
  // operand.
  const std::vector<Cmd> want = {
      {0x02, 1, 2, 0x01020000, 0, 0}, {0x0C, 1, 0, 0, 1, 1}, {0x02, 2, 3, 0x03000400, 0, 1},
      {0x0C, 3, 0, 0, 3, 2},          {0x0A, 5, 5, 1, 0, 2}, {0x03, 1, 0, 0, 0, 1},
      {0x0C, 2, 0, 0, 2, 1},          {0x03, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(Commands(e, 0), want);
}

// A command as written and the record it must become. The table serves both directions: compiling
// the source, and dumping a record built from the numbers.
struct ReadableCase {
  const char* source;
  Cmd want;
};
// The last operand often packs two things: bit 0 is 1 for add and 0 for set, and the hero or item
// number sits above it. So "hp add -5 hero=3" gives 3 * 2 + 1 = 7 and "item 12 add" gives 12 * 2 +
// 1 = 25. A single amount fills both ends of the range, as in -5, -5. Party members are bits
// counted from 1, so members 1 and 3 give 1 + 4 = 5.
const ReadableCase kReadableCases[] = {
    {"gold set 10 20", {0x0A, 10, 20, 0}},
    {"experience set 7 hero=1", {0x0B, 7, 7, 2}},
    {"hp add -5 hero=3", {0x10, -5, -5, 7}},
    {"mp set 0", {0x11, 0, 0, 0}},
    {"level add 1", {0x13, 1, 1, 1}},
    {"item 12 add 1 3", {0x14, 1, 3, 25}},
    {"flag 7 on", {0x0F, 7, 1, 0}},
    {"flag 7 off", {0x0F, 7, 0, 0}},
    {"wait 15", {0x0D, 15, 0, 0}},
    {"battle 3 5 no-escape=1", {0x04, 3, 5, 1}},
    {"learn 9 hero=2", {0x12, 2, 9, 0}},
    {"status paralysis", {0x16, 0, 2, 0}},
    {"party set 1 3", {0x17, 5, 2, 0}},
    {"recover 3 hero=8", {0x18, 8, 3, 0}},
    {"tint 2 0x646464", {0x1D, 2, 0x646464, 0}},
    {"game-end", {0x1E, 0, 0, 0}},
    {"erase 4", {0x1F, 4, 0, 0}},
    {"field-music", {0x20, 0, 0, 0}},
    {"player-route 2", {0x21, 2, 0, 0}},
    {"return-town 4", {0x22, 4, 0, 0}},
    {"own-route 0", {0x23, 0, 0, 0}},
    {"hold-player", {0x24, 0, 0, 0}},
    {"hold-player-own", {0x25, 0, 0, 0}},
    {"hold-events", {0x26, 0, 0, 0}},
    {"release", {0x27, 0, 0, 0}},
    {"party-graphic 300", {0x28, 0, 300, 0}},
    {"player-speed add -2", {0x29, -2, -2, 1}},
    {"own-graphic 5", {0x2A, 0, 5, 0}},
    {"own-speed set 4", {0x2B, 4, 4, 0}},
    {"own-movement 3", {0x2C, 3, 0, 0}},
    {"town add 6", {0x2D, 6, 1, 0}},
    {"teleport-lock 1", {0x2E, 1, 0, 0}},
    {"transition battle-end 9", {0x32, 2, 9, 0}},
    {"restore-graphics", {0x33, 0, 0, 0}},
    {"save forbid", {0x34, 11, 0, 0}},
    {"save dialog", {0x34, 0, 0, 0}},
    {"vehicle-kind 4", {0x35, 4, 0, 0}},
    {"clear-vehicles 2", {0x36, 2, 0, 0}},
};

TEST(EventSource, ReadableCommandsGiveTheirRecords) {
  for (const ReadableCase& c : kReadableCases) {
    // The route lines define routes 0 to 2, since a route command that names an undefined route
    // fails the pack; "player-route 2" needs the last one. References that only warn, such as
    // "return-town 4", are let through because CompileEvent ignores warnings.
    const data::EventFile e = CompileEvent(std::string("page 0\n  commands\n    ") + c.source +
                                           "\nroute-table 0 1\nroute-table 1 1\nroute-table 2 1\n");
    const auto cmds = Commands(e, 0);
    // Ends the test on a wrong count, so the access to the first command below can't run past an
    // empty list.
    ASSERT_EQ(cmds.size(), 1u) << c.source;
    EXPECT_EQ(cmds[0], c.want) << c.source;
  }
}

// The dump writes a command without texts by its name, and the name gives
// the same record back.
TEST(EventSource, DumpNamesCommandsWithoutTexts) {
  // Builds each record by hand instead of compiling it, so the dump is tested without relying on
  // the source parser.
  for (const ReadableCase& c : kReadableCases) {
    data::EventFile e;
    e.header.pages = data::EventPageTable::Defaults();
    data::EventCommandRecord r{};
    const int32_t words[] = {c.want.op, c.want.a, c.want.b, c.want.c};
    // Stores each word lowest byte first, the reverse of S32. Going through uint32_t keeps the bit
    // pattern of negative operands: -5 becomes FB FF FF FF. The bytes after the four words stay
    // zero, which means no label and depth 0.
    for (size_t w = 0; w < 4; ++w)
      for (size_t i = 0; i < 4; ++i)
        r[4 * w + i] = static_cast<uint8_t>(static_cast<uint32_t>(words[w]) >> (8 * i));
    e.commands[0] = {r};
    const auto text = pack::EventSourceText(data::WriteEventFile(e), "eve00012.dat", 12);
    ASSERT_TRUE(text) << c.source;
    const std::string_view source(c.source);
    // A command without operands has no space; find then returns npos and substr takes the whole
    // string.
    const std::string name(source.substr(0, source.find(' ')));
    // The line break and four spaces tie the match to the start of a command line, so the name
    // can't be found in a comment or another setting.
    EXPECT_NE(text->find("\n    " + name), std::string::npos) << c.source << " in:\n" << *text;
    // A raw record would start with "cmd ", so its absence shows that the name was used instead.
    EXPECT_EQ(text->find("cmd "), std::string::npos) << c.source << " in:\n" << *text;
  }
}

// Commands whose operands are slots in the text table. The slot numbers are looked up through the
// records and not fixed here, so the test doesn't depend on the order in which one command takes
// its slots.
TEST(EventSource, CommandsWithTextsAndShops) {
  const data::EventFile e = CompileEvent(
      "page 0\n  commands\n"
      "    shop \"いらっしゃい\\nまいど\\nまたどうぞ\" 1 3 buy-only\n"
      "    inn \"やど\\nおはよう\\nまたね\" 20 restore-hp restore-mp cure-poison\n"
      "    music \"TOWN.mid\" 50 2\n"
      "    system-music 11 \"REST.mid\" 7\n");
  const auto cmds = Commands(e, 0);
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].op, 0x1C);
  EXPECT_EQ(cmds[0].c, 1);
  // The goods of a shop are a text of 100 characters, one per item number, with X for an item on
  // sale: items 1 and 3 mark positions 1 and 3.
  std::string goods(100, '.');
  goods[1] = goods[3] = 'X';
  EXPECT_EQ(e.texts[cmds[0].a], goods);
  // Texts are stored in Cp932 while this file is UTF-8, so the text is converted before comparing.
  // The \n escapes of the source have become real line breaks.
  EXPECT_EQ(platform::Cp932ToUtf8(*e.texts[cmds[0].b]), "いらっしゃい\nまいど\nまたどうぞ");
  EXPECT_EQ(cmds[1].op, 0x1B);
  EXPECT_EQ(cmds[1].b, 20);
  EXPECT_EQ(cmds[1].c, 0x6001);
  EXPECT_EQ(cmds[2], (Cmd{0x06, cmds[2].a, 50, 2}));
  EXPECT_EQ(*e.texts[cmds[2].a], "TOWN.mid");
  // The number after system-music is stored in the second byte of the last operand: 11 << 8 =
  // 2816. REST.mid exists nowhere in this game, which for this command is only a warning.
  EXPECT_EQ(cmds[3], (Cmd{0x31, cmds[3].a, 7, 11 << 8}));
}

// Slot 26 is the table's end byte: numbered texts pass over it, so the
// player reads every one of them.
TEST(EventSource, ManyTextsSkipTheEndSlot) {
  // Thirty different texts are needed to get past slot 26, as equal texts would share one slot.
  std::string src = "page 0\n  commands\n";
  for (int i = 0; i < 30; ++i) src += "    message \"t" + std::to_string(i) + "\"\n";
  const data::EventFile e = CompileEvent(src);
  const auto cmds = Commands(e, 0);
  ASSERT_EQ(cmds.size(), 30u);
  // Numbering starts at 1, so the message at index 24 gets slot 25; the next one skips 26 and gets
  // 27, and the last ends at 31.
  EXPECT_EQ(cmds[24].a, 25);
  EXPECT_EQ(cmds[25].a, 27);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(e.texts[cmds[i].a], "t" + std::to_string(i)) << i;
  EXPECT_FALSE(e.texts[26].has_value());
}

TEST(EventSource, FileNameAndNumber) {
  // The number in the source name is padded to five digits in the output, so e7.txt makes
  // eve00007.dat, while a file line overrides the name and its case. A header size of 136 shows
  // that the file was found under that name and read.
  EXPECT_EQ(CompileEvent("page 0\n", "e99999.txt", "eve99999.dat").header.headerSize, 136u);
  EXPECT_EQ(CompileEvent("page 0\n", "e7.txt", "eve00007.dat").header.headerSize, 136u);
  EXPECT_EQ(CompileEvent("file \"EVE00012.DAT\"\n", "e00012.txt", "EVE00012.DAT").header.headerSize,
            136u);
}

TEST(EventSource, AnEventPlacedWithoutItsFileIsReported) {
  TempDir t;
  WriteFile(t.Sub("src/game.txt"), kGame);
  // Event 5 has no source and event 6 has one, so exactly one of the two placements may be
  // reported.
  WriteFile(t.Sub("src/maps/001.txt"), kMap + "place 5 0 0\nplace 6 1 1\n");
  WriteFile(t.Sub("src/events/e00006.txt"), "page 0\n");
  pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::string> events;
  // Keeps only the warnings about placed events, so other remarks on this tiny game don't disturb
  // the exact comparison.
  for (const std::string& w : r.warnings)
    if (w.find("places event") != std::string::npos) events.push_back(w);
  EXPECT_EQ(events,
            std::vector<std::string>{"map 1 places event 5, but nothing writes eve00005.dat"});
}

// ---- what events refer to ----

// A little game: map 1 (2 x 2), party 1, item 0, the picture a.bmp.
struct ReferenceCase {
  const char* command;  // one statement of event 12's page 0, line 3 of its file
  bool error;           // the pack fails on it; else it warns
  // Part of the expected message, without the file and line in front, which the test checks on its
  // own.
  const char* fragment;
};

// A command fails when nothing it names is there and warns when part of it is: "battle 2" fails
// but "battle 1 3" warns because party 1 exists, and a shop with items 0 and 7 warns while one
// with 7 and 8 fails. Town commands differ as well: "town add 9" fails, "return-town 9" warns.
const ReferenceCase kReferenceCases[] = {
    {"transfer 4 0 0", true, "transfer: map 4 does not exist"},
    {"transfer 1 5 0", true, "(5, 0) is not a place on map 1"},
    {"battle 2", true, "battle: enemy party 2 has no monsters"},
    {"battle 1 3", false, "enemy parties 1..3 are not all in db/parties.txt"},
    {"shop \"ようこそ\" 0 7", false, "shop: item 7 has no record"},
    {"shop \"ようこそ\" 7 8 buy-only", true, "items 7, 8 have no record"},
    {"picture \"b.bmp\"", true, "picture: the file \"b.bmp\" is not in the game folder"},
    {"movie \"op.avi\"", true, "movie: the file \"op.avi\""},
    {"sound \"SE\\\\ding.wav\"", true, "sound: the file \"SE\\ding.wav\""},
    {"music \"town.mid\"", true, "music: the file \"town.mid\""},
    {"system-music 3 \"sea.mid\"", false, "system-music: the file \"sea.mid\""},
    {"player-route 1", true, "player-route: route 1 is not in the route table"},
    {"town add 9", true, "town: map 9 does not exist"},
    {"return-town 9", false, "return-town: map 9 does not exist"},
    // Raw records are the author's own: only a warning.
    {"cmd 0x05 4 0 0", false, "transfer: map 4 does not exist"},
    {"cmd 0x1A 1 0 0", false, "picture: the file \"b.bmp\""},
};

TEST(EventReferences, WhatAnEventNamesIsCheckedWithItsLine) {
  for (const ReferenceCase& c : kReferenceCases) {
    TempDir t;
    WriteFile(t.Sub("src/game.txt"), kGame);
    WriteFile(t.Sub("src/maps/001.txt"), kMap);
    WriteFile(t.Sub("src/db/parties.txt"), "party 1\n  monster 0 100 100\n");
    WriteFile(t.Sub("src/db/items.txt"), "item 0\n  name \"やくそう\"\n");
    WriteFile(t.Sub("src/files/a.bmp"), std::string("BM"));
    WriteFile(t.Sub("src/events/e00012.txt"),
              std::string("page 0\n  commands\n    ") + c.command +
                  "\n    picture \"a.bmp\"\n    transfer 1 1 1\n    battle 1\n"
                  "    shop \"ようこそ\" 0\nroute-table 0 1\nstring 1 \"b.bmp\"\n");
    const pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("game"));
    std::vector<std::string> events;
    // Messages about an event begin with its source path, which separates them from warnings about
    // the rest of the game.
    for (const std::string& w : r.warnings)
      if (w.rfind("events/", 0) == 0) events.push_back(w);
    if (c.error) {
      EXPECT_FALSE(r.ok) << c.command;
      EXPECT_EQ(r.error.rfind("events/e00012.txt:3: ", 0), 0u) << c.command << ": " << r.error;
      EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.command << ": " << r.error;
      // A failed pack must not leave the event's file in the game folder.
      EXPECT_FALSE(fs::exists(t.Sub("game/eve00012.dat"))) << c.command;
    } else {
      ASSERT_TRUE(r.ok) << c.command << ": " << r.error;
      // Exactly one warning: the command itself is reported once, and the valid references after
      // it not at all.
      ASSERT_EQ(events.size(), 1u) << c.command;
      EXPECT_EQ(events[0].rfind("events/e00012.txt:3: ", 0), 0u) << events[0];
      EXPECT_NE(events[0].find(c.fragment), std::string::npos) << c.command << ": " << events[0];
    }
  }
}

// A file an earlier pack left in the game folder, and one the sound folder
// makes, count as there; the dump of a game whose command names a missing
// map keeps that command raw, so the game packs again.
TEST(EventReferences, FilesAlreadyThereAndDumpsOfFlawedGames) {
  TempDir t;
  WriteFile(t.Sub("src/game.txt"), kGame);
  WriteFile(t.Sub("src/maps/001.txt"), kMap);
  WriteFile(t.Sub("src/events/e00012.txt"),
            "page 0\n  commands\n    picture \"old.bmp\"\n    sound \"ding.wav\"\n"
            "    cmd 0x05 4 0 0\n");
  WriteFile(t.Sub("src/sound/ding.wav"), std::string("RIFF"));
  // Must be there before the pack runs, since the check looks into the output folder too; without
  // this file the picture command would be an error.
  WriteFile(t.Sub("game/old.bmp"), std::string("BM"));
  const pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  ASSERT_TRUE(r.ok) << r.error;
  dump::DumpResult d = dump::DumpGame(t.Sub("game"), t.Sub("dump"));
  ASSERT_TRUE(d.ok) << d.error;
  auto text = platform::ReadWholeFile(t.Sub("dump/events/e00012.txt"));
  ASSERT_TRUE(text);
  const std::string s(text->begin(), text->end());
  // Written as "transfer 4 0 0" the command would fail the next pack, while a raw record only
  // warns. The name is kept as a remark behind it.
  EXPECT_NE(s.find("    cmd 0x05 4 0 0  # transfer\n"), std::string::npos) << s;
  EXPECT_TRUE(pack::CompileGame(t.Sub("dump"), t.Sub("again")).ok);
}

// ---- event files an editor could leave, through dump and pack ----

data::EventCommandRecord Rec(std::initializer_list<uint8_t> head) {
  data::EventCommandRecord r{};
  std::copy(head.begin(), head.end(), r.begin());
  return r;
}

// An event full of values the source language has no names for or that contradict each other, such
// as a flag number without its condition bit. The dump has to express them all so that the pack
// restores the same bytes.
data::EventFile OddEvent() {
  data::EventFile e;
  e.header.pages = data::EventPageTable::Defaults();
  for (int i = 0; i < 8; ++i) e.header.editor1[i] = static_cast<uint8_t>(0xF0 + i);
  for (int i = 0; i < 16; ++i) e.header.editor2[i] = static_cast<uint8_t>(i * 17);
  data::EventPageTable& t = e.header.pages;
  t.SetConditions(1, 0x12345670);  // bits the player does not know
  t.SetItem(1, 0xFFFF);
  t.SetGold(2, 77);  // a gold value without the gold bit
  t.SetFlag(2, 5000);
  t.SetPartyMask(3, 0x40);
  t.SetGraphic(0, 0xFFFF);
  t.SetGraphic(1, 255);
  t.SetTrigger(2, 200);
  t.SetDisplay(3, 0);
  t.SetSpeed(3, 0);
  t.SetAnimation(1, 99);
  // Parentheses, not braces: 255 steps of 0x1C, the longest route whose length fits in one byte.
  e.header.pageRoutes[2] = data::Bytes(255, 0x1C);
  // The message points at slot 0x19, defined below. The second record has operation -1, label
  // 0x0080 = 128 and depth 0x7FFF = 32767, so every field is far from its usual value.
  e.commands[0] = {
      Rec({0x01, 0, 0, 0, 0x19}),
      Rec({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x80, 0x00, 0xFF, 0x7F})};
  // An all-zero record in the middle of a list must not end it, and the player-route after it
  // names route 3 although the table below stops at route 2.
  e.commands[3] = {Rec({}), Rec({0x21, 0, 0, 0, 3})};
  // The slots are out of order and include 0x1A, the table's own end byte. The second byte of the
  // first text is 0x5C, a backslash in ASCII, so escaping must go by whole Cp932 characters; the
  // last text needs its quote, backslash and line ending escaped.
  e.strings = {{0x19, "\x95\x5C"}, {0x1A, "after 25"}, {0, ""}, {0xFF, "a\"b\\c\r\n"}};
  e.routes = {{}, {0, 1, 2, 3}, data::Bytes(255, 7)};
  return e;
}

// Takes the bytes by value, so the caller's copy stays intact and can serve several cases. The
// position must lie inside the data.
data::Bytes Patched(data::Bytes b, size_t at, uint8_t v) {
  b[at] = v;
  return b;
}

// One event file for the round trip, with the form the dump is expected to choose for it.
struct EventCase {
  const char* what;
  std::string fileName;
  data::Bytes bytes;
  bool understood;  // written as an event source, not copied into files/
};

std::vector<EventCase> EventCases() {
  const data::Bytes odd = data::WriteEventFile(OddEvent());
  data::EventFile many;
  many.header.pages = data::EventPageTable::Defaults();
  for (int i = 0; i < 103; ++i) many.routes.push_back({static_cast<uint8_t>(i)});
  data::Bytes manyBytes = data::WriteEventFile(many);  // writes the first 100 only
  // Appends routes 100 to 102 by hand, each as a length byte of 1 and its single step. This works
  // at the end of the file because the route table comes last.
  for (int i = 100; i < 103; ++i) manyBytes.insert(manyBytes.end(), {1, static_cast<uint8_t>(i)});
  data::Bytes plain = data::WriteEventFile([] {
    data::EventFile e;
    e.header.pages = data::EventPageTable::Defaults();
    e.strings = {{3, "x"}};
    return e;
  }());
  data::Bytes cut = odd;
  cut.resize(200);  // inside the command lists
  data::Bytes unended = plain;
  unended.pop_back();  // the 0x1A is gone
  // Byte 132 starts the declared size of the string table; a value too large or too small must
  // still be understood and come back unchanged. Byte 0 starts the header size, where 100 instead
  // of 136 makes the file unreadable as an event, so it is copied.
  return {
      {"values the editor could leave", "eve00001.dat", odd, true},
      {"an upper-case name", "EVE00002.DAT", odd, true},
      {"a short number", "eve3.dat", plain, true},
      {"a declared string table larger than its texts", "eve00004.dat", Patched(plain, 132, 200),
       true},
      {"routes past the hundredth", "eve00005.dat", manyBytes, true},
      {"an empty file", "eve00006.dat", {}, false},
      {"a wrong header size", "eve00007.dat", Patched(plain, 0, 100), false},
      {"commands cut short", "eve00008.dat", cut, false},
      {"a string table without its end", "eve00009.dat", unended, false},
      {"a declared string table smaller than its texts", "eve00010.dat", Patched(plain, 132, 1),
       true},
  };
}

TEST(EventFiles, DumpThenPackReproducesThem) {
  for (const EventCase& c : EventCases()) {
    TempDir t;
    WriteFile(t.Sub("game/game.rpg"), std::string("short"));  // no readable project
    WriteFile(t.Sub("game/" + c.fileName), c.bytes);
    dump::DumpResult d = dump::DumpGame(t.Sub("game"), t.Sub("src"));
    ASSERT_TRUE(d.ok) << c.what << ": " << d.error;
    int number = 0;
    // Collects the digits of the file name to find the source name the dump should use: eve3.dat
    // gives 3 and so events/e00003.txt, although the packed file must get its short name back.
    for (char ch : c.fileName)
      if (ch >= '0' && ch <= '9') number = number * 10 + (ch - '0');
    char source[32];
    std::snprintf(source, sizeof source, "events/e%05d.txt", number);
    const bool asSource = std::find(d.written.begin(), d.written.end(), source) != d.written.end();
    const bool asFile =
        std::find(d.written.begin(), d.written.end(), "files/" + c.fileName) != d.written.end();
    // The two checks together demand exactly one form: an event source or a plain copy under
    // files/, never both or neither.
    EXPECT_EQ(asSource, c.understood) << c.what;
    EXPECT_EQ(asFile, !c.understood) << c.what;
    pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("again"));
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    // Looks under the original name, so a change in case or digit count fails here just as a
    // changed byte does.
    EXPECT_EQ(*platform::ReadWholeFile(t.Sub("again/" + c.fileName)), c.bytes) << c.what;
  }
}

// Noise behind a valid header size: whatever the reader makes of it, the
// file comes back exactly, as a source or as a copy.
TEST(EventFiles, NoiseBehindAValidHeaderRoundTrips) {
  // A fixed start value gives the same noise on every run, so a failure can be repeated. The state
  // carries on across the rounds, which gives each its own bytes.
  uint32_t state = 99;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, since the low bits of such a generator repeat after short periods. The
    // first byte is 0xB0.
    return static_cast<uint8_t>(state >> 16);
  };
  for (int seed = 0; seed < 12; ++seed) {
    TempDir t;
    data::Bytes b = {136, 0, 0, 0};
    // Sizes run from 140 to 1207 bytes. The smallest must be 140, because the fixed bytes below
    // reach up to position 139.
    const size_t n = 140 + static_cast<size_t>(seed) * 97;
    for (size_t i = 4; i < n; ++i) b.push_back(next());
    // Small command counts and page routes, so the reader gets to the tables.
    for (int p = 0; p < 4; ++p) {
      // All four pages get the same count of 0, 1 or 2. The three upper bytes are cleared below,
      // otherwise the noise would declare counts far beyond the file's size.
      b[116 + 4 * p] = static_cast<uint8_t>(seed % 3);
      for (int k = 1; k < 4; ++k) b[116 + 4 * p + k] = 0;
    }
    b[136] = b[137] = b[138] = b[139] = 0;
    WriteFile(t.Sub("game/game.rpg"), std::string("short"));
    WriteFile(t.Sub("game/eve00001.dat"), b);
    dump::DumpResult d = dump::DumpGame(t.Sub("game"), t.Sub("src"));
    ASSERT_TRUE(d.ok) << seed << ": " << d.error;
    pack::CompileResult r = pack::CompileGame(t.Sub("src"), t.Sub("again"));
    ASSERT_TRUE(r.ok) << seed << ": " << r.error;
    EXPECT_EQ(*platform::ReadWholeFile(t.Sub("again/eve00001.dat")), b) << seed;
  }
}

// The dump of an event is a source a person can read and edit: page
// settings by name and every command as a raw record.
TEST(EventFiles, TheDumpReadsLikeTheSource) {
  TempDir t;
  WriteFile(t.Sub("src/game.txt"), kGame);
  WriteFile(t.Sub("src/maps/001.txt"), kMap);
  WriteFile(t.Sub("src/events/e00031.txt"),
            "page 0\n  trigger touch\n  graphic 8 facing left\n  layer below\n  vehicle boat\n"
            "  condition flag 3\n  commands\n    message \"のる？\"\n    board\n");
  ASSERT_TRUE(pack::CompileGame(t.Sub("src"), t.Sub("game")).ok);
  dump::DumpResult d = dump::DumpGame(t.Sub("game"), t.Sub("dump"));
  ASSERT_TRUE(d.ok) << d.error;
  auto text = platform::ReadWholeFile(t.Sub("dump/events/e00031.txt"));
  ASSERT_TRUE(text);
  const std::string s(text->begin(), text->end());
  // Each line is searched for by itself, so the order isn't tested. The message has a text and
  // therefore stays a raw record, with slot 1 as operand and the text on its own string line;
  // board has none and appears by name.
  for (const char* line :
       {"  trigger touch\n", "  graphic 8 facing left\n", "  layer below\n", "  vehicle boat\n",
        "  condition flag 3\n", "    cmd 0x01 1 0 0  # message\n", "    board\n",
        "string 1 \"のる？\"\n"})
    EXPECT_NE(s.find(line), std::string::npos) << line << "in:\n" << s;
}

// What the demo shows with its events: every event a map places has its
// file (the field drops the others without a word), the village has
// villagers walking about and a boat, and every kind of vehicle stands
// somewhere.
TEST(DemoEventFiles, EveryPlacedEventHasItsFileAndTheVillageIsLively) {
  TempDir t;
  // Packs the demo from the source tree into a temporary folder, so the test checks the files as
  // the compiler writes them and leaves the tree alone.
  pack::CompileResult c =
      pack::CompileGame(std::string(KIVORA_SOURCE_DIR) + "/demo", t.Sub("game"));
  ASSERT_TRUE(c.ok) << c.error;
  data::ProjectFile p;
  ASSERT_TRUE(data::ReadProjectFile(*platform::ReadWholeFile(t.Sub("game/game.rpg")), p));
  int walkers = 0, boats = 0;
  std::set<int> vehicles;
  for (const data::MapRecord& m : p.maps) {
    for (uint32_t cell : m.cells) {
      // The upper 16 bits of a cell hold the event number and 0 means no event: a cell of
      // 0x00050002 places event 5.
      const int number = static_cast<int>(cell >> 16);
      if (!number) continue;
      auto bytes = platform::ReadWholeFile(t.Sub("game/" + data::EventFileName(number)));
      ASSERT_TRUE(bytes) << "map " << m.number << " places event " << number;
      data::EventFile e;
      ASSERT_EQ(data::ReadEventFile(*bytes, e), data::EventReadResult::Ok) << number;
      const data::EventPageTable& pg = e.header.pages;
      // Vehicles are gathered from all four pages and on every map, so this must come before the
      // start map filter below.
      for (int page = 0; page < 4; ++page)
        if (pg.vehicle(page) > 0) vehicles.insert(pg.vehicle(page));
      if (m.number != p.startMap) continue;
      // Only page 0 on the start map counts. Movement 3 is random walking, and vehicle 0 leaves
      // out the vehicles. An event placed on two cells is counted twice.
      if (pg.movement(0) == 3 && pg.animation(0) == 18 && pg.vehicle(0) == 0) ++walkers;
      if (pg.vehicle(0) == 3) ++boats;
    }
  }
  EXPECT_GE(walkers, 2);
  EXPECT_GE(boats, 1);
  // An exact set: a missing kind fails, and so does a number above 6.
  EXPECT_EQ(vehicles, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
