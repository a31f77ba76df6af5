// The main loop of the built player: when ticks come, which held key wins,
// and a party no longer able to go on, judged from headless runs of the demo
// game and of copies of it changed for one case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "platform/Files.h"
#include "tests/e2e/PlayerRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
// The title picture waits for a key, then the title menu for its choice; the
// party stands at (14, 11) of map 1 well before 11000 ms.
const std::string kNewGame = "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n";

int64_t Int(const platform::Json& j, std::initializer_list<const char*> path) {
  const platform::Json* at = &j;
  for (const char* key : path) {
    at = at->Find(key);
    if (!at) return -999;
  }
  return at->AsInt() ? *at->AsInt() : -999;
}

platform::Json ReadDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return platform::Json::Parse(ss.str());
}

TEST(MainLoop, TicksComeTwentyOneMillisecondsApartEvenWhenMessagesWakeTheLoop) {
  // Over 2100 ms of the field: 100 ticks at 21 ms. A pointer moving every
  // millisecond wakes the loop 20 ms after each tick too, when a tick must
  // still not come.
  const std::string folder = e2e::MakeTempFolder("loop-ticks");
  struct Case {
    const char* what;
    bool moves;
  } cases[] = {{"a quiet field", false}, {"a message every millisecond", true}};
  for (const Case& c : cases) {
    const std::string first = folder + "/first.json", last = folder + "/last.json";
    std::string script = kNewGame + "11000 dump " + first + "\n13100 dump " + last + "\n";
    if (c.moves) {
      for (int t = 11000; t <= 13100; ++t)
        script += std::to_string(t) + " move " + std::to_string(300 + t % 2) + " 200\n";
    }
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "13500"}, script);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    const platform::Json a = ReadDump(first), b = ReadDump(last);
    ASSERT_EQ(Int(a, {"map"}), 1) << c.what;
    EXPECT_EQ(Int(b, {"ticks"}) - Int(a, {"ticks"}), 100) << c.what;
    EXPECT_EQ(Int(b, {"field_ticks"}) - Int(a, {"field_ticks"}), 100) << c.what;
  }
  fs::remove_all(folder);
}

TEST(MainLoop, TheFirstHeldDirectionInTheOrderUpLeftDownRightWins) {
  struct Case {
    const char* what;
    std::string hold;  // what is held from 11000 to 11100
    int x, y;
  } cases[] = {
      {"Left and Down", "down Left\n11000 down Down", 13, 11},
      {"Down and Right", "down Down\n11000 down Right", 14, 12},
      {"Right and Left", "down Right\n11000 down Left", 13, 11},
      {"pad 4 and pad 2", "down Num4\n11000 down Num2", 13, 11},
      {"pad 2 and pad 6", "down Num6\n11000 down Num2", 14, 12},
      {"pad 8 and Left", "down Left\n11000 down Num8", 14, 10},
      {"Left and the stick down", "down Left\n11000 joy 8", 13, 11},
      {"Right and the stick down", "down Right\n11000 joy 8", 14, 12},
  };
  for (const Case& c : cases) {
    const std::string script = kNewGame + "11000 " + c.hold +
                               "\n11100 up Left\n11100 up Right\n11100 up Down\n11100 up Num2\n"
                               "11100 up Num4\n11100 up Num6\n11100 up Num8\n11100 joy 0\n";
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "12000"}, script);
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stderrText;
    EXPECT_EQ(Int(r.state, {"leader", "x"}), c.x) << c.what;
    EXPECT_EQ(Int(r.state, {"leader", "y"}), c.y) << c.what;
  }
}

TEST(MainLoop, ADragStepsAlongItsLongerAxisAndDownOrUpOnATie) {
  struct Case {
    int dx, dy, x, y;
  } cases[] = {
      {5, 5, 14, 12},  {-5, -5, 14, 10}, {5, -5, 14, 10}, {-5, 5, 14, 12}, {5, -3, 15, 11},
      {-5, 3, 13, 11}, {2, 0, 15, 11},   {0, -2, 14, 10}, {-2, 1, 13, 11}, {1, -1, 14, 11},
  };
  for (const Case& c : cases) {
    // The button is let go where the pointer is: no move back.
    const std::string to = std::to_string(300 + c.dx) + " " + std::to_string(200 + c.dy);
    const std::string script =
        kNewGame + "11000 ldown 300 200\n11010 move " + to + "\n11300 lup " + to + "\n";
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "12000"}, script);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(Int(r.state, {"leader", "x"}), c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(Int(r.state, {"leader", "y"}), c.y) << c.dx << "," << c.dy;
  }
}

TEST(MainLoop, MoreThanTwentyMovesTheSameWayTurnADragIntoAnAutoWalk) {
  // The first move sets the drag's direction; each further one the same way
  // counts. Twenty counted moves are a drag, the twenty-first an auto-walk
  // that goes on after the button is let go, up to the map's edge.
  struct Case {
    int moves;
    bool autoWalk;
  } cases[] = {{21, false}, {22, true}};
  for (const Case& c : cases) {
    std::string script = kNewGame + "11000 ldown 100 100\n";
    for (int i = 1; i <= c.moves; ++i)
      script += std::to_string(11000 + 5 * i) + " move " + std::to_string(100 + 3 * i) + " 100\n";
    script += "11200 lup " + std::to_string(100 + 3 * c.moves) + " 100\n";
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "16000"}, script);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    if (c.autoWalk) {
      EXPECT_EQ(Int(r.state, {"leader", "x"}), 29) << c.moves;
    } else {
      EXPECT_LT(Int(r.state, {"leader", "x"}), 18) << c.moves;
    }
    EXPECT_EQ(Int(r.state, {"leader", "y"}), 11) << c.moves;
  }
}

TEST(MainLoop, CtrlBreakEndsTheGameAtOnceWithoutTheQuestion) {
  // On an opening picture (whose fade still ends), at the title menu and on
  // the field.
  for (int at : {4000, 8500, 11000}) {
    const std::string script = (at > 8000 ? std::string("8000 key Enter\n") : std::string()) +
                               (at > 9500 ? std::string("9500 key Enter\n") : std::string()) +
                               std::to_string(at) + " key Break\n";
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "20000"}, script);
    ASSERT_EQ(r.exitStatus, 0) << at << r.stderrText;
    EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty()) << at;
    EXPECT_GE(Int(r.state, {"time_ms"}), at);
    EXPECT_LT(Int(r.state, {"time_ms"}), at + 1000) << at;
  }
}

// A copy of the demo game whose starting party has these HP, with an event
// 99999 of one empty page.
std::string DemoWithPartyHp(const std::string& tag, const std::vector<int>& hp) {
  const std::string folder = e2e::MakeTempFolder(tag);
  fs::copy(kDemo, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::optional<platform::Bytes> bytes = platform::ReadWholeFile(folder + "/game.rpg");
  data::ProjectFile project;
  if (!bytes || !data::ReadProjectFile(*bytes, project)) return "";
  size_t member = 0;
  auto it = hp.begin();
  for (data::HeroRecord& hero : project.heroes) {
    if (!hero.inStartingParty || it == hp.end()) continue;
    hero.hp = *it++;
    ++member;
  }
  if (member != hp.size()) return "";
  data::EventFile defeat;
  defeat.header.pages = data::EventPageTable::Defaults();
  defeat.commands[0].resize(1);
  if (!platform::WriteWholeFile(folder + "/game.rpg", data::WriteProjectFile(project)) ||
      !platform::WriteWholeFile(folder + "/" + data::EventFileName(99999),
                                data::WriteEventFile(defeat)))
    return "";
  return folder;
}

TEST(MainLoop, APartyWithNoMemberLeftRunsEvent99999WithoutADefeat) {
  // No battle was lost: the loop sees by itself that nobody can go on, and
  // asks again on every pass while that lasts. One member standing is enough.
  struct Case {
    const char* what;
    std::vector<int> hp;
    bool defeated;
  } cases[] = {
      {"everybody down", {0, 0, 0}, true},
      {"the last member standing", {0, 0, 52}, false},
      {"the leader standing", {32, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const std::string folder = DemoWithPartyHp("loop-wiped", c.hp);
    ASSERT_FALSE(folder.empty()) << c.what;
    e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "12000"}, kNewGame);
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stderrText;
    const platform::Json* runs = r.state.Find("event_runs");
    ASSERT_TRUE(runs && runs->AsArray()) << c.what;
    int defeats = 0;
    for (const platform::Json& run : *runs->AsArray())
      if (Int(run, {"event"}) == 99999) ++defeats;
    if (c.defeated) {
      EXPECT_GT(defeats, 10) << c.what;
    } else {
      EXPECT_EQ(defeats, 0) << c.what;
    }
    EXPECT_EQ(Int(r.state, {"map"}), 1) << c.what;
    fs::remove_all(folder);
  }
}

}  // namespace
