// Darkened backdrops of translucent windows.
#include "game/graphics/Backdrop.h"

namespace graphics {

std::array<uint8_t, 256> BackdropRemap(const platform::Palette& palette, int kind) {
  // Factors in tenths, so that the truncation is exact.
  int fr = 5, fg = 5, fb = 5;
  if (kind == 0) fr = fg = fb = 7;
  if (kind == 1) {
    fr = fg = 6;
    fb = 8;
  }
  std::array<uint8_t, 256> remap{};
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry& e = palette[i];
    const platform::Rgb dark{static_cast<uint8_t>(e.r * fr / 10),
                             static_cast<uint8_t>(e.g * fg / 10),
                             static_cast<uint8_t>(e.b * fb / 10)};
    remap[i] = platform::NearestPaletteIndex(palette, dark);
  }
  return remap;
}

platform::Surface DarkenedBackdrop(const platform::Surface& picture,
                                   const platform::Palette& palette, int x, int y, int width,
                                   int height, int kind) {
  const int w = width > 0 ? (width + 3) / 4 * 4 : 0;
  const int h = height > 0 ? (height + 3) / 4 * 4 : 0;
  platform::Surface out(w, h);
  if (w == 0 || h == 0) return out;
  const auto remap = BackdropRemap(palette, kind);
  const int left = x + 3, top = y + 3;
  for (int row = 0; row < h; ++row) {
    const int sy = top + row;
    if (sy < 0 || sy >= picture.Height()) continue;
    const uint8_t* src = picture.Row(sy);
    uint8_t* dst = out.Row(row);
    for (int col = 0; col < w; ++col) {
      const int sx = left + col;
      if (sx >= 0 && sx < picture.Width()) dst[col] = remap[src[sx]];
    }
  }
  return out;
}

}  // namespace graphics
