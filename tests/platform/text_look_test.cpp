// The two looks of text: solid pixels (the default) and smooth. Both measure
// alike; the solid one has no pixel between the text's colour and the
// background. Writes a message window in each look as PNG into
// KIVORA_SHOT_DIR (else the test's temporary folder) to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/backends/PngWriter.h"

namespace platform {
namespace {

// "ようこそ、はじまりの村へ！" / "HP 32/32  120G" / "みなみの そうげんには まものが でるよ。"
const std::string kLines =
    "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x41\x82\xcd\x82\xb6\x82\xdc\x82\xe8\x82\xcc\x91\xba"
    "\x82\xd6\x81\x49\n"
    "HP 32/32  120G  Gold\n"
    "\x82\xdd\x82\xc8\x82\xdd\x82\xcc \x82\xbb\x82\xa4\x82\xb0\x82\xf1\x82\xc9\x82\xcd "
    "\x82\xdc\x82\xe0\x82\xcc\x82\xaa \x82\xc5\x82\xe9\x82\xe6\x81\x42";

struct Drawn {
  Canvas canvas;
  int height = 0;
  int width = 0;
  std::string file;
};

Drawn DrawMessageWindow(TextLook look) {
  Options options;
  options.backend = BackendKind::Headless;
  options.comforts.text = look;
  std::string error;
  EXPECT_TRUE(Initialize(options, &error)) << error;
  Drawn d;
  const std::shared_ptr<Font> font = Font::Create({-16, 700, ""});
  d.height = font->Height();
  d.width = font->MeasureWidth("HP 32/32  120G  Gold");
  d.file = font->FilePath();
  // A message window as the game frames one: dark blue, a light frame.
  d.canvas.Resize(400, 96, RgbPixel({0, 0, 0}));
  d.canvas.FillRgb({0, 0, 400, 96}, {200, 200, 220});
  d.canvas.FillRgb({2, 2, 398, 94}, {16, 24, 96});
  Rect r{12, 10, 390, 90};
  DrawText(d.canvas, *font, kLines, r, DT_LEFT | DT_WORDBREAK, {255, 255, 255});
  Shutdown();
  return d;
}

TEST(TextLook, SolidTextHasNoSmoothedPixelsAndMeasuresLikeSmoothText) {
  const Drawn solid = DrawMessageWindow(TextLook::Solid);
  const Drawn smooth = DrawMessageWindow(TextLook::Smooth);
  EXPECT_EQ(solid.height, smooth.height);
  EXPECT_EQ(solid.width, smooth.width);
  std::set<CanvasPixel> solidColours, smoothColours;
  for (int y = 4; y < 92; ++y)
    for (int x = 4; x < 396; ++x) {
      solidColours.insert(solid.canvas.At(x, y));
      smoothColours.insert(smooth.canvas.At(x, y));
    }
  EXPECT_EQ(solidColours,
            (std::set<CanvasPixel>{RgbPixel({16, 24, 96}), RgbPixel({255, 255, 255})}));
  EXPECT_GT(smoothColours.size(), 10u);

  const char* dir = std::getenv("KIVORA_SHOT_DIR");
  const std::string folder = dir && *dir ? dir : ::testing::TempDir();
  for (const auto& [drawn, name] :
       {std::pair{&solid, "text_solid.png"}, std::pair{&smooth, "text_smooth.png"}}) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < drawn->canvas.Height(); ++y)
      for (int x = 0; x < drawn->canvas.Width(); ++x)
        pixels.push_back(drawn->canvas.At(x, y) & 0xFFFFFFu);
    Bytes png;
    ASSERT_TRUE(detail::EncodePng(pixels, drawn->canvas.Width(), drawn->canvas.Height(), png));
    EXPECT_TRUE(WriteWholeFile(JoinPath(folder, name), png));
  }
}

}  // namespace
}  // namespace platform
