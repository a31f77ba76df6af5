// The player's comforts in headless runs: fast-forward, the screenshot key
// and remapped keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/PngPixels.h"

namespace {
namespace fs = std::filesystem;

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
// The title's confirm and the new game's: the party then stands on the field.
const std::string kToField = "8000 key Enter\n9000 key Enter\n9100 key Enter\n9200 key Enter\n";

// Gives -1 when the dump has no leader or no whole-number x. Two such runs would compare as equal,
// so the tests also check for -1.
int LeaderX(const platform::Json& state) {
  const platform::Json* leader = state.Find("leader");
  if (!leader || !leader->Find("x") || !leader->Find("x")->AsInt()) return -1;
  return static_cast<int>(*leader->Find("x")->AsInt());
}

// Every script time divided by four.
std::string Quartered(const std::string& script) {
  // Turns "10400 down Right" into "2600 down Right". The division drops remainders, so scripts
  // should use multiples of 4 to keep exact proportions. Each line needs a space after its time:
  // without one, the second substr would throw.
  std::istringstream in(script);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    out << std::stoul(line.substr(0, space)) / 4 << line.substr(space) << "\n";
  }
  return out.str();
}

TEST(Comforts, FastForwardHeldReachesTheSameStateInAQuarterOfTheTime) {
  // Walking, waiting on the field and the events' own moves, all on the game
  // clock. ("key" would hold a key for a fixed time of the script's clock.)
  const std::string script =
      "8000 down Enter\n8040 up Enter\n9000 down Enter\n9040 up Enter\n"
      "9100 down Enter\n9140 up Enter\n9200 down Enter\n9240 up Enter\n"
      "10400 down Right\n11600 up Right\n12000 down Down\n12800 up Down\n"
      "13200 down Enter\n13240 up Enter\n";
  const e2e::PlayerResult plain =
      e2e::RunPlayer(kDemo, {"--until", "16000", "--seed", "7"}, script);
  // Tab goes down at 0 and is never released, so the whole run is sped up. The seed is the same in
  // each run, which leaves the speed as the difference.
  const e2e::PlayerResult fast =
      e2e::RunPlayer(kDemo, {"--until", "4000", "--seed", "7"}, "0 down Tab\n" + Quartered(script));
  ASSERT_TRUE(plain.state.IsObject()) << plain.stderrText;
  ASSERT_TRUE(fast.state.IsObject()) << fast.stderrText;
  // Without this, two runs that both failed to reach the field could still have equal dumps.
  EXPECT_NE(LeaderX(plain.state), -1);
  EXPECT_EQ(fast.state.Dump(2), plain.state.Dump(2));

  // The same switched on with a toggle key.
  const e2e::PlayerResult toggled =
      e2e::RunPlayer(kDemo, {"--until", "4000", "--seed", "7", "--key", "fast_forward_toggle=F11"},
                     "0 key F11\n" + Quartered(script));
  ASSERT_TRUE(toggled.state.IsObject()) << toggled.stderrText;
  EXPECT_EQ(toggled.state.Dump(2), plain.state.Dump(2));

  // Without it, a quarter of the time is not nearly as far.
  const e2e::PlayerResult slow =
      e2e::RunPlayer(kDemo, {"--until", "4000", "--seed", "7"}, Quartered(script));
  ASSERT_TRUE(slow.state.IsObject()) << slow.stderrText;
  // The control for the two comparisons above: if the dumps matched here too, their equality would
  // say nothing about fast-forward.
  EXPECT_NE(slow.state.Dump(2), plain.state.Dump(2));
}

TEST(Comforts, TheScreenshotKeyWritesWhatTheHeadlessScreenshotShows) {
  const std::string folder = e2e::MakeTempFolder("pictures");
  const std::string headlessShot = folder + "/headless.png";
  // RunPlayer hands this process's environment to the player, so the variable has to be set before
  // the run. It is unset afterwards to keep it from the later tests in this program.
  setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
  // The key and the script's own screenshot share the time 10500, so both should show the same
  // moment.
  const e2e::PlayerResult r =
      e2e::RunPlayer(kDemo, {"--until", "11000"},
                     kToField + "10500 key F12\n10500 screenshot " + headlessShot + "\n");
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  std::vector<std::string> written;
  // directory_iterator throws when the folder does not exist, so the test also fails here if the
  // player never made it.
  for (const auto& e : fs::directory_iterator(fs::path(folder) / "Kivora"))
    written.push_back(e.path().string());
  ASSERT_EQ(written.size(), 1u) << r.stderrText;
  // rfind with position 0 tests for a prefix; the rest of the name is left open.
  EXPECT_EQ(fs::path(written[0]).filename().string().rfind("demo-game_", 0), 0u) << written[0];
  std::vector<uint32_t> keyPixels, headlessPixels;
  int kw = 0, kh = 0, hw = 0, hh = 0;
  ASSERT_TRUE(e2e::DecodePng(written[0], keyPixels, &kw, &kh));
  ASSERT_TRUE(e2e::DecodePng(headlessShot, headlessPixels, &hw, &hh));
  EXPECT_EQ(kw, 640);
  EXPECT_EQ(kh, 480);
  // Comparing the vectors also requires the same number of pixels in both pictures.
  EXPECT_TRUE(keyPixels == headlessPixels);
  EXPECT_NE(r.stderrText.find("screenshot: " + written[0]), std::string::npos) << r.stderrText;
}

TEST(Comforts, ARemappedKeyWalksAndTheFreedKeyNoLonger) {
  const std::string walk = kToField + "10400 down Right\n11400 up Right\n";
  const std::string walkD = kToField + "10400 down D\n11400 up D\n";
  // Two runs set the marks, one walking with the arrow key and one standing still. With right
  // moved to D, the D script must end where the arrow run did, and the arrow script where the
  // party stood.
  const e2e::PlayerResult arrows = e2e::RunPlayer(kDemo, {"--until", "12000"}, walk);
  const e2e::PlayerResult stand = e2e::RunPlayer(kDemo, {"--until", "12000"}, kToField);
  const e2e::PlayerResult remapped =
      e2e::RunPlayer(kDemo, {"--until", "12000", "--key", "right=D"}, walkD);
  const e2e::PlayerResult freed =
      e2e::RunPlayer(kDemo, {"--until", "12000", "--key", "right=D"}, walk);
  // Once this holds, the comparisons below rule out -1 for the other three runs as well.
  ASSERT_NE(LeaderX(stand.state), -1) << stand.stderrText;
  EXPECT_GT(LeaderX(arrows.state), LeaderX(stand.state));
  EXPECT_EQ(LeaderX(remapped.state), LeaderX(arrows.state)) << remapped.stderrText;
  EXPECT_EQ(LeaderX(freed.state), LeaderX(stand.state)) << "Right is bound to nothing now";
}

TEST(Comforts, BadSettingsOnTheCommandLineAreUsageErrors) {
  // There is no script and no end time here: RunPlayer returns only because the player exits by
  // itself on the bad setting.
  const e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--key", "up=Nowhere"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.stderrText.find("no key named \"Nowhere\""), std::string::npos) << r.stderrText;
}

}  // namespace
