// The player's notices in a real window: drawn over the scaled picture, so a
// grab of the window shows one while the screenshot key's file of the same
// moment is the game's picture alone; they fade, and the setting turns them off.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/PngWriter.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/backends/sdl/SdlNotice.h"
#include "tests/e2e/PngPixels.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class Plain : public Window {};

void Pump(uint32_t ms) {
  const uint32_t end = Ticks() + ms;
  while (static_cast<int32_t>(end - Ticks()) > 0) {
    PumpMessages();
    IdleUntil(std::min(end, Ticks() + 10));
  }
}

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

Grab GrabWindow() {
  Grab g;
  EXPECT_TRUE(detail::ReadSdlWindowPixels(g.pixels, g.width, g.height));
  return g;
}

// Light pixels in the window's lower left quarter, where notices show; the
// picture there is dark blue.
size_t NoticePixels(const Grab& g) {
  size_t n = 0;
  for (int y = g.height * 3 / 4; y < g.height; ++y)
    for (int x = 0; x < g.width / 2; ++x) {
      const uint32_t p = g.pixels[static_cast<size_t>(y) * g.width + x];
      n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200;
    }
  return n;
}

void Save(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
  const char* dir = std::getenv("KIVORA_SCREENSHOT_DIR");
  const fs::path out = dir && *dir ? dir : KIVORA_BINARY_DIR "/screenshots";
  fs::create_directories(out);
  Bytes png;
  ASSERT_TRUE(detail::EncodePng(pixels, w, h, png));
  ASSERT_TRUE(WriteWholeFile((out / name).string(), png));
}

TEST(SdlNotices, AWindowGrabShowsTheNoticeAndTheScreenshotOfTheSameMomentDoesNot) {
  if (std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "no display (ctest runs this under xvfb-run)";
  char pattern[] = "/tmp/kv-notice-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("XDG_PICTURES_DIR", pattern, 1);
  Options options;
  options.backend = BackendKind::Sdl;
  options.scale = 2;
  options.forceWindow = true;
  options.comforts.playerControls = true;
  options.comforts.gameName = "notice";
  std::string why;
  ASSERT_TRUE(Initialize(options, &why)) << why;
  {
    Plain root;
    ASSERT_TRUE(
        root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
    const PaletteEntry blue{20, 40, 90, 0};
    GetDisplay().SetPalette(1, 1, &blue);
    Surface& picture = GetDisplay().Primary();
    picture.Fill(picture.Bounds(), 1);
    GetDisplay().MarkAllDirty();
    Pump(100);
    const Grab before = GrabWindow();
    ASSERT_EQ(before.width, 2 * kDisplayWidth);
    EXPECT_EQ(NoticePixels(before), 0u);

    ShowNotice("saved as save03.sav");
    Pump(50);
    const Grab shown = GrabWindow();
    const std::string file = detail::TakeScreenshot();  // the screenshot key
    ASSERT_FALSE(file.empty());
    EXPECT_GT(NoticePixels(shown), 100u) << "the notice shows in the window";
    // The file is the game's picture: every pixel the picture's colour.
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(e2e::DecodePng(file, shot, &w, &h));
    ASSERT_EQ(w, kDisplayWidth);
    std::vector<uint32_t> composed;
    GetDisplay().Compose(composed);
    EXPECT_EQ(shot, composed);
    EXPECT_EQ(std::count(shot.begin(), shot.end(), 0x14285Au), static_cast<long>(shot.size()));
    Save("notice-window.png", shown.pixels, shown.width, shown.height);
    Save("notice-screenshot.png", shot, w, h);

    // Faded out after about two seconds (the screenshot's own notice too).
    Pump(detail::SdlNotice::kShowMs + detail::SdlNotice::kFadeMs + 200);
    EXPECT_EQ(NoticePixels(GrabWindow()), 0u);

    // notices = no: nothing over the picture.
    Options off = CurrentOptions();
    off.comforts.notices = false;
    ChangeGameSettings(off);
    ShowNotice("fast-forward x4");
    Pump(50);
    EXPECT_EQ(NoticePixels(GrabWindow()), 0u);
  }
  Shutdown();
  unsetenv("XDG_PICTURES_DIR");
  fs::remove_all(pattern);
}

TEST(SdlNotices, ANoticeStaysTwoSecondsThenFadesOut) {
  using detail::SdlNotice;
  EXPECT_EQ(SdlNotice::Opacity(0), 255);
  EXPECT_EQ(SdlNotice::Opacity(SdlNotice::kShowMs), 255);
  EXPECT_GT(SdlNotice::Opacity(SdlNotice::kShowMs + SdlNotice::kFadeMs / 2), 100);
  EXPECT_LT(SdlNotice::Opacity(SdlNotice::kShowMs + SdlNotice::kFadeMs / 2), 155);
  EXPECT_EQ(SdlNotice::Opacity(SdlNotice::kShowMs + SdlNotice::kFadeMs), 0);
}

}  // namespace
}  // namespace platform
