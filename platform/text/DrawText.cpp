// DrawText for CP932 strings: line breaking, alignment, clipping and the
// glyph drawing onto a window canvas (antialiased) or an 8-bit surface.
#include "platform/Canvas.h"
#include "platform/Cp932.h"
#include "platform/Surface.h"
#include "platform/text/FontFile.h"
#include "platform/text/Layout.h"
#include "platform/text/RasterFont.h"

namespace platform {

namespace text {

namespace {

// Reads ch[0], so ch must not be empty. Any double-byte character counts, full-width letters and
// punctuation included, and BreakLines allows a break on either side of one.
bool IsJapaneseChar(std::string_view ch) {
  const auto b = static_cast<uint8_t>(ch[0]);
  return ch.size() == 2 || (b >= 0xA1 && b <= 0xDF);  // double-byte or half-width kana
}

}  // namespace

// Makes one unit per character, with pos and len as byte offsets into cp932. "A&B&&C" gives A, an
// underlined B, a plain & and C. An & that ends the string has nothing to underline and stays a
// character.
std::vector<TextUnit> SplitUnits(const RasterFont& font, std::string_view cp932, uint32_t format) {
  std::vector<TextUnit> units;
  units.reserve(cp932.size());
  const bool prefixes = (format & DT_NOPREFIX) == 0;
  bool underlineNext = false;
  for (size_t i = 0; i < cp932.size();) {
    const size_t n = Cp932CharLength(cp932, i);
    const std::string_view ch = cp932.substr(i, n);
    // GDI's prefix character: "&x" underlines x, "&&" is one '&'.
    if (prefixes && ch == "&" && !underlineNext && i + 1 < cp932.size()) {
      underlineNext = true;
      i += n;
      continue;
    }
    TextUnit u;
    u.pos = i;
    u.len = n;
    u.newline = ch == "\n";
    u.space = ch == " ";
    u.japanese = IsJapaneseChar(ch);
    u.underline = underlineNext && !(ch == "&");
    // The Japanese gothics draw the single-byte 0x5C as a yen sign, and the
    // games write prices with it.
    u.codePoint = ch == "\\" ? 0xA5 : CodePointOf(ch);
    u.width = u.newline ? 0 : font.CharWidth(ch);
    underlineNext = false;
    units.push_back(u);
    i += n;
  }
  return units;
}

// Lines are half-open ranges of unit indexes. A newline ends its line and belongs to none, so
// "a\n" is one line and "a\n\nb" is three, the middle one empty.
std::vector<TextLine> BreakLines(const std::vector<TextUnit>& units, int maxWidth,
                                 uint32_t format) {
  std::vector<TextLine> lines;
  const size_t n = units.size();
  if (n == 0) return lines;
  // Newlines stay in the range here as zero-width units that Render skips. Trailing spaces count
  // towards this width, unlike in emit.
  if (format & DT_SINGLELINE) {
    TextLine line{0, n, 0};
    for (const TextUnit& u : units) line.width += u.width;
    lines.push_back(line);
    return lines;
  }
  const bool wrap = (format & DT_WORDBREAK) != 0;
  // Looks at units[i - 1], so i must be at least 1; the i > start test at the call ensures that.
  // Refusing a break before a space keeps spaces at the end of the line they follow.
  auto breakBefore = [&](size_t i) {
    if (units[i].space || units[i].newline) return false;
    return units[i - 1].space || units[i].japanese || units[i - 1].japanese;
  };
  auto emit = [&](size_t begin, size_t end) {
    // Trailing spaces take no room.
    int width = 0, pending = 0;
    for (size_t k = begin; k < end; ++k) {
      if (units[k].space) {
        pending += units[k].width;
      } else {
        width += pending + units[k].width;
        pending = 0;
      }
    }
    lines.push_back({begin, end, width});
  };
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    int width = 0;
    bool inkSeen = false;
    size_t lastBreak = 0;  // 0 = none (a break is never before the first unit)
    for (;;) {
      if (i == n) {
        emit(start, i);
        break;
      }
      const TextUnit& u = units[i];
      if (u.newline) {
        emit(start, i);
        ++i;
        break;
      }
      // Recorded before the overflow test, so a break right before the unit that overflows can be
      // used. With 8-pixel units and a maxWidth of 40, "ab cdef" overflows at e and goes back to
      // c, giving "ab " (width 16) and "cdef".
      if (wrap && i > start && breakBefore(i)) lastBreak = i;
      // Spaces may hang past the edge. Requiring inkSeen puts at least one visible unit on a line
      // before it can overflow, so the loop still advances when maxWidth is narrower than a
      // character or zero.
      if (wrap && !u.space && inkSeen && width + u.width > maxWidth) {
        if (lastBreak > start) {
          emit(start, lastBreak);
          i = lastBreak;
        } else {
          emit(start, i);  // one word wider than the line: break between characters
        }
        break;
      }
      if (!u.space) inkSeen = true;
      width += u.width;
      ++i;
    }
  }
  return lines;
}

namespace {

// Where each line goes; shared by both targets.
struct Placement {
  std::vector<TextUnit> units;
  std::vector<TextLine> lines;
  int firstY = 0;
  int resultHeight = 0;
};

// Wraps at the width rect comes in with; only DT_CALCRECT changes rect, and it returns before any
// vertical alignment.
Placement Place(const RasterFont& font, std::string_view cp932, Rect& rect, uint32_t format) {
  Placement p;
  p.units = SplitUnits(font, cp932, format);
  p.lines = BreakLines(p.units, rect.Width(), format);
  const int lineHeight = font.Height();
  const int total = static_cast<int>(p.lines.size()) * lineHeight;
  p.firstY = rect.top;
  p.resultHeight = total;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const TextLine& l : p.lines) widest = std::max(widest, l.width);
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return p;
  }
  // For a rect from 10 to 50 and a 16-pixel line, centring gives firstY 22 and a result of 28,
  // measured from rect.top to the foot of the text. DT_BOTTOM wins if both flags are set.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
    p.firstY = (format & DT_BOTTOM) ? rect.bottom - lineHeight
                                    : rect.top + (rect.Height() - lineHeight) / 2;
    p.resultHeight = p.firstY - rect.top + total;
  }
  return p;
}

// Calls plot only for pixels inside clip, so the plot functions do no bounds checks of their own.
template <typename Plot>
void Render(const RasterFont& font, const Placement& p, const Rect& rect, uint32_t format,
            const Rect& clip, Plot plot) {
  if (clip.Empty()) return;
  const int lineHeight = font.Height();
  const int ascent = font.Ascent();
  for (size_t li = 0; li < p.lines.size(); ++li) {
    const TextLine& line = p.lines[li];
    const int top = p.firstY + static_cast<int>(li) * lineHeight;
    if (top >= clip.bottom || top + lineHeight <= clip.top) continue;
    int x = rect.left;
    // Uses the width from BreakLines, so trailing spaces of a wrapped line do not shift it. A line
    // wider than rect starts left of it and is cut by clip.
    if (format & DT_CENTER)
      x = rect.left + (rect.Width() - line.width) / 2;
    else if (format & DT_RIGHT)
      x = rect.right - line.width;
    const int baseline = top + ascent;
    for (size_t k = line.begin; k < line.end; ++k) {
      const TextUnit& u = p.units[k];
      // Control characters such as tabs also measure zero in CharWidth, so they draw nothing.
      if (u.newline || u.width == 0) continue;
      const Glyph& g = font.GlyphFor(u.codePoint);
      // The glyph's top counts upwards from the baseline while y grows downwards: baseline 14 and
      // top 12 put the first row at y 2.
      const int gx = x + g.left, gy = baseline - g.top;
      for (int row = 0; row < g.height; ++row) {
        const int y = gy + row;
        if (y < clip.top || y >= clip.bottom) continue;
        const uint8_t* cov = &g.coverage[static_cast<size_t>(row) * g.width];
        for (int col = 0; col < g.width; ++col) {
          const int px = gx + col;
          if (cov[col] != 0 && px >= clip.left && px < clip.right) plot(px, y, cov[col]);
        }
      }
      if (u.underline) {
        const int y = baseline + 1;
        if (y >= clip.top && y < clip.bottom)
          for (int px = std::max(x, clip.left); px < std::min(x + u.width, clip.right); ++px)
            plot(px, y, 255);
      }
      // Advances by the measured width, which keeps the drawing in step with the line widths used
      // for wrapping and alignment.
      x += u.width;
    }
  }
}

// Null for a font of another kind; both DrawText overloads then return 0 and leave rect as it was.
const RasterFont* AsRaster(const Font& font) { return dynamic_cast<const RasterFont*>(&font); }

}  // namespace

}  // namespace text

int DrawText(Canvas& canvas, const Font& font, std::string_view cp932, Rect& rect, uint32_t format,
             Rgb color) {
  const text::RasterFont* raster = text::AsRaster(font);
  if (raster == nullptr) return 0;
  const text::Placement p = text::Place(*raster, cp932, rect, format);
  if (format & DT_CALCRECT) return p.resultHeight;
  // DT_NOCLIP lifts only the limit of rect; the canvas's own clip still holds.
  const Rect clip = (format & DT_NOCLIP) ? canvas.Clip() : rect.Intersect(canvas.Clip());
  text::Render(*raster, p, rect, format, clip,
               [&](int x, int y, uint8_t coverage) { canvas.Blend(x, y, color, coverage); });
  return p.resultHeight;
}

int DrawText(Surface& surface, const Font& font, std::string_view cp932, Rect& rect,
             uint32_t format, Rgb color) {
  const text::RasterFont* raster = text::AsRaster(font);
  if (raster == nullptr) return 0;
  const text::Placement p = text::Place(*raster, cp932, rect, format);
  if (format & DT_CALCRECT) return p.resultHeight;
  const Rect clip = (format & DT_NOCLIP) ? surface.Bounds() : rect.Intersect(surface.Bounds());
  const uint8_t index = surface.NearestIndex(color);
  // No antialiasing on 8-bit pictures: a pixel is either the colour or untouched.
  text::Render(*raster, p, rect, format, clip, [&](int x, int y, uint8_t coverage) {
    // Half coverage is the threshold: 127 leaves the pixel alone, 128 sets it, and underlines,
    // plotted at 255, always pass.
    if (coverage >= 128) surface.Row(y)[x] = index;
  });
  return p.resultHeight;
}

}  // namespace platform
