// Drawing texts whose characters start with the last bytes of the lead-byte
// ranges: each is one glyph, as wide as a double-byte character.
#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/Text.h"
#include "platform/text/Layout.h"
#include "platform/text/RasterFont.h"

using namespace platform;

namespace {

// Fixed advances: 8 for single-byte characters, 16 for double-byte ones;
// every glyph a solid block.
class BlockFont : public text::RasterFont {
 public:
  int Height() const override { return 20; }
  int Ascent() const override { return 16; }
  int MaxCharWidth() const override { return 16; }
  int AveCharWidth() const override { return 8; }
  std::string FilePath() const override { return "blocks"; }
  const text::Glyph& GlyphFor(uint32_t cp) const override {
    return cp < 0x100 || (cp >= 0xFF61 && cp <= 0xFF9F) ? narrow_ : wide_;
  }

 private:
  static text::Glyph Block(int w) {
    return {w, 16, 0, 16, w, std::vector<uint8_t>(static_cast<size_t>(w) * 16, 255)};
  }
  text::Glyph narrow_ = Block(8), wide_ = Block(16);
};

// Columns with ink on the glyphs' row.
int InkWidth(const Canvas& canvas) {
  int right = 0;
  for (int x = 0; x < canvas.Width(); ++x)
    if (canvas.At(x, 8) != kTransparent) right = x + 1;
  return right;
}

TEST(TextLead, EveryLeadByteEndDrawsOneGlyphPerCharacter) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint32_t> codePoints;
  } cases[] = {
      {"檗沾", "\x9F\x40\x9F\x9E", {0x6A97, 0x6CBE}},
      {"0x81", "\x81\x41\x81\x5C", {0x3001, 0x2015}},  // 、―
      {"0x9F", "\x9F\x41\x9F\x5C", {0x8617, 0x6B43}},  // 蘗歃
      {"0xE0", "\xE0\x40\xE0\x41", {0x6F3E, 0x6F13}},  // 漾漓
      {"0xFC", "\xFC\x40\xFC\x4B", {0x9ADC, 0x9ED1}},  // 髜黑
  };
  BlockFont font;
  for (const Case& c : cases) {
    const auto units = text::SplitUnits(font, c.text, DT_SINGLELINE);
    ASSERT_EQ(units.size(), 2u) << c.what;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(units[i].len, 2u) << c.what;
      EXPECT_EQ(units[i].codePoint, c.codePoints[i]) << c.what << " " << i;
      EXPECT_TRUE(units[i].japanese) << c.what;
    }
    EXPECT_EQ(font.MeasureWidth(c.text), 32) << c.what;
    Canvas canvas(100, 20);
    Rect r{0, 0, 100, 20};
    DrawText(canvas, font, c.text, r, DT_SINGLELINE, {0, 0, 0});
    EXPECT_EQ(InkWidth(canvas), 32) << c.what;
  }
}

}  // namespace
