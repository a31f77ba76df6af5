// Full screen on an X display without a window manager (Xvfb as ctest runs
// it): the window really covers the display, and the picture is drawn for
// that size, centred with black bars, nothing cut off. Before, the window
// kept its own size while SDL drew for the display's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/Display.h"
#include "platform/Surface.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "tests/window/XSession.h"

namespace platform {
namespace {

TEST(FullScreenWithoutWindowManager, TheWindowCoversTheDisplayAndThePictureFitsIt) {
  if (std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "no display (ctest runs this under xvfb-run)";
  kvtest::XSession x;
  ASSERT_TRUE(x.Open());
  int screenW = 0, screenH = 0;
  x.ScreenSize(screenW, screenH);
  Options options;
  options.backend = BackendKind::Sdl;
  options.scale = 1;  // the window starts smaller than the display
  options.windowTitle = "Kivora full-screen test";
  std::string error;
  if (!Initialize(options, &error)) GTEST_SKIP() << error;
  {
    Window root;
    ASSERT_TRUE(
        root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
    // The picture: white, in palette colour 1.
    PaletteEntry white{255, 255, 255, 0};
    GetDisplay().SetPalette(1, 1, &white);
    Surface& primary = GetDisplay().Primary();
    for (int y = 0; y < kDisplayHeight; ++y) std::fill_n(primary.Row(y), kDisplayWidth, uint8_t{1});
    GetDisplay().MarkAllDirty();
    SetFullscreen(true);
    for (int i = 0; i < 40; ++i) {
      PumpMessages();
      IdleUntil(Ticks() + 10);
    }
    const unsigned long window = x.FindWindow("Kivora full-screen test");
    ASSERT_NE(window, 0u);
    int wx = -1, wy = -1, ww = 0, wh = 0;
    ASSERT_TRUE(x.Geometry(window, wx, wy, ww, wh));
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wy, 0);
    EXPECT_EQ(ww, screenW);
    EXPECT_EQ(wh, screenH);
    // The whole-number scale that fits, centred.
    const int k = std::max(1, std::min(screenW / kDisplayWidth, screenH / kDisplayHeight));
    const int left = (screenW - kDisplayWidth * k) / 2, top = (screenH - kDisplayHeight * k) / 2;
    const int right = left + kDisplayWidth * k, bottom = top + kDisplayHeight * k;
    uint32_t p = 0;
    for (const auto& [px, py] :
         {std::pair{left + 1, top + 1}, std::pair{right - 2, bottom - 2},
          std::pair{screenW / 2, bottom - 1}, std::pair{left, screenH / 2}}) {
      ASSERT_TRUE(x.ScreenPixel(px, py, p));
      EXPECT_EQ(p, 0xFFFFFFu) << "picture at " << px << "," << py;
    }
    if (bottom < screenH) {
      ASSERT_TRUE(x.ScreenPixel(screenW / 2, bottom, p));
      EXPECT_EQ(p, 0u) << "the bar below";
    }
    if (top > 0) {
      ASSERT_TRUE(x.ScreenPixel(screenW / 2, top - 1, p));
      EXPECT_EQ(p, 0u) << "the bar above";
    }
    root.Destroy();
  }
  Shutdown();
}

}  // namespace
}  // namespace platform
