// The movie command around real movies made here with the ffmpeg command:
// the movie plays to its end in its window and is heard, a confirm or the
// Escape key ends it early and the command goes on, a click does nothing,
// movies on black bring the palette back, and a movie the decoder rejects
// leaves a wait that a confirm ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PictureHostFixture.h"
#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/Media.h"
#include "platform/window/InputSink.h"

namespace eventstest {
namespace {

using game::ScreenState;
using platform::Rect;

bool HaveFfmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

std::string CapturePath() {
  // Built once per process, so the recorder set up for the suite and the reader in CaptureRms name
  // the same file; the process id keeps parallel runs apart.
  static const std::string path =
      platform::TempFolder() + "/kivora-movie-capture-" + std::to_string(::getpid()) + ".wav";
  return path;
}

// RMS of the left channel of the capture between two clock times.
double CaptureRms(uint32_t fromMs, uint32_t toMs) {
  const auto bytes = platform::ReadWholeFile(CapturePath());
  // Anything shorter than the 44 header bytes skipped below counts as no capture. The result -1
  // lies below every real RMS, so a lower-bound check fails on it.
  if (!bytes || bytes->size() < 44) return -1;
  const size_t frames = (bytes->size() - 44) / 4;
  // 441 / 10 is 44.1 frames per millisecond, so 100 ms maps to frame 4410. Widening to size_t
  // first keeps the product from wrapping at 32 bits, and both ends are clamped to what was
  // recorded.
  const size_t a = std::min<size_t>(frames, size_t(fromMs) * 441 / 10),
               b = std::min<size_t>(frames, size_t(toMs) * 441 / 10);
  double sum = 0;
  for (size_t i = a; i < b; ++i) {
    const auto* p = bytes->data() + 44 + 4 * i;
    // Samples are little-endian; the int16_t cast restores the sign, so bytes 00 C0 become -16384
    // and scale to -0.5.
    const double s = static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0;
    sum += s * s;
  }
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

// Each test arms a timer with At and then calls PlayMovie, which blocks; the callback runs from
// inside that wait and inspects the movie or ends it.
class Movie : public PictureHostTest {
 protected:
  static void SetUpTestSuite() { Start(CapturePath()); }

  void SetUp() override {
    // Skipping returns before the base SetUp, yet gtest still calls TearDown, which therefore has
    // to cope with music_ being null and nothing having been made.
    if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
    PictureHostTest::SetUp();
    music_ = std::make_unique<audio::Music>(world_.folder, game_.get(), nullptr, nullptr);
    MakeHost(graphics::PlatformScreenDevice(), music_.get());
    state_.screenState = ScreenState::FieldShown;
  }
  void TearDown() override {
    // The host was given music_ as a bare pointer, so the base teardown runs before the object
    // goes.
    PictureHostTest::TearDown();
    music_.reset();
  }

  // Writes a flat-colour movie with a 500 Hz tone of equal length into the world's folder and
  // returns the bare name, the form PlayMovie is given.
  std::string MakeMovie(const std::string& name, const char* codec, double seconds, int w = 320,
                        int h = 240) {
    char cmd[1024];
    std::snprintf(
        cmd, sizeof cmd,
        "ffmpeg -v error -y -f lavfi -i color=c=0xC08020:s=%dx%d:r=15:d=%g "
        "-f lavfi -i sine=frequency=500:sample_rate=22050:d=%g -c:v %s -c:a pcm_s16le \"%s/%s\"",
        w, h, seconds, seconds, codec, world_.folder.c_str(), name.c_str());
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_EQ(std::system(cmd), 0);
    return name;
  }

  // Runs fn at the given time of the wait (a timer of the game window).
  void At(uint32_t ms, std::function<void()> fn) {
    // There is one callback slot and one timer id, so a second At replaces the first; only one
    // action can be pending.
    game_->onTimer = std::move(fn);
    game_->SetTimer(7, ms);
  }

  std::unique_ptr<audio::Music> music_;
};

TEST_F(Movie, PlaysToItsEndInItsPlaceAndIsHeard) {
  for (const char* codec : {"cinepak", "msvideo1"}) {
    SCOPED_TRACE(codec);
    const std::string name = MakeMovie(std::string(codec) + ".avi", codec, 1.0);
    // Guards against a timer that never fires, which would otherwise skip the checks in the
    // callback unnoticed.
    bool checked = false;
    At(400, [&] {
      checked = true;
      ASSERT_TRUE(host_->movie);
      EXPECT_NE(host_->movie->Device(), 0u);
      // Centred in 640 by 480: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
      EXPECT_EQ(host_->movie->WindowRect(), Rect::FromSize(160, 120, 320, 240));
      ASSERT_EQ(host_->movie->Children().size(), 1u) << "the device's video window";
      const platform::CanvasPixel p = host_->movie->Children()[0]->GetCanvas().At(160, 120);
      // Both codecs are lossy, so red may stray from the source's 0xC0 (192) to anywhere from 168
      // to 216.
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC0, 24);
      EXPECT_EQ(host_->sounds, nullptr) << "the sound system is released";
    });
    const int created = host_->soundSystemsCreated;
    const uint32_t start = platform::Ticks();
    events::PlayMovie(state_, data_, *host_, name, 4 << 4);
    const uint32_t took = platform::Ticks() - start;
    EXPECT_TRUE(checked);
    EXPECT_GE(took, 1000u);
    EXPECT_LT(took, 1200u);
    EXPECT_EQ(host_->movie, nullptr);
    EXPECT_EQ(platform::MciGetDeviceID(graphics::kMovieAlias), 0u);
    EXPECT_EQ(host_->soundSystemsCreated, created + 1);
    EXPECT_NE(host_->sounds, nullptr);
    EXPECT_EQ(state_.screenState, ScreenState::FieldShown);
    // The first and last 100 ms are left out, so silence around the start and end does not dilute
    // the level.
    EXPECT_GT(CaptureRms(start + 100, start + 900), 0.05) << "the movie's sound reached the mixer";
  }
}

TEST_F(Movie, AConfirmEndsItEarly) {
  const std::string name = MakeMovie("long.avi", "msvideo1", 5.0, 160, 120);
  At(300, [this] { toolkit_->ConfirmFlag = true; });
  const uint32_t start = platform::Ticks();
  events::PlayMovie(state_, data_, *host_, name, 0);
  // The confirm comes at 300 ms, which leaves the wait under 100 ms to notice it in a five-second
  // movie.
  EXPECT_LT(platform::Ticks() - start, 400u);
  EXPECT_EQ(host_->movie, nullptr);
  EXPECT_EQ(platform::MciGetDeviceID(graphics::kMovieAlias), 0u) << "the device is closed";
  EXPECT_FALSE(toolkit_->ConfirmFlag) << "the confirm is spent on the movie";
}

TEST_F(Movie, EscapeEndsItThroughTheNotification) {
  const std::string name = MakeMovie("long.avi", "msvideo1", 5.0, 160, 120);
  At(300, [] { platform::detail::InputKey(platform::VK_ESCAPE, true); });
  const uint32_t start = platform::Ticks();
  events::PlayMovie(state_, data_, *host_, name, 0);
  // Releases the key so that it does not stay held for the tests that follow.
  platform::detail::InputKey(platform::VK_ESCAPE, false);
  EXPECT_LT(platform::Ticks() - start, 400u);
  EXPECT_EQ(host_->movie, nullptr);
}

TEST_F(Movie, AClickOnItDoesNothing) {
  const std::string name = MakeMovie("long.avi", "msvideo1", 5.0, 160, 120);
  int step = 0;
  // Runs twice: at 300 ms it clicks and rearms itself, and 200 ms later it checks and confirms. It
  // captures itself by reference, so it must outlive the PlayMovie call.
  std::function<void()> next = [&] {
    if (step++ == 0) {
      // The middle of the 160 by 120 movie, converted because the injected mouse input takes
      // display coordinates.
      const platform::Point c = host_->movie->ClientToDisplay({80, 60});
      platform::detail::InputMouseButton(0, true, c.x, c.y);
      platform::detail::InputMouseButton(0, false, c.x, c.y);
      At(200, next);
      return;
    }
    EXPECT_TRUE(host_->movie) << "still playing after the click";
    EXPECT_EQ(game_->clicks, 0) << "the click did not reach the game window";
    toolkit_->ConfirmFlag = true;
  };
  At(300, next);
  const uint32_t start = platform::Ticks();
  events::PlayMovie(state_, data_, *host_, name, 0);
  EXPECT_GE(platform::Ticks() - start, 500u);
  EXPECT_EQ(step, 2);
}

TEST_F(Movie, QuittingDuringAMovieEndsTheWaitAndTheScriptEndClosesIt) {
  const std::string name = MakeMovie("long.avi", "msvideo1", 5.0, 160, 120);
  At(300, [this] { host_->stop = true; });
  const uint32_t start = platform::Ticks();
  events::PlayMovie(state_, data_, *host_, name, 0);
  EXPECT_LT(platform::Ticks() - start, 400u) << "decoding kept the messages flowing";
  // A stop ends only the wait; the window stays in the host's slot until CloseMovieAtScriptEnd
  // clears it.
  ASSERT_NE(host_->movie, nullptr) << "still open when the command returns";
  events::CloseMovieAtScriptEnd(*host_);
  EXPECT_EQ(host_->movie, nullptr);
  EXPECT_EQ(platform::MciGetDeviceID(graphics::kMovieAlias), 0u);
}

TEST_F(Movie, OnBlackScaledAndThePaletteComesBack) {
  const std::string name = MakeMovie("wide.avi", "msvideo1", 0.5);
  const platform::Palette before = screen_->ShownPalette;
  bool checked = false;
  At(200, [&] {
    checked = true;
    EXPECT_EQ(state_.screenState, ScreenState::Movie);
    ASSERT_TRUE(host_->movie);
    // The scaled movie covers rows 0 to 478, so row 479 is the one left to show the black behind
    // it.
    EXPECT_EQ(host_->movie->WindowRect(), Rect::FromSize(0, 0, 640, 479));
    EXPECT_EQ(platform::GetDisplay().Primary().At(5, 479), 0) << "black around it";
  });
  events::PlayMovie(state_, data_, *host_, name, events::kMovieOnBlack | graphics::kMovieScaled);
  EXPECT_TRUE(checked);
  EXPECT_EQ(state_.screenState, ScreenState::FieldShown);
  EXPECT_EQ(screen_->ShownPalette, before);
}

TEST_F(Movie, ARejectedMovieWaitsForAConfirm) {
  // A run of one repeated byte has no RIFF header, so it cannot be opened as an AVI.
  Write("bad.avi", platform::Bytes(3000, 0x42));
  bool checked = false;
  At(300, [&] {
    checked = true;
    ASSERT_TRUE(host_->movie) << "the window stays after \"avi open\"";
    EXPECT_EQ(host_->movie->Device(), 0u);
    toolkit_->ConfirmFlag = true;
  });
  const uint32_t start = platform::Ticks();
  events::PlayMovie(state_, data_, *host_, "bad.avi", 0);
  EXPECT_TRUE(checked);
  // Without a device no end of playback can arrive, so the wait lasts until the confirm at 300 ms.
  EXPECT_GE(platform::Ticks() - start, 300u);
  EXPECT_EQ(host_->movie, nullptr);
  EXPECT_EQ(host_->soundSystemsCreated, 1);
  EXPECT_FALSE(toolkit_->ConfirmFlag) << "closing the window left no confirm behind";
}

TEST_F(Movie, AMissingFileDoesNothing) {
  events::PlayMovie(state_, data_, *host_, "missing.avi", 0);
  // The command gives up on a missing file before it touches the sound system.
  EXPECT_EQ(host_->soundSystemsDestroyed, 0);
  EXPECT_EQ(host_->movie, nullptr);
}

TEST_F(Movie, TheEndOfAScriptClosesAMovieStillOpen) {
  const std::string name = MakeMovie("long.avi", "msvideo1", 5.0, 160, 120);
  // Fills the slot directly instead of through PlayMovie, so no wait runs and only the script-end
  // call can close the movie.
  host_->movie = std::make_unique<graphics::MovieWindow>(*game_, world_.folder + "/" + name, 0);
  ASSERT_TRUE(host_->movie->Start());
  ASSERT_NE(platform::MciGetDeviceID(graphics::kMovieAlias), 0u);
  events::CloseMovieAtScriptEnd(*host_);
  EXPECT_EQ(host_->movie, nullptr);
  EXPECT_EQ(platform::MciGetDeviceID(graphics::kMovieAlias), 0u);
  EXPECT_EQ(host_->soundSystemsCreated, 1);
}

}  // namespace
}  // namespace eventstest
