// Darkened backdrops of translucent windows.
#include "game/graphics/Backdrop.h"

#include <unordered_map>

namespace graphics {

namespace {

// A kind's factors in tenths, so that the truncation is exact.
platform::Rgb Darkened(int kind, int r, int g, int b) {
  // Starts from the factors for any kind other than 0 and 1. For kind 1, a channel value of 255
  // gives 255 * 6 / 10 = 153 in red and green and 255 * 8 / 10 = 204 in blue.
  int fr = 5, fg = 5, fb = 5;
  if (kind == 0) fr = fg = fb = 7;
  if (kind == 1) {
    fr = fg = 6;
    fb = 8;
  }
  return {static_cast<uint8_t>(r * fr / 10), static_cast<uint8_t>(g * fg / 10),
          static_cast<uint8_t>(b * fb / 10)};
}

}  // namespace

// Matching happens once per palette entry, so an indexed pixel later costs one table lookup. The
// table holds for this palette only and must be rebuilt when the colours change.
std::array<uint8_t, 256> BackdropRemap(const platform::Palette& palette, int kind) {
  std::array<uint8_t, 256> remap{};
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry& e = palette[i];
    remap[i] = platform::NearestPaletteIndex(palette, Darkened(kind, e.r, e.g, e.b));
  }
  return remap;
}

platform::Rect BackdropArea(int x, int y, int width, int height) {
  // Rounds up to a multiple of 4: 13 becomes 16 and 16 stays 16. A size of zero or less gives 0.
  const int w = width > 0 ? (width + 3) / 4 * 4 : 0;
  const int h = height > 0 ? (height + 3) / 4 * 4 : 0;
  return platform::Rect::FromSize(x + 3, y + 3, w, h);
}

platform::Surface DarkenedBackdrop(const platform::Canvas& snapshot,
                                   const platform::Palette& palette, int kind) {
  platform::Surface out(snapshot.Width(), snapshot.Height());
  if (snapshot.Width() <= 0 || snapshot.Height() <= 0) return out;
  const auto remap = BackdropRemap(palette, kind);
  // Window pixels come in few colours (faces, frames, text): match each once.
  std::unordered_map<uint32_t, uint8_t> nearest;
  for (int y = 0; y < snapshot.Height(); ++y) {
    const platform::CanvasPixel* src = snapshot.Row(y);
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < snapshot.Width(); ++x) {
      const platform::CanvasPixel p = src[x];
      if (platform::IsIndexPixel(p)) {
        // The low byte of an index pixel is its palette index.
        dst[x] = remap[p & 0xFF];
      } else if ((p >> 24) == 0xFF) {
        // try_emplace reports whether the colour is new, so the palette search runs on its first
        // appearance only.
        auto [it, added] = nearest.try_emplace(p, uint8_t{0});
        if (added)
          it->second = platform::NearestPaletteIndex(
              palette, Darkened(kind, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        dst[x] = it->second;
      } else {
        // A pixel that is neither an index nor fully opaque is treated as palette entry 0.
        dst[x] = remap[0];
      }
    }
  }
  return out;
}

platform::Surface DarkenedBackdrop(const platform::Surface& picture,
                                   const platform::Palette& palette, int x, int y, int width,
                                   int height, int kind) {
  // The same rounding and offset of 3 as in BackdropArea, so both overloads cover the same area
  // for the same window.
  const int w = width > 0 ? (width + 3) / 4 * 4 : 0;
  const int h = height > 0 ? (height + 3) / 4 * 4 : 0;
  platform::Surface out(w, h);
  if (w == 0 || h == 0) return out;
  const auto remap = BackdropRemap(palette, kind);
  const int left = x + 3, top = y + 3;
  for (int row = 0; row < h; ++row) {
    const int sy = top + row;
    // Rows outside the picture are left as the new surface has them, and so are columns outside it
    // below. A window may therefore hang over any edge.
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
