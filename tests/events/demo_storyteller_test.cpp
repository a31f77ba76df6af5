// The demo's storyteller in the built player: a headless run walks into the
// harbour town, talks to her and confirms her pictures; the movie plays on
// black with its chime in the audio capture, and the town is left in its own
// colours after the dusk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/e2e/PlayerRun.h"

namespace {

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";

int64_t Int(const platform::Json& j, const char* key) {
  const platform::Json* v = j.Find(key);
  return v && v->AsInt() ? *v->AsInt() : -999;
}

double CaptureRms(const std::string& path, uint32_t fromMs, uint32_t toMs) {
  const auto bytes = platform::ReadWholeFile(path);
  if (!bytes || bytes->size() < 44) return -1;
  const size_t frames = (bytes->size() - 44) / 4;
  const size_t a = std::min<size_t>(frames, size_t(fromMs) * 441 / 10);
  const size_t b = std::min<size_t>(frames, size_t(toMs) * 441 / 10);
  double sum = 0;
  for (size_t i = a; i < b; ++i) {
    const uint8_t* p = bytes->data() + 44 + 4 * i;
    const double s = static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0;
    sum += s * s;
  }
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

TEST(DemoStoryteller, PicturesOnBlackTheMovieAndDusk) {
  const std::string folder = e2e::MakeTempFolder("storyteller");
  const std::string capture = folder + "/sound.wav";
  const std::string during = folder + "/during.json";
  // The title, the new game, out of the village and along the road into the
  // harbour town (as the shop's run goes); one step left to the storyteller.
  const std::string script =
      "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n11000 down Down\n12400 up "
      "Down\n14000 down Right\n"
      "16350 up Right\n17500 down Up\n17600 up Up\n19500 down Left\n19600 up Left\n"
      "21000 key Enter\n"                   // she speaks
      "22500 key Enter\n24500 key Enter\n"  // the island, then the harbour
      "26000 key Enter\n"                   // the mosaic, the town, the movie
      "28500 dump " +
      during +
      "\n"
      "33500 key Enter\n";  // her last words at dusk
  e2e::PlayerResult r = e2e::RunPlayer(
      kDemo, {"--until", "36000", "--seed", "3", "--audio-capture", capture}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;

  const auto duringText = platform::ReadWholeFile(during);
  ASSERT_TRUE(duringText);
  bool parsed = false;
  const platform::Json mid =
      platform::Json::Parse(std::string(duringText->begin(), duringText->end()), &parsed);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(Int(mid, "screen_state"), 4) << "the movie plays on black";

  const platform::Json& s = r.state;
  EXPECT_EQ(Int(s, "map"), 2);
  EXPECT_EQ(Int(s, "screen_state"), 0);
  std::vector<std::string> messages;
  if (const platform::Json* a = s.Find("messages"); a && a->AsArray())
    for (const platform::Json& e : *a->AsArray())
      if (e.AsString()) messages.push_back(*e.AsString());
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2], "むかしばなしを してあげようかね。");
  EXPECT_EQ(messages.back(), "…… おや、もう ゆうぐれだね。");
  // The chime of the movie, heard between the picture's confirm and its end.
  EXPECT_GT(CaptureRms(capture, 27000, 29000), 0.02);
}

}  // namespace
