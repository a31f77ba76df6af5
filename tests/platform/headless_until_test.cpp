// --until ends a headless run of the player at that time of the script's
// clock, with exit status 0, whatever the game is doing then: fast-forward
// held (the game clock four times as fast), the party menu open, or the
// game between its title and its first map.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../e2e/PlayerRun.h"
#include "platform/Files.h"

namespace {

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";

int64_t TimeOf(const platform::Json& state) {
  const platform::Json* t = state.Find("time_ms");
  return t && t->AsInt() ? *t->AsInt() : -1;
}

TEST(HeadlessUntil, EndsTheRunOnTheScriptsClockWithExitZero) {
  if (!platform::FileExists(kDemo + "/game.rpg")) GTEST_SKIP() << "the demo game is not built";
  const std::string work = e2e::MakeTempFolder("until");
  const std::string late = work + "/late.json";
  struct Case {
    const char* name;
    std::string script;
    int until;
    int64_t endsBefore;  // game time
  };
  const Case cases[] = {
      // Tab held from the start: the script's 100 s are the game's 400 s, and
      // the dump at 90 s of the script is still written.
      {"fast-forward", "0 down Tab\n8000 key Enter\n9500 key Enter\n90000 dump " + late + "\n",
       100000, 405000},
      // The party menu is open when the quit comes.
      {"party menu under fast-forward",
       "0 down Tab\n8000 key Enter\n9500 key Enter\n30000 key Escape\n", 30500, 125000},
      // Between the title and the first map: the quit comes while the game
      // waits for the key of its new game to be let go.
      {"before the main loop", "8000 key Enter\n9500 key Enter\n", 9600, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::PlayerResult r =
        e2e::RunPlayer(kDemo, {"--until", std::to_string(c.until)}, c.script);
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_GE(TimeOf(r.state), c.until);
    EXPECT_LT(TimeOf(r.state), c.endsBefore) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("still going"), std::string::npos) << r.stderrText;
  }
  EXPECT_TRUE(platform::FileExists(late)) << "the script's later line was dropped";
}

}  // namespace
