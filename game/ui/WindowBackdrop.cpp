/*
 * Makes the darkened picture behind a translucent window. When the graphics header is found at
 * compile time the call is passed on to it; otherwise the pixels are remapped here.
 */
#include "game/ui/WindowBackdrop.h"

#if __has_include("game/graphics/Backdrop.h")
#include "game/graphics/Backdrop.h"
#define KIVORA_UI_HAVE_GRAPHICS_BACKDROP 1
#endif

namespace ui {

#if KIVORA_UI_HAVE_GRAPHICS_BACKDROP
platform::Surface MakeBackdrop(const platform::Surface& picture, const platform::Palette& palette,
                               int x, int y, int width, int height, int kind) {
  return DarkenedBackdrop(picture, palette, x, y, width, height, kind);
}
#else
// Stand-in until the graphics library provides the snapshot: the same
// darkening by a 256-entry remap of the palette.
platform::Surface MakeBackdrop(const platform::Surface& picture, const platform::Palette& palette,
                               int x, int y, int width, int height, int kind) {
  // Rounds up to a multiple of 4, so 181 becomes 184.
  const int w = (width + 3) / 4 * 4;
  const int h = (height + 3) / 4 * 4;
  platform::Surface out(w > 0 ? w : 0, h > 0 ? h : 0);
  double fr = 0.5, fg = 0.5, fb = 0.5;
  if (kind == 0) fr = fg = fb = 0.7;
  // Blue is darkened least, which gives this kind a bluish tint.
  if (kind == 1) { fr = 0.6; fg = 0.6; fb = 0.8; }
  // The nearest colour is searched once per palette index rather than once per pixel.
  uint8_t remap[256];
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry& e = palette[i];
    remap[i] = platform::NearestPaletteIndex(
        palette, {static_cast<uint8_t>(e.r * fr), static_cast<uint8_t>(e.g * fg),
                  static_cast<uint8_t>(e.b * fb)});
  }
  for (int row = 0; row < out.Height(); ++row) {
    // x and y are the outer corner, so output pixel (0, 0) comes from (x + 3, y + 3).
    const int sy = y + 3 + row;
    uint8_t* dst = out.Row(row);
    for (int col = 0; col < out.Width(); ++col) {
      const int sx = x + 3 + col;
      const bool inside = sx >= 0 && sy >= 0 && sx < picture.Width() && sy < picture.Height();
      // Pixels beyond the picture's edge become index 0 instead of being read.
      dst[col] = inside ? remap[picture.At(sx, sy)] : 0;
    }
  }
  return out;
}
#endif

}  // namespace ui
