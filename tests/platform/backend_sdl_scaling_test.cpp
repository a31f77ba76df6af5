// Full screen at 1920x1080 in a real window: the default whole-number scale
// gives every picture column the same width; nearest sampling at the fitted
// 2.25 would not (which is why it is not the default).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/window/DisplayGiven.h"

namespace platform {
namespace {

class Plain : public Window {};

// What a full-screen output showed of a picture of one-pixel columns, blue
// and white in turn: the middle row, the output's size, and where the
// picture begins and ends (the black bars left out).
struct Output {
  std::vector<uint32_t> row;
  int w = 0, h = 0;
  int left = 0, right = 0;  // columns of the picture along the middle row
  int top = 0, bottom = 0;  // rows of the picture down the middle column
  // The widths of the runs of equal pixels, inside the picture; the first
  // and last run may meet the bars and are left out.
  std::map<int, int> RunWidths() const {
    std::map<int, int> widths;
    int start = left;
    for (int i = left + 1; i <= right; ++i) {
      if (i == right || row[i] != row[start]) {
        if (start != left && i != right) ++widths[i - start];
        start = i;
      }
    }
    return widths;
  }
  // Where the picture's columns meet: where the share of white along the
  // row crosses one half, between two pixels, to a fraction of a pixel.
  std::vector<double> ColumnEdges() const {
    auto white = [&](int x) { return (static_cast<double>(row[x] >> 16 & 0xFF) - 40) / 215; };
    std::vector<double> edges;
    for (int x = left; x + 1 < right; ++x) {
      const double a = white(x) - 0.5, b = white(x + 1) - 0.5;
      if ((a < 0) != (b < 0)) edges.push_back(x + a / (a - b));
    }
    return edges;
  }
};

bool ShowColumns(ScalingMode mode, ScalingFilter filter, Output& out, std::string* why) {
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
  int w = 0, h = 0;
  const bool ok = detail::ReadSdlWindowPixels(pixels, w, h);
  root.Destroy();
  Shutdown();
  if (!ok) {
    *why = "the window could not be read back";
    return false;
  }
  // To look at: KIVORA_SHOT_DIR gets each output as PNG.
  if (const char* dir = std::getenv("KIVORA_SHOT_DIR"); dir && *dir) {
    Bytes png;
    if (detail::EncodePng(pixels, w, h, png))
      WriteWholeFile(std::string(dir) + "/fullscreen_" + std::to_string(static_cast<int>(mode)) +
                         "_" + std::to_string(static_cast<int>(filter)) + ".png",
                     png);
  }
  out.w = w;
  out.h = h;
  out.row.assign(pixels.begin() + static_cast<std::ptrdiff_t>(h / 2) * w,
                 pixels.begin() + static_cast<std::ptrdiff_t>(h / 2 + 1) * w);
  out.left = 0;
  while (out.left < w && out.row[out.left] == 0) ++out.left;
  out.right = w;
  while (out.right > out.left && out.row[out.right - 1] == 0) --out.right;
  // Down the middle of the picture, a blue or white column throughout.
  const int column = (out.left + out.right) / 2;
  auto at = [&](int y) { return pixels[static_cast<size_t>(y) * w + column]; };
  out.top = 0;
  while (out.top < h && at(out.top) == 0) ++out.top;
  out.bottom = h;
  while (out.bottom > out.top && at(out.bottom - 1) == 0) --out.bottom;
  return true;
}

TEST(SdlFullScreenScale, EveryColumnOfTheWholeNumberScaleIsEquallyWide) {
  KIVORA_SKIP_WITHOUT_DISPLAY();
  Output whole;
  std::string why;
  ASSERT_TRUE(ShowColumns(ScalingMode::Integer, ScalingFilter::Sharp, whole, &why)) << why;
  if (whole.w != 1920 || whole.h != 1080)
    GTEST_SKIP() << "the screen is " << whole.w << "x" << whole.h;
  // Twice the picture, centred: 1280 x 960 at (320, 60).
  EXPECT_EQ(whole.left, 320);
  EXPECT_EQ(whole.right, 1600);
  EXPECT_EQ(whole.top, 60);
  EXPECT_EQ(whole.bottom, 1020);
  const std::map<int, int> widths = whole.RunWidths();
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_EQ(widths.begin()->first, 2);
  EXPECT_EQ(widths.begin()->second, 638) << "every column but the two at the edges";

  // Nearest sampling of the fitted picture is what the default replaced:
  // its columns are two or three pixels wide.
  Output nearest;
  ASSERT_TRUE(ShowColumns(ScalingMode::Fit, ScalingFilter::Nearest, nearest, &why)) << why;
  const std::map<int, int> uneven = nearest.RunWidths();
  EXPECT_EQ(uneven.size(), 2u);
  EXPECT_TRUE(uneven.count(2) && uneven.count(3));

  // The sharp filter fits the picture in the same place: the whole height,
  // 1440 wide at x 240. Each of its 640 columns is 2.25 pixels wide, only
  // the pixels where two meet being blended: no column is a pixel wider than
  // another, as nearest sampling makes them.
  Output sharp;
  ASSERT_TRUE(ShowColumns(ScalingMode::Fit, ScalingFilter::Sharp, sharp, &why)) << why;
  EXPECT_EQ(sharp.left, 240);
  EXPECT_EQ(sharp.right, 1680);
  EXPECT_EQ(sharp.top, 0);
  EXPECT_EQ(sharp.bottom, 1080);
  const std::vector<double> edges = sharp.ColumnEdges();
  ASSERT_EQ(edges.size(), 639u) << "one edge between every two columns";
  for (size_t i = 1; i < edges.size(); ++i) {
    const double width = edges[i] - edges[i - 1];
    ASSERT_GE(width, 1.75) << "column " << i << " at x " << edges[i - 1];
    ASSERT_LE(width, 2.75) << "column " << i << " at x " << edges[i - 1];
  }
  EXPECT_NEAR((edges.back() - edges.front()) / 638, 2.25, 0.01);
  // The same measure finds the uneven columns of nearest sampling.
  const std::vector<double> nearestEdges = nearest.ColumnEdges();
  ASSERT_EQ(nearestEdges.size(), 639u);
  double widest = 0;
  for (size_t i = 1; i < nearestEdges.size(); ++i)
    widest = std::max(widest, nearestEdges[i] - nearestEdges[i - 1]);
  EXPECT_GT(widest, 2.75);
}

}  // namespace
}  // namespace platform
