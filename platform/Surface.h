// An 8-bit off-screen picture with an optional source colour key, the way the
// game used DirectDraw surfaces. Pure memory: both back ends share this code.
#pragma once

#include <memory>
#include <optional>

#include "Types.h"

namespace platform {

class Surface {
 public:
  Surface(int width, int height);  // filled with index 0
  // A copy is another picture: it starts a change history of its own.
  Surface(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(const Surface& other);
  Surface& operator=(Surface&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return width_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  // Direct access stands in for Lock/Unlock. Writable access counts as a
  // change (see Changes()).
  uint8_t* Pixels() {
    ++changes_;
    return pixels_.data();
  }
  const uint8_t* Pixels() const { return pixels_.data(); }
  uint8_t* Row(int y) {
    ++changes_;
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint8_t At(int x, int y) const { return Row(y)[x]; }

  // Who draws again only what changed needs to know that nobody else drew
  // in between: the surface's identity (unique per construction, copy or
  // assignment) and how many times its pixels were open for writing. Equal
  // stamps mean equal pixels; different ones may still hold the same.
  struct Stamp {
    uint64_t id = 0;
    uint64_t changes = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp ChangeStamp() const { return {id_, changes_}; }

  // Source colour key: pixels of this index are skipped by keyed blits.
  void SetColorKey(std::optional<uint8_t> key) { colorKey_ = key; }
  std::optional<uint8_t> ColorKey() const { return colorKey_; }

  // The palette the surface's pixels refer to (attached like a DirectDraw palette);
  // GDI-style drawing with RGB colours matches against it. May be null.
  void AttachPalette(std::shared_ptr<const Palette> palette) { palette_ = std::move(palette); }
  const std::shared_ptr<const Palette>& AttachedPalette() const { return palette_; }

  // Fills the rectangle (clipped to the surface) with one index.
  void Fill(const Rect& rect, uint8_t index);

  // DirectDraw Blt without a clipper: both rectangles must lie inside their
  // surfaces, otherwise nothing is drawn and false is returned. A destination of
  // another size stretches or shrinks (nearest pixel). useSourceKey skips the
  // source's colour-key pixels (a surface without a key copies everything).
  bool Blt(const Rect& dst, const Surface& src, const Rect& srcRect, bool useSourceKey);

  // DirectDraw BltFast: an unscaled copy to (x, y); fails like Blt when the
  // rectangle does not fit.
  bool BltFast(int x, int y, const Surface& src, const Rect& srcRect, bool useSourceKey);

  // Index of the palette entry nearest to a colour (GDI's colour matching);
  // 0 without a palette.
  uint8_t NearestIndex(Rgb color) const;

 private:
  int width_;
  int height_;
  Bytes pixels_;
  std::optional<uint8_t> colorKey_;
  std::shared_ptr<const Palette> palette_;
  uint64_t id_;
  uint64_t changes_ = 0;
};

// Nearest entry by squared RGB distance; the first of equals wins.
uint8_t NearestPaletteIndex(const Palette& palette, Rgb color);

}  // namespace platform
