#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "platform/Canvas.h"
#include "platform/Cp932.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/text/Layout.h"
#include "platform/text/RasterFont.h"

using namespace platform;

namespace {

// A font with fixed advances, for exact layout: single-byte 8, double-byte
// 16, line height 20, every glyph a solid block of its advance.
class GridFont : public text::RasterFont {
 public:
  int Height() const override { return 20; }
  int Ascent() const override { return 16; }
  int MaxCharWidth() const override { return 16; }
  int AveCharWidth() const override { return 8; }
  std::string FilePath() const override { return "grid"; }
  const text::Glyph& GlyphFor(uint32_t cp) const override {
    const text::Glyph& g = cp < 0x100 || (cp >= 0xFF61 && cp <= 0xFF9F) ? narrow_ : wide_;
    if (cp == ' ') return space_;
    return g;
  }

 private:
  static text::Glyph Block(int w) {
    return {w, 16, 0, 16, w, std::vector<uint8_t>(static_cast<size_t>(w) * 16, 255)};
  }
  text::Glyph narrow_ = Block(8), wide_ = Block(16), space_{0, 0, 0, 0, 8, {}};
};

std::string Sjis(const char* utf8) { return Utf8ToCp932(utf8); }

// The texts of the lines DrawText would make.
std::vector<std::string> Lines(const std::string& cp932, int width, uint32_t format) {
  GridFont font;
  const auto units = text::SplitUnits(font, cp932, format);
  std::vector<std::string> out;
  for (const text::TextLine& l : text::BreakLines(units, width, format)) {
    std::string s;
    for (size_t k = l.begin; k < l.end; ++k) s += cp932.substr(units[k].pos, units[k].len);
    out.push_back(Cp932ToUtf8(s));
  }
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(TextLayout, WordBreakTable) {
  struct Case {
    const char* text;
    int width;
    uint32_t format;
    V lines;
  } cases[] = {
      // Spaces break single-byte words; the space at the break takes no room.
      {"aaa bbb ccc", 56, DT_WORDBREAK, {"aaa bbb ", "ccc"}},
      {"aaa bbb ccc", 55, DT_WORDBREAK, {"aaa ", "bbb ", "ccc"}},
      // Trailing spaces never force a break.
      {"aaa      ", 24, DT_WORDBREAK, {"aaa      "}},
      // Between any two double-byte characters: 16 px each.
      {"あいうえおかき", 48, DT_WORDBREAK, {"あいう", "えおか", "き"}},
      // Half-width katakana are characters of their own (8 px).
      {"ｱｲｳｴｵ", 16, DT_WORDBREAK, {"ｱｲ", "ｳｴ", "ｵ"}},
      // A word longer than the line breaks between characters.
      {"abcdefghij", 32, DT_WORDBREAK, {"abcd", "efgh", "ij"}},
      // Mixed: a Latin word next to Japanese may break beside it.
      {"HPが10回復", 47, DT_WORDBREAK, {"HPが", "10回", "復"}},
      // '\n' always breaks, with or without word breaking; blank lines count.
      {"a\n\nb", 100, DT_WORDBREAK, {"a", "", "b"}},
      {"aaaa aaaa\nb", 8, 0, {"aaaa aaaa", "b"}},
      {"a\n", 100, DT_WORDBREAK, {"a"}},
      // Single line: no breaks at all, '\n' is nothing.
      {"aaa bbb\nccc", 8, DT_SINGLELINE | DT_WORDBREAK, {"aaa bbb\nccc"}},
      // A zero width still places one character per line.
      {"あい", 0, DT_WORDBREAK, {"あ", "い"}},
      {"", 100, DT_WORDBREAK, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lines(Sjis(c.text), c.width, c.format), c.lines) << c.text << " @" << c.width;
}

TEST(TextLayout, CalcRectAndReturnedHeights) {
  GridFont font;
  // 40 double-byte characters at 10 per line: 4 lines of 20 pixels.
  std::string text;
  for (int i = 0; i < 40; ++i) text += Sjis("漢");
  Rect r{10, 20, 10 + 160 + 15, 1000};
  Canvas untouched(4, 4);
  EXPECT_EQ(DrawText(untouched, font, text, r, DT_WORDBREAK | DT_CALCRECT, {0, 0, 0}), 80);
  EXPECT_EQ(untouched.At(0, 0), kTransparent);  // measuring draws nothing
  EXPECT_EQ(r, (Rect{10, 20, 170, 100}));       // width shrinks to the widest line

  Canvas canvas(200, 100);
  Rect single{0, 0, 200, 60};
  EXPECT_EQ(DrawText(canvas, font, "ab", single, DT_SINGLELINE | DT_VCENTER, {0, 0, 0}),
            40);  // offset 20 + 20
  Rect bottom{0, 0, 200, 60};
  EXPECT_EQ(DrawText(canvas, font, "ab", bottom, DT_SINGLELINE | DT_BOTTOM, {0, 0, 0}), 60);
  Rect calc{0, 0, 0, 0};
  EXPECT_EQ(DrawText(canvas, font, "ab\ncde", calc, DT_CALCRECT, {0, 0, 0}), 40);
  EXPECT_EQ(calc, (Rect{0, 0, 24, 40}));
}

TEST(TextLayout, AlignmentVerticalCentreAndClipping) {
  GridFont font;
  const Rgb black{0, 0, 0};
  struct Case {
    uint32_t format;
    int firstInkX;
    int firstInkY;
  } cases[] = {
      {DT_LEFT | DT_SINGLELINE, 10, 2 + 0},  // glyph top = line top (ascent 16 = glyph top)
      {DT_CENTER | DT_SINGLELINE, 10 + (100 - 16) / 2, 2},
      {DT_RIGHT | DT_SINGLELINE, 10 + 100 - 16, 2},
      {DT_LEFT | DT_SINGLELINE | DT_VCENTER, 10, 2 + (40 - 20) / 2},
      {0x36, 10 + 100 - 16, 2 + 10},  // the toolkit's single line, right, centred
  };
  for (const Case& c : cases) {
    Canvas canvas(200, 100);
    Rect r{10, 2, 110, 42};
    DrawText(canvas, font, "ab", r, c.format, black);
    int x0 = -1, y0 = -1;
    for (int y = 0; y < 100 && y0 < 0; ++y)
      for (int x = 0; x < 200; ++x)
        if (canvas.At(x, y) != kTransparent) {
          x0 = x;
          y0 = y;
          break;
        }
    // The first ink row is found at its leftmost pixel.
    EXPECT_EQ(x0, c.firstInkX) << c.format;
    EXPECT_EQ(y0, c.firstInkY) << c.format;
  }
  // Without DT_NOCLIP nothing leaves the rectangle; with it the text runs on.
  for (bool noclip : {false, true}) {
    Canvas canvas(200, 40);
    Rect r{0, 0, 20, 20};
    DrawText(canvas, font, "abcdef", r, DT_SINGLELINE | (noclip ? DT_NOCLIP : 0), black);
    EXPECT_NE(canvas.At(19, 5), kTransparent);
    EXPECT_EQ(canvas.At(30, 5) != kTransparent, noclip);
  }
}

TEST(TextLayout, BackslashIsTheYenSignButATrailByteIsNot) {
  GridFont font;
  const auto units = text::SplitUnits(font, "\\100 \x95\x5C", DT_LEFT);  // "\100 表"
  ASSERT_EQ(units.size(), 6u);
  EXPECT_EQ(units[0].codePoint, 0xA5u);
  EXPECT_EQ(units[5].codePoint, 0x8868u);  // 表
}

TEST(TextLayout, PrefixCharacterUnderlinesUnlessNoPrefix) {
  EXPECT_EQ(Lines("R&D", 100, DT_SINGLELINE), V{"RD"});
  EXPECT_EQ(Lines("a&&b", 100, DT_SINGLELINE), V{"a&b"});
  EXPECT_EQ(Lines("R&D", 100, DT_SINGLELINE | DT_NOPREFIX), V{"R&D"});
  EXPECT_EQ(Lines("end&", 100, DT_SINGLELINE), V{"end&"});
}

TEST(TextRender, SurfaceTextTakesTheNearestPaletteIndex) {
  GridFont font;
  Surface s(64, 24);
  s.Fill(s.Bounds(), 3);
  auto pal = std::make_shared<Palette>();
  (*pal)[3] = {0, 0, 0, 0};
  (*pal)[200] = {250, 250, 250, 0};
  s.AttachPalette(pal);
  Rect r{0, 0, 64, 24};
  DrawText(s, font, "a", r, DT_LEFT, {255, 255, 255});
  EXPECT_EQ(s.At(0, 0), 200);
  EXPECT_EQ(s.At(7, 15), 200);
  EXPECT_EQ(s.At(8, 0), 3);
  // Without a palette index 0 is used.
  Surface bare(16, 20);
  bare.Fill(bare.Bounds(), 9);
  Rect b{0, 0, 16, 20};
  DrawText(bare, font, "a", b, DT_LEFT, {255, 255, 255});
  EXPECT_EQ(bare.At(0, 0), 0);
}

TEST(TextRender, RealFontDrawsTheWindowFontWithJapaneseCoverage) {
  if (access("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", R_OK) != 0)
    GTEST_SKIP() << "IPAPGothic missing";
  // The game's window font: -16, bold, "ＭＳ Ｐゴシック" (a face we stand in for).
  auto font =
      Font::Create({-16, 700, "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e"});
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->FilePath().find("ipagp"), std::string::npos) << font->FilePath();
  EXPECT_EQ(Font::Create({-16, 700, ""}), font);  // shared
  EXPECT_EQ(font->Height(), 16);  // -16 is a 16-pixel cell, as the games were laid out
  EXPECT_GE(font->MaxCharWidth(), 16);
  EXPECT_LE(font->MaxCharWidth(), 18);
  auto regular = Font::Create({-16, 400, ""});
  const std::string hajime = "\x82\xcd\x82\xb6\x82\xdf\x82\xa9\x82\xe7";  // はじめから
  EXPECT_GT(font->MeasureWidth(hajime), regular->MeasureWidth(hajime));   // bold is wider
  EXPECT_EQ(font->MeasureWidth("\xb1"), font->MeasureWidth("\xb2"));  // half-width kana have width
  EXPECT_GT(font->MeasureWidth("\xb1"), 0);

  Canvas canvas(200, 40, RgbPixel({192, 192, 192}));
  Rect r{0, 0, 200, 40};
  DrawText(canvas, *font, hajime, r, DT_LEFT, {0, 0, 0});
  // Ink only within the measured width and the line height, and much of it dark.
  int dark = 0, outside = 0;
  const int w = font->MeasureWidth(hajime);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool ink = canvas.At(x, y) != RgbPixel({192, 192, 192});
      if (ink && (x >= w + 1 || y >= font->Height())) ++outside;
      if (((canvas.At(x, y) >> 16) & 0xFF) < 64) ++dark;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(dark, 40);

  // Small contours survive emboldening: a bold "i" has its dot, a gap, then its stem.
  Canvas dotCanvas(20, 20);
  Rect dotRect{0, 0, 20, 20};
  DrawText(dotCanvas, *font, "i", dotRect, DT_LEFT, {0, 0, 0});
  std::string rows;
  for (int y = 0; y < 20; ++y) {
    bool ink = false;
    for (int x = 0; x < 20; ++x) ink |= dotCanvas.At(x, y) != kTransparent;
    if (rows.empty() || rows.back() != (ink ? '#' : '.')) rows += ink ? '#' : '.';
  }
  EXPECT_EQ(rows, ".#.#.") << "ink runs from top to bottom";

  // A long Japanese message at the message window's width wraps into lines of
  // whole characters.
  std::string message;
  for (int i = 0; i < 20; ++i) message += hajime;  // 100 characters
  Rect calc{0, 0, 600, 0};
  const int h = DrawText(canvas, *font, message, calc, DT_WORDBREAK | DT_CALCRECT, {0, 0, 0});
  const int total = font->MeasureWidth(message);
  ASSERT_GT(total, 1200);
  EXPECT_EQ(h % font->Height(), 0);
  EXPECT_GE(h / font->Height(), (total + 599) / 600);
  EXPECT_LE(h / font->Height(), (total + 599) / 600 + 1);
  EXPECT_LE(calc.Width(), 600);
  EXPECT_GT(calc.Width(), 600 - font->MaxCharWidth());
}
