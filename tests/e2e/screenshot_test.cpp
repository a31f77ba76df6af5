// The screenshot a headless run writes at its end is the last picture the
// game showed, not the black of its closing erase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/PngPixels.h"

namespace {

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";

TEST(ExitScreenshot, ShowsTheLastPictureBeforeTheGameCloses) {
  const std::string folder = e2e::MakeTempFolder("exitshot");
  const std::string atExit = folder + "/exit.png";
  const std::string live = folder + "/live.png";
  struct Case {
    const char* what;
    std::string script;
    std::string until;
  };
  const Case cases[] = {
      // Ended by --until on the field, after the title menu's "new game".
      {"until",
       "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n12000 screenshot " + live +
           "\n",
       "12000"},
      // Ended by the script's quit while the title menu shows.
      {"quit", "8000 key Enter\n9000 screenshot " + live + "\n9000 quit\n", "20000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::PlayerResult r =
        e2e::RunPlayer(kDemo, {"--until", c.until, "--screenshot", atExit}, c.script);
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    std::vector<uint32_t> exitPixels, livePixels;
    ASSERT_TRUE(e2e::DecodePng(atExit, exitPixels));
    ASSERT_TRUE(e2e::DecodePng(live, livePixels));
    size_t lit = 0;
    for (uint32_t p : exitPixels) lit += p != 0;
    EXPECT_GT(lit, exitPixels.size() / 4) << "not the black of the closing erase";
    EXPECT_EQ(exitPixels, livePixels) << "the picture shown when the run was asked to end";
  }
}

}  // namespace
