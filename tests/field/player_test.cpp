// The field in the built player: headless runs of the demo game, judged by
// their state dumps.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "platform/Files.h"
#include "tests/e2e/PlayerRun.h"

namespace {

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
// The title picture waits for a key, then the title menu for its choice.
const std::string kNewGame = "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n";

// A whole number at a path of object members; -999 when it is not there.
int64_t Int(const platform::Json& j, std::initializer_list<const char*> path) {
  const platform::Json* at = &j;
  for (const char* key : path) {
    at = at->Find(key);
    if (!at) return -999;
  }
  return at->AsInt() ? *at->AsInt() : -999;
}

TEST(FieldPlayer, LeaderStepsRightThreeCells) {
  e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "14000", "--seed", "3"},
                                       kNewGame + "11000 down Right\n11400 up Right\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json& s = r.state;
  ASSERT_TRUE(s.IsObject());
  EXPECT_EQ(Int(s, {"map"}), 1);
  // 21 ms a tick, 8 ticks a cell: a key held for 400 ms starts three steps,
  // and the step under way is finished.
  EXPECT_EQ(Int(s, {"leader", "x"}), 17);
  EXPECT_EQ(Int(s, {"leader", "y"}), 11);
  EXPECT_EQ(Int(s, {"leader", "facing"}), 1);
  EXPECT_EQ(s.Find("riding")->Dump(), "false");
  EXPECT_EQ(Int(s, {"screen_state"}), 0);
  // Ticks come at least 21 ms apart, and the loop does not wait longer.
  const int64_t ticks = Int(s, {"field_ticks"});
  EXPECT_LE(ticks, (14000 - 9500) / 21 + 1);
  EXPECT_GE(ticks, 100);
}

TEST(FieldPlayer, JoystickAndMouseDragWalk) {
  struct Case {
    const char* what;
    std::string script;
    int x, y;
  } cases[] = {
      // The loop reads the stick directly: right (bit 2) for 400 ms, three cells.
      {"joystick", kNewGame + "11000 joy 2\n11400 joy 0\n", 17, 11},
      // Up and right together: up is tested first.
      {"joystick up and right", kNewGame + "11000 joy 6\n11100 joy 0\n", 14, 10},
      // A drag of more than a pixel starts a step its way; one pixel never does.
      {"drag", kNewGame + "11000 ldown 300 200\n11010 move 310 202\n11300 lup 310 202\n", 15, 11},
      {"one-pixel drag", kNewGame + "11000 ldown 300 200\n11010 move 301 201\n11300 lup 301 201\n",
       14, 11},
      // Many moves of one pixel each never add up to a step.
      {"slow drag",
       kNewGame + "11000 ldown 300 200\n" +
           std::string("11010 move 301 200\n11020 move 302 200\n11030 move 303 200\n11040 move 304 "
                       "200\n11050 move 305 200\n11060 move 306 200\n11070 move 307 200\n11080 "
                       "move 308 200\n11090 move 309 200\n11100 move 310 200\n11110 move 311 "
                       "200\n11120 move 312 200\n") +
           "11300 lup 312 200\n",
       14, 11},
  };
  for (const Case& c : cases) {
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "13000"}, c.script);
    ASSERT_EQ(r.exitStatus, 0) << c.what << r.stderrText;
    EXPECT_EQ(Int(r.state, {"leader", "x"}), c.x) << c.what;
    EXPECT_EQ(Int(r.state, {"leader", "y"}), c.y) << c.what;
  }
}

TEST(FieldPlayer, NewGameRunsEventZeroAndRecordsIt) {
  const std::string folder = e2e::MakeTempFolder("field-event0");
  std::filesystem::copy(
      kDemo, folder,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  data::EventFile zero;
  zero.header.pages = data::EventPageTable::Defaults();
  zero.commands[0].resize(1);
  ASSERT_TRUE(
      platform::WriteWholeFile(folder + "/" + data::EventFileName(0), data::WriteEventFile(zero)));
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "12000"}, kNewGame);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json* runs = r.state.Find("event_runs");
  ASSERT_TRUE(runs && runs->AsArray());
  ASSERT_EQ(runs->AsArray()->size(), 1u);
  EXPECT_EQ(Int((*runs->AsArray())[0], {"event"}), 0);
  EXPECT_EQ(Int(r.state, {"movement_lock"}), 0);
  EXPECT_EQ(r.state.Find("in_battle")->Dump(), "false");
  EXPECT_EQ(Int(r.state, {"screen_state"}), 0);
}

TEST(FieldPlayer, StartMapThatCannotBeEnteredEndsWithAMessage) {
  const std::string folder = e2e::MakeTempFolder("field-nomap");
  std::filesystem::copy(
      kDemo, folder,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::optional<platform::Bytes> bytes = platform::ReadWholeFile(folder + "/game.rpg");
  ASSERT_TRUE(bytes);
  data::ProjectFile project;
  ASSERT_TRUE(data::ReadProjectFile(*bytes, project));
  project.startX = 5000;  // outside the start map
  ASSERT_TRUE(platform::WriteWholeFile(folder + "/game.rpg", data::WriteProjectFile(project)));
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "30000"}, kNewGame);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const std::vector<std::string> boxes = e2e::MessageBoxTexts(r.state);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "スタート地点のマップがありません");
  EXPECT_LT(Int(r.state, {"time_ms"}), 30000);
}

TEST(FieldPlayer, JoystickTimerDrivesTheTitleMenu) {
  // Down moves the title list to "続きから"; the confirm button, pressed after
  // the stick was let go, chooses it, and the load that cannot be made asks.
  e2e::PlayerResult r = e2e::RunPlayer(
      kDemo, {"--until", "15000"},
      "8000 key Enter\n8500 joy 8\n8650 joy 0\n9000 joy 16\n9150 joy 0\n9300 answer yes\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const std::vector<std::string> boxes = e2e::MessageBoxTexts(r.state);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ゲームの実行を中止しますか");
  EXPECT_EQ(Int(r.state, {"map"}), -1);
}

TEST(FieldPlayer, ActionKeyAcrossACounterWithItsCooldown) {
  const std::string folder = e2e::MakeTempFolder("field-counter");
  std::filesystem::copy(
      kDemo, folder,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::optional<platform::Bytes> bytes = platform::ReadWholeFile(folder + "/game.rpg");
  ASSERT_TRUE(bytes);
  data::ProjectFile project;
  ASSERT_TRUE(data::ReadProjectFile(*bytes, project));
  data::MapRecord* start = project.FindMap(project.startMap);
  ASSERT_TRUE(start);
  const int x = static_cast<int>(project.startX), y = static_cast<int>(project.startY);
  // The party faces down at the start: a counter (tile 1 of set 2) below it,
  // the clerk one cell further.
  start->storedTileLayer.reset();
  start->storedEventLayer.reset();
  uint32_t& counter = start->cells[static_cast<size_t>(y + 1) * start->width + x];
  counter = (counter & 0xFFFF0000u) | 513;
  uint32_t& clerk = start->cells[static_cast<size_t>(y + 2) * start->width + x];
  clerk = (clerk & 0xFFFF) | (50u << 16);
  ASSERT_TRUE(platform::WriteWholeFile(folder + "/game.rpg", data::WriteProjectFile(project)));
  data::EventFile event;
  event.header.pages = data::EventPageTable::Defaults();
  event.header.pages.SetGraphic(0, 6);
  ASSERT_TRUE(platform::WriteWholeFile(folder + "/" + data::EventFileName(50),
                                       data::WriteEventFile(event)));
  // Twice at once (the second falls in the cooldown), once again later.
  e2e::PlayerResult r =
      e2e::RunPlayer(folder, {"--until", "13000"},
                     kNewGame + "11000 key Space\n11100 key Space\n12000 key Enter\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json* runs = r.state.Find("event_runs");
  ASSERT_TRUE(runs && runs->AsArray());
  // The demo's opening (event 0) runs first; then the clerk twice.
  int clerkRuns = 0;
  for (const platform::Json& run : *runs->AsArray()) clerkRuns += Int(run, {"event"}) == 50;
  EXPECT_EQ(clerkRuns, 2) << runs->Dump();
  EXPECT_EQ(Int(r.state, {"leader", "y"}), y);
}

TEST(FieldPlayer, LongDragTurnsIntoAutoWalkUntilBlocked) {
  std::string script = kNewGame + "11000 ldown 100 100\n";
  for (int i = 1; i <= 24; ++i) {
    script += std::to_string(11000 + 10 * i) + " move " + std::to_string(100 + 3 * i) + " 100\n";
  }
  script += "11300 lup 172 100\n";
  e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "16000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  // The walk goes on after the button is let go, up to the map's right edge,
  // and ends there with the leader back under the player's control.
  EXPECT_EQ(Int(r.state, {"leader", "x"}), 29);
  EXPECT_EQ(Int(r.state, {"leader", "y"}), 11);
  EXPECT_EQ(Int(r.state, {"leader", "movement_type"}), 5);
}

}  // namespace
