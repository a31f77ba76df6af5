// The recorded playthrough of the demo game: one seeded headless run of
// playthrough.input from the title to the game's end, whose state dump at
// every named checkpoint (and at the end, as "ending"), with a checksum of
// the screenshot taken there, must equal expected/NAME.json. scripts/record-playthrough.sh writes
// the expected files anew on purpose and shows what changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/PngPixels.h"

namespace {
namespace fs = std::filesystem;

const fs::path kHere = fs::path(KIVORA_SOURCE_DIR) / "tests/e2e/playthrough";
const std::string kDemoGame = std::string(KIVORA_BINARY_DIR) + "/demo-game";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Playthrough, EveryCheckpointMatchesItsRecordedState) {
  const std::string folder = e2e::MakeTempFolder("playthrough");
  std::string seed = "1", until = "10000", input;
  std::vector<std::string> checkpoints;
  std::istringstream in(ReadText(kHere / "playthrough.input"));
  const std::regex dump(R"(^\d+ dump CP/(\S+)\.json$)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.rfind("seed ", 0) == 0) {
      seed = line.substr(5);
    } else if (line.rfind("until ", 0) == 0) {
      until = line.substr(6);
    } else {
      if (std::regex_match(line, m, dump)) checkpoints.push_back(m[1]);
      input += std::regex_replace(line, std::regex(" CP/"), " " + folder + "/") + "\n";
    }
  }
  ASSERT_FALSE(checkpoints.empty());
  e2e::PlayerResult r = e2e::RunPlayer(
      kDemoGame, {"--seed", seed, "--until", until, "--screenshot", folder + "/ending.png"}, input);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  // The game ended itself (the game-end command), before the script's time ran out.
  ASSERT_TRUE(r.state.Find("time_ms") && r.state.Find("time_ms")->AsInt());
  EXPECT_LT(*r.state.Find("time_ms")->AsInt(), std::stoll(until)) << "the ending was not reached";
  std::ofstream(folder + "/ending.json", std::ios::binary) << r.state.Dump(2);
  checkpoints.push_back("ending");

  const bool record = std::getenv("KIVORA_RECORD_PLAYTHROUGH") != nullptr;
  for (const std::string& name : checkpoints) {
    bool parsed = false;
    platform::Json state = platform::Json::Parse(ReadText(folder + "/" + name + ".json"), &parsed);
    ASSERT_TRUE(parsed) << "no dump at the checkpoint " << name << "\n" << r.stderrText;
    state.Set("screenshot_pixels",
              platform::Json(e2e::PixelChecksum(folder + "/" + name + ".png")));
    const std::string got = state.Dump(2) + "\n";
    const fs::path expected = kHere / "expected" / (name + ".json");
    if (record) {
      std::ofstream(expected, std::ios::binary) << got;
      continue;
    }
    ASSERT_TRUE(fs::exists(expected)) << "no expected dump; run scripts/record-playthrough.sh";
    EXPECT_EQ(got, ReadText(expected))
        << "the state at the checkpoint " << name
        << " changed; if on purpose, run scripts/record-playthrough.sh";
  }
  if (record) GTEST_SKIP() << "recorded " << checkpoints.size() << " checkpoints";
}

// A party that fell on the southern island wakes in the village, its ship
// and balloon left behind: the harbour's sailor ferries it back to the beach
// once it has sailed (flag 8), and the rope on the cliff takes it up to the
// snowfield once the balloon has flown (flag 9).
TEST(Playthrough, AfterADefeatTheSailorAndTheRopeLeadBackToTheSnowfield) {
  const std::string work = e2e::MakeTempFolder("playthrough-return");
  const fs::path source = fs::path(work) / "source";
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
  std::string game = ReadText(source / "game.txt");
  game = std::regex_replace(game, std::regex("\nstart [0-9 ]+\n"), "\nstart 2 20 15\n");
  std::ofstream(source / "game.txt", std::ios::binary) << game;
  std::ofstream(source / "events/e00000.txt", std::ios::binary)
      << "page 0\n  commands\n    flag 8 on\n    flag 9 on\n";
  const std::string folder = work + "/game";
  ASSERT_EQ(e2e::RunProgram({KIVORA_PACK, source.string(), folder}), 0) << "packing the demo";

  const std::string atBeach = work + "/beach.json";
  // The sailor at the town's east wall: "たのむ". Then round the balloon on
  // the beach to the cliff: "のぼる".
  const std::string script =
      "8000 key Enter\n9500 key Enter\n11000 down Right\n11040 up Right\n11500 key Enter\n"
      "12500 key Enter\n16000 dump " +
      atBeach +
      "\n16000 down Down\n16040 up Down\n16500 down Right\n17050 up Right\n17600 down Up\n"
      "17850 up Up\n18400 down Right\n18440 up Right\n18900 key Enter\n19900 key Enter\n";
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--seed", "2", "--until", "23000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  bool parsed = false;
  const platform::Json beach = platform::Json::Parse(ReadText(atBeach), &parsed);
  ASSERT_TRUE(parsed);
  auto at = [](const platform::Json& s) {
    const platform::Json* leader = s.Find("leader");
    if (!leader || !s.Find("map")) return std::string("none");
    return std::to_string(*s.Find("map")->AsInt()) + ":" +
           std::to_string(*leader->Find("x")->AsInt()) + "," +
           std::to_string(*leader->Find("y")->AsInt());
  };
  EXPECT_EQ(at(beach), "3:41,48") << "the sailor's ferry lands on the island's beach";
  EXPECT_EQ(at(r.state), "3:49,47") << "the rope leads up to the snowfield";
}

}  // namespace
