// Full screen at 1920x1080 in a real window: the default whole-number scale
// gives every picture column the same width; nearest sampling at the fitted
// 2.25 would not (which is why it is not the default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/PngWriter.h"
#include "platform/backends/sdl/SdlBackend.h"

namespace platform {
namespace {

class Plain : public Window {};

// The widths of the runs of equal pixels along the middle row, inside the
// picture (the black bars left out), and the output's size.
bool ColumnWidths(ScalingMode mode, ScalingFilter filter, std::map<int, int>& widths, int& w,
                  int& h, std::string* why) {
  Options options;
  options.backend = BackendKind::Sdl;
  options.forceFullscreen = true;
  options.comforts.scaling = mode;
  options.comforts.filter = filter;
  if (!Initialize(options, why)) return false;
  Plain root;
  root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE);
  Display& d = GetDisplay();
  PaletteEntry entries[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {40, 40, 200, 0}};
  d.SetPalette(0, 3, entries);
  Surface& p = d.Primary();
  for (int x = 0; x < kDisplayWidth; ++x) p.Fill({x, 0, x + 1, kDisplayHeight}, x % 2 ? 1 : 2);
  // A checked square beside the middle row, to look at.
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 200; ++x) p.Fill({x, y, x + 1, y + 1}, ((x / 4 + y / 4) % 2) ? 1 : 0);
  d.MarkAllDirty();
  SetFullscreen(true);
  const uint32_t end = Ticks() + 400;
  while (static_cast<int32_t>(end - Ticks()) > 0) {
    PumpMessages();
    IdleUntil(Ticks() + 10);
  }
  std::vector<uint32_t> pixels;
  const bool ok = detail::ReadSdlWindowPixels(pixels, w, h);
  root.Destroy();
  Shutdown();
  if (!ok) return false;
  // To look at: KIVORA_SHOT_DIR gets each output as PNG.
  if (const char* dir = std::getenv("KIVORA_SHOT_DIR"); dir && *dir) {
    Bytes png;
    if (detail::EncodePng(pixels, w, h, png))
      WriteWholeFile(std::string(dir) + "/fullscreen_" + std::to_string(static_cast<int>(mode)) +
                         "_" + std::to_string(static_cast<int>(filter)) + ".png",
                     png);
  }
  const uint32_t* row = &pixels[static_cast<size_t>(h / 2) * w];
  int x = 0;
  while (x < w && row[x] == 0) ++x;  // the bar
  int last = w;
  while (last > x && row[last - 1] == 0) --last;
  // Whole runs only: the first and last column may meet the bars.
  int start = x;
  for (int i = x + 1; i <= last; ++i) {
    if (i == last || row[i] != row[start]) {
      if (start != x && i != last) ++widths[i - start];
      start = i;
    }
  }
  return true;
}

TEST(SdlFullScreenScale, EveryColumnOfTheWholeNumberScaleIsEquallyWide) {
  if (std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "no display (ctest runs this under xvfb-run)";
  std::map<int, int> widths;
  int w = 0, h = 0;
  std::string why;
  ASSERT_TRUE(ColumnWidths(ScalingMode::Integer, ScalingFilter::Sharp, widths, w, h, &why)) << why;
  if (w != 1920 || h != 1080) GTEST_SKIP() << "the screen is " << w << "x" << h;
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_EQ(widths.begin()->first, 2);
  EXPECT_EQ(widths.begin()->second, 638) << "every column but the two at the edges";

  // Nearest sampling of the fitted picture is what the default replaced.
  std::map<int, int> uneven;
  ASSERT_TRUE(ColumnWidths(ScalingMode::Fit, ScalingFilter::Nearest, uneven, w, h, &why)) << why;
  EXPECT_EQ(uneven.size(), 2u);
  EXPECT_TRUE(uneven.count(2) && uneven.count(3));

  // The sharp filter draws the fitted picture through its whole-number step.
  std::map<int, int> sharp;
  ASSERT_TRUE(ColumnWidths(ScalingMode::Fit, ScalingFilter::Sharp, sharp, w, h, &why)) << why;
  EXPECT_FALSE(sharp.empty()) << "a picture is shown";
}

}  // namespace
}  // namespace platform
