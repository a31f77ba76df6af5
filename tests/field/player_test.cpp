// The field in the built player: headless runs of the demo game, judged by
// their state dumps.
#include <gtest/gtest.h>

#include "tests/e2e/PlayerRun.h"

namespace {

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
// The title picture waits for a key, then the title menu for its choice.
const std::string kNewGame = "8000 key Enter\n9500 key Enter\n";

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

}  // namespace
