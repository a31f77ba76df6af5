// Text drawing of CP932 (Shift-JIS) byte strings, standing in for GDI's
// DrawText with the formats the game uses. FreeType renders a Japanese
// proportional gothic found through fontconfig (IPAPGothic first).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Types.h"

namespace platform {

class Canvas;
class Surface;

// DrawText format flags (Win32 values).
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_EXPANDTABS = 0x0040;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;

// What the game asks for: a LOGFONT in short. height < 0 is a character height
// in pixels (GDI's convention), weight 700 is bold. face is CP932 bytes; faces we
// do not have ("ＭＳ Ｐゴシック") fall back to the configured Japanese gothic.
struct FontSpec {
  int height = -16;
  int weight = 700;
  std::string face;
};

class Font {
 public:
  virtual ~Font() = default;
  // Never null: without any usable font file a built-in fallback draws boxes.
  static std::shared_ptr<Font> Create(const FontSpec& spec);

  virtual int Height() const = 0;  // tmHeight: ascent + descent
  virtual int Ascent() const = 0;
  virtual int MaxCharWidth() const = 0;  // tmMaxCharWidth
  virtual int AveCharWidth() const = 0;  // tmAveCharWidth
  // Advance width of one CP932 string on a single line (no wrapping).
  virtual int MeasureWidth(std::string_view cp932) const = 0;
  // The font file in use, for logs and tests ("" for the fallback).
  virtual std::string FilePath() const = 0;
};

// Draws text into rect with the given format; returns the height of the text
// drawn (as DrawText does). With DT_CALCRECT nothing is drawn and rect is set
// to the size the text needs. '\n' always breaks a line; with DT_WORDBREAK lines
// also break at spaces and between double-byte characters to fit the width.
int DrawText(Canvas& canvas, const Font& font, std::string_view cp932, Rect& rect, uint32_t format,
             Rgb color);
// The same onto an 8-bit surface, the colour matched to its attached palette
// (no antialiasing: every covered pixel takes the index).
int DrawText(Surface& surface, const Font& font, std::string_view cp932, Rect& rect,
             uint32_t format, Rgb color);

}  // namespace platform
