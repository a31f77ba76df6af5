// The client-area pixels of a child window. Child windows (the game's framed
// windows, buttons, the movie window) paint in true colour over the palette
// picture, as the system's static colours did; a pixel may instead refer to a
// palette index, which then follows the hardware palette (a translucent
// window's darkened backdrop).
#pragma once

#include <vector>

#include "Types.h"

namespace platform {

class Surface;

// A canvas pixel: 0xFFrrggbb is a true colour; 0x01000000 | index is a palette
// index resolved at composition; 0x00000000 is transparent (the picture below
// shows through).
using CanvasPixel = uint32_t;
constexpr CanvasPixel kTransparent = 0;
inline CanvasPixel RgbPixel(Rgb c) {
  return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}
inline CanvasPixel IndexPixel(uint8_t index) { return 0x01000000u | index; }
inline bool IsIndexPixel(CanvasPixel p) { return (p >> 24) == 0x01; }

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, CanvasPixel fill = kTransparent);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  void Resize(int width, int height, CanvasPixel fill = kTransparent);

  CanvasPixel* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const CanvasPixel* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  CanvasPixel At(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, CanvasPixel p) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) Row(y)[x] = p;
  }

  // All of these clip to the canvas and to the clip rectangle.
  void Fill(const Rect& rect, CanvasPixel pixel);
  void FillRgb(const Rect& rect, Rgb color) { Fill(rect, RgbPixel(color)); }
  // InvertRect: true colours invert their RGB bits, palette pixels their index bits.
  void Invert(const Rect& rect);
  // Copies an 8-bit surface region as palette-index pixels.
  void CopyIndexed(int x, int y, const Surface& src, const Rect& srcRect);
  // Copies a region of another canvas.
  void Copy(int x, int y, const Canvas& src, const Rect& srcRect);
  // Blends a coverage value 0..255 of a colour into a pixel (text drawing).
  void Blend(int x, int y, Rgb color, uint8_t coverage);

  // Drawing is limited to this rectangle (the invalid region while painting).
  void SetClip(const Rect& clip) { clip_ = clip.Intersect(Bounds()); }
  void ResetClip() { clip_ = Bounds(); }
  const Rect& Clip() const { return clip_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<CanvasPixel> pixels_;
  Rect clip_{};
};

// The program's icon, `size` pixels square: a violet star in a gold ring on
// night blue, transparent outside the disc. The desktop window's icon is the
// same picture.
CanvasPixel ProgramIconPixel(int x, int y, int size);
void DrawProgramIcon(Canvas& canvas, int x, int y, int size);

}  // namespace platform
