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
    "\x82\xdc\x82\xe0\x82\xcc\x82\xaa \x82\xc5\x82\xe9\x82\xe6\x81\x42\n"
    "A player for role-playing games  save01.sav  \xb2\xdd\xbd\xc4\xb0\xd9";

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
  d.canvas.Resize(400, 116, RgbPixel({0, 0, 0}));
  d.canvas.FillRgb({0, 0, 400, 116}, {200, 200, 220});
  d.canvas.FillRgb({2, 2, 398, 114}, {16, 24, 96});
  Rect r{12, 10, 390, 110};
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
  for (int y = 4; y < 112; ++y)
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

// The columns with ink of each character drawn alone, pen at x = 20.
struct Ink {
  int first = 1 << 20, last = -1, advance = 0;
};

std::vector<Ink> InkOf(TextLook look, const FontSpec& spec, const std::vector<std::string>& chars) {
  Options options;
  options.backend = BackendKind::Headless;
  options.comforts.text = look;
  std::string error;
  EXPECT_TRUE(Initialize(options, &error)) << error;
  const std::shared_ptr<Font> font = Font::Create(spec);
  std::vector<Ink> inks;
  for (const std::string& ch : chars) {
    Canvas c(80, 40, RgbPixel({0, 0, 0}));
    Rect r{20, 4, 80, 40};
    DrawText(c, *font, ch, r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP, {255, 255, 255});
    Ink ink;
    ink.advance = font->MeasureWidth(ch);
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x)
        if (c.At(x, y) != RgbPixel({0, 0, 0})) {
          ink.first = std::min(ink.first, x - 20);
          ink.last = std::max(ink.last, x - 20);
        }
    inks.push_back(ink);
  }
  Shutdown();
  return inks;
}

// Solid text was once drawn with a fixed-width bitmap set at the proportional
// advances it is measured with: "A playerforrole-playing ga m es". Every
// single-byte letter, digit and half-width kana now sits where the smooth
// look draws it, and a double-byte glyph inside the advance it is measured
// with, at each size the game uses.
TEST(TextLook, SolidGlyphsSitInsideTheAdvancesTextIsMeasuredWith) {
  std::vector<std::string> narrow;
  for (char c = '!'; c < 0x7F; ++c) narrow.emplace_back(1, c);
  for (int k = 0xA1; k <= 0xDF; ++k) narrow.emplace_back(1, static_cast<char>(k));
  // "あいうえおかきくけこさしすせそ、。ー！？国村（）「」"
  const std::string wideText =
      "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1"
      "\x82\xb3\x82\xb5\x82\xb7\x82\xb9\x82\xbb\x81\x41\x81\x42\x81\x5b\x81\x49\x81\x48"
      "\x8d\x91\x91\xba\x81\x69\x81\x6a\x81\x75\x81\x76";
  std::vector<std::string> wide;
  for (size_t i = 0; i + 1 < wideText.size(); i += 2) wide.push_back(wideText.substr(i, 2));

  for (const FontSpec& spec : {FontSpec{-16, 700, ""}, FontSpec{-16, 400, ""},
                               FontSpec{-14, 400, ""}, FontSpec{-12, 400, ""}}) {
    const std::vector<Ink> solid = InkOf(TextLook::Solid, spec, narrow);
    const std::vector<Ink> smooth = InkOf(TextLook::Smooth, spec, narrow);
    for (size_t i = 0; i < narrow.size(); ++i) {
      SCOPED_TRACE("size " + std::to_string(spec.height) + " weight " +
                   std::to_string(spec.weight) + " character 0x" +
                   std::to_string(static_cast<uint8_t>(narrow[i][0])));
      EXPECT_EQ(solid[i].advance, smooth[i].advance);
      if (smooth[i].last < 0) continue;
      // Smoothing adds a faint column at either side at most.
      EXPECT_GE(solid[i].first, smooth[i].first - 1);
      EXPECT_LE(solid[i].last, smooth[i].last + 1);
      EXPECT_GE(solid[i].last, solid[i].first);
    }
    for (const Ink& ink : InkOf(TextLook::Solid, spec, wide)) {
      EXPECT_GE(ink.first, 0) << spec.height;
      EXPECT_LT(ink.last, ink.advance + 1) << spec.height;
    }
  }
}

}  // namespace
}  // namespace platform
