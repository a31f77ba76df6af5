// The avivideo device on real movies made here with the ffmpeg command: the
// codecs such games used play to their end on the virtual clock, in step
// with it, their pictures reach the video window and their sound the audio
// capture; damaged and absurd files are refused or end cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Media.h"
#include "platform/Messages.h"
#include "platform/window/InputSink.h"
#include "tools/pack/MovieRecipe.h"

namespace {

using platform::MciSendString;

// The output is thrown away; only the exit status counts, and it is not 0 when the shell cannot
// find the command.
bool HaveFfmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

// A movie of one flat colour (0x3060C0) with a 440 Hz tone.
struct MovieSpec {
  // Also the file name inside the test's folder; its .avi ending makes ffmpeg write an AVI file.
  const char* name;
  const char* video;  // ffmpeg video codec options
  const char* audio;  // ffmpeg audio codec options, "" for none
  int width, height, rate;
  double seconds;
};

// Makes the movie with the ffmpeg command and returns its path, or an empty string if the command
// fails, for example because a codec is not built in. Callers check for the empty string before
// they open the file.
std::string MakeMovie(const std::string& folder, const MovieSpec& m) {
  std::string path = folder + "/" + m.name;
  // audio starts empty and stays so for a silent movie, so the command then has no second input.
  char video[256], audio[256] = "";
  std::snprintf(video, sizeof video, "-f lavfi -i color=c=0x3060C0:s=%dx%d:r=%d:d=%g", m.width,
                m.height, m.rate, m.seconds);
  if (*m.audio)
    std::snprintf(audio, sizeof audio, "-f lavfi -i sine=frequency=440:sample_rate=22050:d=%g",
                  m.seconds);
  // The order matters to ffmpeg: inputs first, then the codec options, which apply to the output
  // file named after them. With the picture as first input, the video is the first stream in the
  // file.
  const std::string command = std::string("ffmpeg -v error -y ") + video + " " + audio + " " +
                              m.video + " " + m.audio + " \"" + path + "\"";
  if (std::system(command.c_str()) != 0) return {};
  return path;
}

// The video window is the newest child of the parent, or null when the parent has none, as after
// closing the movie.
platform::Window* VideoWindowOf(platform::Window& parent) {
  return parent.Children().empty() ? nullptr : parent.Children().back();
}

// The alias is always MOVIE, so a test has to close one movie before it opens the next. The path
// is in quotes because it may contain spaces.
std::string OpenCommand(const std::string& path, const platform::Window& parent) {
  return "open \"" + path + "\" type avivideo alias MOVIE style child parent " +
         platform::MciWindowHandle(&parent);
}

// Tests that need ffmpeg use this fixture: a skip in SetUp keeps the test body from running.
// VideoOwn makes its movies with the game compiler and so does without it.
class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
    folder_ = audiotest::MakeTempFolder("video");
  }
  std::string folder_;
};

TEST_F(Video, CodecsPlayToTheirEndInStepWithTheClock) {
  const MovieSpec specs[] = {
      {"cinepak.avi", "-c:v cinepak", "-c:a pcm_s16le -ac 1", 320, 240, 15, 1.0},
      {"video1.avi", "-c:v msvideo1", "-c:a pcm_u8 -ar 11025", 160, 120, 10, 1.0},
      {"pal8.avi", "-c:v rawvideo -pix_fmt pal8", "-c:a adpcm_ms -ac 2", 160, 120, 15, 1.0},
      {"bgr24.avi", "-c:v rawvideo -pix_fmt bgr24", "-c:a adpcm_ima_wav", 96, 64, 12, 1.0},
  };
  for (const MovieSpec& m : specs) {
    SCOPED_TRACE(m.name);
    const std::string path = MakeMovie(folder_, m);
    ASSERT_FALSE(path.empty());
    const std::string capture = folder_ + "/" + m.name + ".wav";
    {
      // The run and the window live in this scope so that the run is over, and the capture
      // complete, before the file is read below. The window is declared second and is destroyed
      // first.
      audiotest::HeadlessRun run(capture);
      audiotest::NotifyWindow window;
      ASSERT_EQ(MciSendString(OpenCommand(path, window), nullptr, nullptr), 0u);
      std::string where;
      ASSERT_EQ(MciSendString("where MOVIE source", &where, nullptr), 0u);
      EXPECT_EQ(where, "0 0 " + std::to_string(m.width) + " " + std::to_string(m.height));
      // The target size differs from each movie's own size, so the picture has to be scaled. The
      // pixel checked below is the middle of the 200 by 150 window.
      ASSERT_EQ(MciSendString("put MOVIE destination at 0 0 200 150", nullptr, nullptr), 0u);
      ASSERT_EQ(MciSendString("play MOVIE notify", nullptr, &window), 0u);
      run.Advance(500);
      EXPECT_TRUE(window.Pump().empty()) << "still playing at half time";
      platform::Window* video = VideoWindowOf(window);
      ASSERT_NE(video, nullptr);
      EXPECT_EQ(video->WindowRect(), platform::Rect::FromSize(0, 0, 200, 150));
      const platform::CanvasPixel p = video->GetCanvas().At(100, 75);
      // The pixel holds red, green and blue from bit 16 down. These codecs and pixel formats do
      // not all keep the colour exactly, hence the tolerance of 24 a channel.
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x30, 24);
      EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x60, 24);
      EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 24);
      EXPECT_EQ(p >> 24, 0xFFu) << "a true-colour pixel";
      // The virtual clock now stands at 1200 ms, 200 ms after the end of the one-second movie.
      run.Advance(700);
      const auto& seen = window.Pump();
      ASSERT_EQ(seen.size(), 1u) << "ended by 1.2 s";
      EXPECT_EQ(seen[0].code, platform::MCI_NOTIFY_SUCCESSFUL);
      std::string mode;
      MciSendString("status MOVIE mode", &mode, nullptr);
      EXPECT_EQ(mode, "stopped");
      EXPECT_EQ(MciSendString("close MOVIE", nullptr, nullptr), 0u);
      EXPECT_TRUE(window.Children().empty()) << "closing takes the video window away";
    }
    // At 44100 frames a second, more than one second must have been captured. The tone is measured
    // from 0.1 s on, away from its start; the silence from frame 48510, so 1.1 s, which leaves the
    // sound 0.1 s to stop.
    const auto frames = audiotest::ReadCapture(capture);
    ASSERT_GT(frames.size(), 44100u);
    EXPECT_GT(audiotest::Rms(frames, 0, 4410, 39690), 0.05) << "the tone is heard";
    EXPECT_LT(audiotest::Rms(frames, 0, 44100 + 4410), 0.001) << "and stops with the movie";
  }
}

// Movies of the game compiler: Microsoft RLE and uncompressed 8-bit frames
// with PCM sound, drawn through their palette.
TEST(VideoOwn, CompiledMoviesPlayWithTheirColoursAndSound) {
  const std::string folder = audiotest::MakeTempFolder("ownvideo");
  for (const char* codec : {"rle", "raw"}) {
    SCOPED_TRACE(codec);
    // The bar's left edge moves from 0 to 80 over frames 0 to 9, so in frame 5 it is at 80 * 5 / 9
    // = 44.
    const std::string text = std::string("rate 10\nframes 10\ncodec ") + codec +
                             "\nsound \"s.wav\"\nsize 90 60\nfill red\nrect 0..80 0 10 60 blue\n";
    pack::SourceFile source = pack::SourceFile::FromText(text, "m.txt");
    // The two callbacks stand in for the palette and sound files: they ignore the name they are
    // asked for, so s.wav need not exist. The sound has 11025 samples at 11025 Hz, one second, as
    // long as ten frames at rate 10.
    const pack::CompiledMovie m = pack::CompileMovieRecipe(
        source, "m.avi",
        [](const std::string&, const std::string&) { return pack::DefaultPalette(); },
        [](const std::string&, const std::string& where) {
          std::vector<uint8_t> wave = audiotest::SineWave(11025, 1, 11025, 440, 0.5);
          pack::AviSound s = pack::SoundFromWave(wave, where);
          return s;
        });
    const std::string path = folder + "/" + codec + ".avi";
    audiotest::WriteFile(path, m.bytes);
    const std::string capture = path + ".wav";
    {
      audiotest::HeadlessRun run(capture);
      audiotest::NotifyWindow window;
      ASSERT_EQ(MciSendString(OpenCommand(path, window), nullptr, nullptr), 0u);
      ASSERT_EQ(MciSendString("play MOVIE notify", nullptr, &window), 0u);
      // 550 ms is the middle of frame 5, which is shown from 500 to 600 ms, so the check does not
      // hang on an exact frame change.
      run.Advance(550);  // frame 5: the blue bar at x 44..53
      const platform::Canvas& c = VideoWindowOf(window)->GetCanvas();
      // Colours are compared exactly, because both codecs store palette indexes without loss. x 48
      // is in the bar; 20 and 70 are on either side of it.
      EXPECT_EQ(c.At(48, 30), platform::RgbPixel({0, 0, 255}));
      EXPECT_EQ(c.At(20, 30), platform::RgbPixel({255, 0, 0}));
      EXPECT_EQ(c.At(70, 30), platform::RgbPixel({255, 0, 0}));
      run.Advance(600);
      EXPECT_EQ(window.Pump().size(), 1u);
      MciSendString("close MOVIE", nullptr, nullptr);
    }
    const auto frames = audiotest::ReadCapture(capture);
    EXPECT_GT(audiotest::Rms(frames, 0, 4410, 39690), 0.1);
  }
}

TEST_F(Video, SilentMovieEndsWithItsLastPicture) {
  const std::string path = MakeMovie(folder_, {"silent.avi", "-c:v msvideo1", "", 64, 48, 5, 2.0});
  ASSERT_FALSE(path.empty());
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  ASSERT_EQ(MciSendString(OpenCommand(path, window), nullptr, nullptr), 0u);
  ASSERT_EQ(MciSendString("play MOVIE notify", nullptr, &window), 0u);
  // Ten pictures at 5 a second: the last one comes at 1800 ms and stays until 2000. At 1900 the
  // movie must still be playing, at 2100 it must have ended, with no sound to tell it when.
  run.Advance(1900);
  EXPECT_TRUE(window.Pump().empty());
  run.Advance(200);
  EXPECT_EQ(window.Pump().size(), 1u);
  MciSendString("close all", nullptr, nullptr);
}

TEST_F(Video, BreakKeyStopsThePlayAsAborted) {
  const std::string path = MakeMovie(folder_, {"long.avi", "-c:v msvideo1", "", 64, 48, 10, 5.0});
  ASSERT_FALSE(path.empty());
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  ASSERT_EQ(MciSendString(OpenCommand(path, window), nullptr, nullptr), 0u);
  // 27 is the code of VK_ESCAPE, the key pressed below. The movie lasts 5 s, so a notification
  // after about 320 ms can only come from the key.
  ASSERT_EQ(MciSendString("break MOVIE on 27", nullptr, nullptr), 0u);
  ASSERT_EQ(MciSendString("play MOVIE notify", nullptr, &window), 0u);
  run.Advance(300);
  // The clock moves on between key down and key up, so the player has time to see the key held.
  platform::detail::InputKey(platform::VK_ESCAPE, true);
  run.Advance(20);
  platform::detail::InputKey(platform::VK_ESCAPE, false);
  const auto& seen = window.Pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, platform::MCI_NOTIFY_ABORTED);
  MciSendString("close all", nullptr, nullptr);
}

// Overwrites four bytes in place, lowest byte first as AVI stores them. The vector must already
// reach at + 3, as nothing is added to it.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Gives the offset of the first match, or SIZE_MAX if there is none. It points at the tag itself;
// the chunk's data starts 8 bytes later, after tag and size, hence the "+ 8" in the offsets below.
// The first strh and strf belong to the video stream.
size_t FindTag(const std::vector<uint8_t>& b, const char* tag) {
  for (size_t i = 0; i + 4 <= b.size(); ++i)
    if (std::memcmp(b.data() + i, tag, 4) == 0) return i;
  return SIZE_MAX;
}

TEST_F(Video, DamagedAndAbsurdFilesAreRefusedOrEndCleanly) {
  const std::string good = MakeMovie(
      folder_, {"good.avi", "-c:v rawvideo -pix_fmt pal8", "-c:a pcm_u8", 32, 24, 10, 1.0});
  ASSERT_FALSE(good.empty());
  const platform::Bytes bytes = *platform::ReadWholeFile(good);
  const size_t avih = FindTag(bytes, "avih"), strh = FindTag(bytes, "strh"),
               strf = FindTag(bytes, "strf");
  ASSERT_NE(avih, SIZE_MAX);
  ASSERT_NE(strh, SIZE_MAX);
  ASSERT_NE(strf, SIZE_MAX);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool opens;
  };
  std::vector<Case> cases;
  cases.push_back({"garbage.avi", std::vector<uint8_t>(4000, 0x5A), false});
  // A line of text in the form of an ffmpeg list of files. It must be refused as not being a
  // movie, and the file it names must not be opened in its place.
  cases.push_back(
      {"list.avi",
       {'f', 'i', 'l', 'e', ' ', '/', 'e', 't', 'c', '/', 'p', 'a', 's', 's', 'w', 'd', '\n'},
       false});
  cases.push_back(
      {"header-only.avi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64), false});
  // Two thirds of the file keep the headers and the first pictures but lose the index at the end,
  // so the movie opens and has to end early.
  cases.push_back(
      {"cut.avi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3), true});
  {
    auto b = bytes;  // 70000 pixels wide
    // The width is stored twice, in the main header and in the stream's format, and both are
    // changed so that they agree.
    PutLe32(b, avih + 8 + 32, 70000);
    PutLe32(b, strf + 8 + 4, 70000);
    cases.push_back({"wide.avi", b, false});
  }
  {
    auto b = bytes;  // 100000 pictures a second
    // The rate is the second value divided by the first, here 100000 / 1. The main header holds
    // the same as microseconds a picture, so 10.
    PutLe32(b, strh + 8 + 20, 1);
    PutLe32(b, strh + 8 + 24, 100000);
    PutLe32(b, avih + 8, 10);
    cases.push_back({"fast.avi", b, false});
  }
  {
    auto b = bytes;  // two thousand million pictures
    // 0x7FFFFFF0 is 2147483632 pictures, which at 10 a second would play for more than six years.
    // Both counts are changed so that they agree.
    PutLe32(b, avih + 8 + 16, 0x7FFFFFF0);
    PutLe32(b, strh + 8 + 32, 0x7FFFFFF0);
    cases.push_back({"long.avi", b, false});
  }
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ + "/" + c.name;
    audiotest::WriteFile(path, c.bytes);
    const uint32_t e = MciSendString(OpenCommand(path, window), nullptr, nullptr);
    if (!c.opens) {
      EXPECT_NE(e, 0u);
      continue;
    }
    ASSERT_EQ(e, 0u);
    ASSERT_EQ(MciSendString("play MOVIE notify", nullptr, &window), 0u);
    run.Advance(2000);
    EXPECT_EQ(window.Pump().size(), 1u) << "a cut movie still ends";
    // The window collects its notifications, so they are cleared to let the next movie be counted
    // from zero.
    window.seen.clear();
    MciSendString("close MOVIE", nullptr, nullptr);
  }
  EXPECT_EQ(MciSendString("open \"" + folder_ + "/missing.avi\" type avivideo alias MOVIE", nullptr,
                          nullptr),
            platform::MCIERR_FILE_NOT_FOUND);
  EXPECT_NE(MciSendString("open \"" + good + "\" type avivideo alias MOVIE parent 12345", nullptr,
                          nullptr),
            0u)
      << "a parent that is no window";
}

// Damaged copies of real movies: bytes changed all over the file, or the
// file cut anywhere. Each is refused or plays and ends; none crashes or hangs.
TEST_F(Video, DamagedCopiesAreRefusedOrEnd) {
  std::vector<platform::Bytes> originals;
  for (const MovieSpec& m :
       {MovieSpec{"d1.avi", "-c:v cinepak", "-c:a adpcm_ms", 64, 48, 10, 1.0},
        MovieSpec{"d2.avi", "-c:v msvideo1", "-c:a adpcm_ima_wav", 64, 48, 10, 1.0},
        MovieSpec{"d3.avi", "-c:v rawvideo -pix_fmt pal8", "-c:a pcm_u8", 64, 48, 10, 1.0}}) {
    const std::string path = MakeMovie(folder_, m);
    ASSERT_FALSE(path.empty());
    originals.push_back(*platform::ReadWholeFile(path));
  }
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  // The seed is fixed, so each run makes the same damage and a failing round can be repeated. The
  // low bits of such a generator repeat quickly, so next() drops the lowest eight.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int opened = 0, refused = 0;
  for (int round = 0; round < 60; ++round) {
    platform::Bytes b = originals[static_cast<size_t>(round) % originals.size()];
    if (round % 3 == 2) {
      // The new length is from 0 to one less than the old one, so the file always gets shorter and
      // may be empty.
      b.resize(next() % b.size());
    } else {
      const int changes = 1 + static_cast<int>(next() % 40);
      for (int i = 0; i < changes; ++i) b[next() % b.size()] = static_cast<uint8_t>(next());
    }
    const std::string path = folder_ + "/damaged.avi";
    audiotest::WriteFile(path, b);
    // A refused file leaves nothing open, so the round ends here without a close.
    if (MciSendString(OpenCommand(path, window), nullptr, nullptr) != 0) {
      ++refused;
      continue;
    }
    ++opened;
    ASSERT_EQ(MciSendString("play MOVIE notify", nullptr, &window), 0u);
    // Goes on in steps of 100 ms until the notification comes, at most 40 times, so a movie that
    // never ends fails the check below and does not hang the test.
    for (int t = 0; t < 40 && window.Pump().empty(); ++t) run.Advance(100);
    EXPECT_EQ(window.seen.size(), 1u) << "round " << round << ": ends within 4 s";
    window.seen.clear();
    // Frees the alias for the next round, which also writes its file under the same name.
    MciSendString("close MOVIE", nullptr, nullptr);
  }
  // Both outcomes must occur: if all copies were refused, playing damaged data would not be tested
  // at all.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
