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

// A checksum of the picture's decoded pixels (FNV-1a over RGB), as the golden
// cases take it.
std::string PixelChecksum(const std::string& png) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!e2e::DecodePng(png, pixels, &width, &height)) return "unreadable";
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels) {
    for (int shift : {16, 8, 0}) h = (h ^ ((p >> shift) & 0xFF)) * 1099511628211ull;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%dx%d:%016llx", width, height,
                static_cast<unsigned long long>(h));
  return text;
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
    state.Set("screenshot_pixels", platform::Json(PixelChecksum(folder + "/" + name + ".png")));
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

}  // namespace
