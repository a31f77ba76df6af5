// Line breaking of DrawText, exposed for the tests and for measuring.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::text {

class RasterFont;

// One character of a text: its bytes, width and what it means for breaking.
struct TextUnit {
  size_t pos = 0;
  size_t len = 0;
  int width = 0;
  uint32_t codePoint = 0;
  bool newline = false;
  bool space = false;
  bool japanese = false;   // double-byte or half-width kana: a line may break beside it
  bool underline = false;  // after a '&' prefix
};

struct TextLine {
  size_t begin = 0;  // unit indices
  size_t end = 0;
  int width = 0;  // without trailing spaces
};

std::vector<TextUnit> SplitUnits(const RasterFont& font, std::string_view cp932, uint32_t format);
// '\n' always ends a line (except with DT_SINGLELINE); with DT_WORDBREAK a
// line also ends before a word that does not fit: words break at spaces and
// beside Japanese characters, and a word longer than the line by characters.
std::vector<TextLine> BreakLines(const std::vector<TextUnit>& units, int maxWidth, uint32_t format);

}  // namespace platform::text
