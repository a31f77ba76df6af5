// What text layout needs of a font: glyph coverage bitmaps and advances in
// whole pixels, cached per code point. Every Font made by Font::Create is one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Text.h"

namespace platform::text {

struct Glyph {
  int width = 0;  // bitmap size
  int height = 0;
  int left = 0;                   // bitmap origin relative to the pen on the baseline
  int top = 0;                    // rows above the baseline
  int advance = 0;                // pen movement in pixels
  std::vector<uint8_t> coverage;  // width * height, 0..255
};

class RasterFont : public Font {
 public:
  virtual const Glyph& GlyphFor(uint32_t codePoint) const = 0;
  // Width of one CP932 character (one or two bytes); control characters are 0.
  int CharWidth(std::string_view cp932Char) const;
  int MeasureWidth(std::string_view cp932) const override;
};

}  // namespace platform::text
