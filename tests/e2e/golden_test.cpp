// Whole-state regressions: each case under golden/cases is a seeded input
// script for the demo game (or the demo started elsewhere); its state dump at
// the end, with a checksum of the last picture where the case asks for one,
// must equal golden/expected/NAME.json. scripts/record-golden.sh writes the
// expected files anew on purpose and shows what changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/PngPixels.h"

namespace {
namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KIVORA_SOURCE_DIR) / "tests/e2e/golden";
const std::string kDemoGame = std::string(KIVORA_BINARY_DIR) + "/demo-game";

struct Case {
  std::string name;
  std::string start;  // "MAP X Y", empty for the demo's own start
  std::string seed = "1";
  std::string until = "10000";
  bool screenshot = false;
  std::string input;
};

// Test names and failure reports show the case by its file's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Case ReadCase(const fs::path& path) {
  Case c;
  c.name = path.stem().string();
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    std::string rest;
    std::getline(words, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    if (first == "start") {
      c.start = rest;
    } else if (first == "seed") {
      c.seed = rest;
    } else if (first == "until") {
      c.until = rest;
    } else if (first == "screenshot") {
      c.screenshot = rest == "yes";
    } else {
      c.input += line + "\n";  // "MS ACTION ARGS"
    }
  }
  return c;
}

std::vector<Case> AllCases() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kGolden / "cases")) {
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Case> cases;
  for (const fs::path& f : files) cases.push_back(ReadCase(f));
  return cases;
}

// The demo compiled with another start position, once per position.
std::string DemoStartingAt(const std::string& start) {
  static std::map<std::string, std::string> built;
  auto found = built.find(start);
  if (found != built.end()) return found->second;
  const std::string work = e2e::MakeTempFolder("golden-demo");
  const fs::path source = fs::path(work) / "source";
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
  std::istringstream in(ReadText(source / "game.txt"));
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line))
    out << (line.rfind("start ", 0) == 0 ? "start " + start : line) << "\n";
  std::ofstream(source / "game.txt", std::ios::binary) << out.str();
  const std::string game = work + "/game";
  EXPECT_EQ(e2e::RunProgram({KIVORA_PACK, source.string(), game}), 0)
      << "packing the demo at " << start;
  built[start] = game;
  return game;
}

class Golden : public testing::TestWithParam<Case> {};

TEST_P(Golden, StateDumpMatches) {
  const Case& c = GetParam();
  const std::string game = c.start.empty() ? kDemoGame : DemoStartingAt(c.start);
  const std::string shot = e2e::MakeTempFolder("golden-shot") + "/last.png";
  std::vector<std::string> args = {"--seed", c.seed, "--until", c.until};
  if (c.screenshot) args.insert(args.end(), {"--screenshot", shot});
  e2e::PlayerResult r = e2e::RunPlayer(game, args, c.input);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  platform::Json state = r.state;
  if (c.screenshot) state.Set("screenshot_pixels", platform::Json(e2e::PixelChecksum(shot)));
  const std::string got = state.Dump(2) + "\n";
  const fs::path expected = kGolden / "expected" / (c.name + ".json");
  // Only KIVORA_RECORD_GOLDEN=1 records: an empty value or "0" compares.
  const char* record = std::getenv("KIVORA_RECORD_GOLDEN");
  if (record != nullptr && std::string_view(record) == "1") {
    std::ofstream(expected, std::ios::binary) << got;
    GTEST_SKIP() << "recorded " << expected;
  }
  ASSERT_TRUE(fs::exists(expected)) << "no expected dump; run scripts/record-golden.sh";
  EXPECT_EQ(got, ReadText(expected))
      << "the state of " << c.name << " changed; if on purpose, run scripts/record-golden.sh";
}

INSTANTIATE_TEST_SUITE_P(Demo, Golden, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (char ch : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
