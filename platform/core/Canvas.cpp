// True-colour window pixels with palette-index and transparent pixels.
#include "platform/Canvas.h"

#include <cmath>

#include "platform/Surface.h"

namespace platform {

Canvas::Canvas(int width, int height, CanvasPixel fill) { Resize(width, height, fill); }

void Canvas::Resize(int width, int height, CanvasPixel fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
  clip_ = Bounds();
}

void Canvas::Fill(const Rect& rect, CanvasPixel pixel) {
  const Rect r = rect.Intersect(clip_);
  for (int y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, pixel);
}

void Canvas::Invert(const Rect& rect) {
  const Rect r = rect.Intersect(clip_);
  for (int y = r.top; y < r.bottom; ++y) {
    CanvasPixel* p = Row(y);
    for (int x = r.left; x < r.right; ++x) {
      // Transparent pixels have no colour of their own to invert; leaving them
      // keeps a second inversion an exact undo.
      if (p[x] == kTransparent) continue;
      p[x] ^= IsIndexPixel(p[x]) ? 0xFFu : 0xFFFFFFu;
    }
  }
}

void Canvas::CopyIndexed(int x, int y, const Surface& src, const Rect& srcRect) {
  // Clip the source to its surface, move the destination with it, then clip both.
  Rect s = srcRect.Intersect(src.Bounds());
  if (s.Empty()) return;
  Rect d =
      Rect::FromSize(x + (s.left - srcRect.left), y + (s.top - srcRect.top), s.Width(), s.Height());
  const Rect dc = d.Intersect(clip_);
  if (dc.Empty()) return;
  const int sx = s.left + (dc.left - d.left);
  const int sy = s.top + (dc.top - d.top);
  for (int row = 0; row < dc.Height(); ++row) {
    const uint8_t* in = src.Row(sy + row) + sx;
    CanvasPixel* out = Row(dc.top + row) + dc.left;
    for (int col = 0; col < dc.Width(); ++col) out[col] = IndexPixel(in[col]);
  }
}

void Canvas::Copy(int x, int y, const Canvas& src, const Rect& srcRect) {
  Rect s = srcRect.Intersect(src.Bounds());
  if (s.Empty()) return;
  Rect d =
      Rect::FromSize(x + (s.left - srcRect.left), y + (s.top - srcRect.top), s.Width(), s.Height());
  const Rect dc = d.Intersect(clip_);
  if (dc.Empty()) return;
  const int sx = s.left + (dc.left - d.left);
  const int sy = s.top + (dc.top - d.top);
  if (&src == this) {
    // Same canvas: go through a copy so overlapping moves stay correct.
    std::vector<CanvasPixel> tmp(static_cast<size_t>(dc.Width()) * dc.Height());
    for (int row = 0; row < dc.Height(); ++row)
      std::copy_n(src.Row(sy + row) + sx, dc.Width(),
                  tmp.begin() + static_cast<ptrdiff_t>(row) * dc.Width());
    for (int row = 0; row < dc.Height(); ++row)
      std::copy_n(tmp.begin() + static_cast<ptrdiff_t>(row) * dc.Width(), dc.Width(),
                  Row(dc.top + row) + dc.left);
    return;
  }
  for (int row = 0; row < dc.Height(); ++row)
    std::copy_n(src.Row(sy + row) + sx, dc.Width(), Row(dc.top + row) + dc.left);
}

void Canvas::Blend(int x, int y, Rgb color, uint8_t coverage) {
  if (coverage == 0 || !clip_.Contains({x, y})) return;
  CanvasPixel& p = Row(y)[x];
  if (coverage == 255) {
    p = RgbPixel(color);
    return;
  }
  if ((p >> 24) != 0xFF) {
    // Below lies the palette picture (or a palette pixel) whose colour is not
    // known here: half-covered pixels are drawn solid, the rest are left out.
    if (coverage >= 128) p = RgbPixel(color);
    return;
  }
  const unsigned a = coverage, na = 255 - coverage;
  const unsigned r = ((p >> 16) & 0xFF) * na + color.r * a;
  const unsigned g = ((p >> 8) & 0xFF) * na + color.g * a;
  const unsigned b = (p & 0xFF) * na + color.b * a;
  p = 0xFF000000u | (((r + 127) / 255) << 16) | (((g + 127) / 255) << 8) | ((b + 127) / 255);
}

CanvasPixel ProgramIconPixel(int x, int y, int size) {
  const float c = (size - 1) / 2.0f, r = size / 2.0f;
  const float dx = x - c, dy = y - c;
  const float d = std::sqrt(dx * dx + dy * dy) / r;  // 0 centre .. 1 edge
  // The star: |dx|^(1/2) + |dy|^(1/2) below a bound gives four points.
  const float star = std::sqrt(std::fabs(dx) / r) + std::sqrt(std::fabs(dy) / r);
  CanvasPixel color = kTransparent;
  if (d < 1.0f) color = 0xFF1A2A6Cu;                                  // night blue
  if (d < 0.9f && d > 0.72f) color = 0xFFE0B040u;                     // gold ring
  if (star < 0.95f) color = star < 0.5f ? 0xFFC080F0u : 0xFF8040B0u;  // violet star
  return color;
}

void DrawProgramIcon(Canvas& canvas, int x, int y, int size) {
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col)
      if (const CanvasPixel p = ProgramIconPixel(col, row, size); p != kTransparent)
        if (canvas.Clip().Contains({x + col, y + row})) canvas.Set(x + col, y + row, p);
}

}  // namespace platform
