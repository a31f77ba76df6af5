// 8-bit surfaces: fills and DirectDraw-style blits without a clipper.
#include "platform/Surface.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Ids start at 1, so 0 is not among the first handed out. Relaxed ordering is enough because
// callers need only distinct numbers, not any ordering of other memory between threads.
uint64_t NewSurfaceId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// Negative sizes become 0, so Surface(-3, 10) has width 0 and no pixels. The pixel buffer is sized
// from the clamped members, which therefore have to be declared before pixels_ in the class.
Surface::Surface(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0),
      id_(NewSurfaceId()) {}

// The id is not copied: two surfaces with equal pixels still tell apart by id. changes_ is not
// carried over either.
Surface::Surface(const Surface& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      colorKey_(other.colorKey_),
      palette_(other.palette_),
      id_(NewSurfaceId()) {}

Surface::Surface(Surface&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      pixels_(std::move(other.pixels_)),
      colorKey_(other.colorKey_),
      palette_(std::move(other.palette_)),
      id_(NewSurfaceId()) {
  // The pixels have moved away, so the size must drop to 0 with them, or Bounds() would describe
  // rows that no longer exist. The emptied surface also gets a new id, since its contents are no
  // longer those its old id stood for.
  other.width_ = other.height_ = 0;
  other.id_ = NewSurfaceId();
}

Surface& Surface::operator=(const Surface& other) {
  // Assigning a surface to itself leaves id_ and changes_ as they were, because nothing has
  // changed.
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  colorKey_ = other.colorKey_;
  palette_ = other.palette_;
  // The contents are replaced as a whole, so the surface takes a new identity and its change count
  // starts over. An id remembered from before the assignment no longer matches.
  id_ = NewSurfaceId();
  changes_ = 0;
  return *this;
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = std::move(other.pixels_);
  colorKey_ = other.colorKey_;
  palette_ = std::move(other.palette_);
  id_ = NewSurfaceId();
  changes_ = 0;
  other.width_ = other.height_ = 0;
  other.id_ = NewSurfaceId();
  return *this;
}

// The rectangle is clipped to the surface, unlike in the blits below, which refuse one that sticks
// out. A rectangle wholly outside fills nothing.
void Surface::Fill(const Rect& rect, uint8_t index) {
  Rect r = rect.Intersect(Bounds());
  if (r.Empty()) return;
  for (int y = r.top; y < r.bottom; ++y) std::memset(Row(y) + r.left, index, r.Width());
}

namespace {

// Without a clipper DirectDraw refuses any rectangle that is empty or leaves
// its surface; the caller's picture is then left as it was.
bool Inside(const Rect& r, const Surface& s) {
  return !r.Empty() && r.left >= 0 && r.top >= 0 && r.right <= s.Width() && r.bottom <= s.Height();
}

// Both rectangles must have passed Inside(), as nothing is checked here. The destination has the
// size of sr, with its top left corner at (dx, dy).
void CopyRows(Surface& dst, int dx, int dy, const Surface& src, const Rect& sr, bool keyed) {
  const int w = sr.Width();
  const int h = sr.Height();
  // Asking for a keyed copy from a source without a colour key gives a plain copy.
  const bool useKey = keyed && src.ColorKey().has_value();
  const uint8_t key = useKey ? *src.ColorKey() : 0;
  // A copy within one surface whose rectangles overlap reads from a snapshot,
  // so it behaves as if the source were copied first.
  std::vector<uint8_t> snapshot;
  // Overlap matters only within one surface. Without the snapshot, memcpy would get overlapping
  // ranges, which it does not allow, and a downward copy would read rows it had already
  // overwritten.
  const bool overlap = (&dst == &src) && !sr.Intersect(Rect::FromSize(dx, dy, w, h)).Empty();
  if (overlap) {
    snapshot.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&snapshot[static_cast<size_t>(y) * w], src.Row(sr.top + y) + sr.left, w);
  }
  // Whole rows of two surfaces of one width are one block of memory.
  if (!useKey && !overlap && w == src.Width() && w == dst.Width() && dx == 0) {
    // sr.left needs no test of its own: a rectangle inside src and as wide as src can only start
    // at 0. The key and overlap cases are kept out because they need the pixel test or the
    // snapshot.
    std::memcpy(dst.Row(dy), src.Row(sr.top), static_cast<size_t>(w) * h);
    return;
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* s =
        overlap ? &snapshot[static_cast<size_t>(y) * w] : src.Row(sr.top + y) + sr.left;
    uint8_t* d = dst.Row(dy + y) + dx;
    if (!useKey) {
      std::memcpy(d, s, w);
    } else {
      for (int x = 0; x < w; ++x)
        if (s[x] != key) d[x] = s[x];
    }
  }
}

}  // namespace

// Equal sizes go to CopyRows; different sizes are stretched below. False means a rectangle was
// refused, and no pixel has been written then.
bool Surface::Blt(const Rect& dst, const Surface& src, const Rect& srcRect, bool useSourceKey) {
  if (!Inside(dst, *this) || !Inside(srcRect, src)) return false;
  if (dst.Width() == srcRect.Width() && dst.Height() == srcRect.Height()) {
    CopyRows(*this, dst.left, dst.top, src, srcRect, useSourceKey);
    return true;
  }
  // Stretching reads from a copy when source and destination are one surface.
  const Surface* from = &src;
  Rect fromRect = srcRect;
  Surface scratch(0, 0);
  if (&src == this) {
    scratch = Surface(srcRect.Width(), srcRect.Height());
    // The key is looked up on whichever surface is read from, so the copy has to carry it, or a
    // keyed stretch within one surface would turn opaque.
    scratch.SetColorKey(src.ColorKey());
    for (int y = 0; y < srcRect.Height(); ++y)
      std::memcpy(scratch.Row(y), src.Row(srcRect.top + y) + srcRect.left, srcRect.Width());
    from = &scratch;
    fromRect = scratch.Bounds();
  }
  const int dw = dst.Width(), dh = dst.Height();
  const int sw = fromRect.Width(), sh = fromRect.Height();
  const bool useKey = useSourceKey && from->ColorKey().has_value();
  const uint8_t key = useKey ? *from->ColorKey() : 0;
  // Nearest pixel: destination pixel i samples source pixel i * s / d.
  std::vector<int> columns(dw);
  // The column table is worked out once and reused for each row. Stretching 2 pixels to 5 gives
  // offsets 0, 0, 0, 1, 1, from 0/5, 2/5, 4/5, 6/5 and 8/5 rounded down. The product is taken in
  // 64 bits so that large sizes cannot overflow, and the offset stays below sw because x stays
  // below dw.
  for (int x = 0; x < dw; ++x)
    columns[x] = fromRect.left + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
  for (int y = 0; y < dh; ++y) {
    const int sy = fromRect.top + static_cast<int>(static_cast<int64_t>(y) * sh / dh);
    const uint8_t* s = from->Row(sy);
    uint8_t* d = Row(dst.top + y) + dst.left;
    if (useKey) {
      for (int x = 0; x < dw; ++x) {
        const uint8_t p = s[columns[x]];
        if (p != key) d[x] = p;
      }
    } else {
      for (int x = 0; x < dw; ++x) d[x] = s[columns[x]];
    }
  }
  return true;
}

// No stretching here: the destination takes its size from srcRect, so an empty srcRect is refused
// along with one that leaves either surface.
bool Surface::BltFast(int x, int y, const Surface& src, const Rect& srcRect, bool useSourceKey) {
  const Rect dst = Rect::FromSize(x, y, srcRect.Width(), srcRect.Height());
  if (!Inside(dst, *this) || !Inside(srcRect, src)) return false;
  CopyRows(*this, x, y, src, srcRect, useSourceKey);
  return true;
}

// Without a palette there is nothing to compare with, and index 0 is the answer.
uint8_t Surface::NearestIndex(Rgb color) const {
  return palette_ ? NearestPaletteIndex(*palette_, color) : 0;
}

uint8_t NearestPaletteIndex(const Palette& palette, Rgb color) {
  int best = 0;
  // With 8-bit channels the largest squared distance is 3 * 255 * 255 = 195075, far below 1 << 30,
  // so entry 0 is taken at first and best is set from a real entry.
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = int(palette[i].r) - color.r;
    const int dg = int(palette[i].g) - color.g;
    const int db = int(palette[i].b) - color.b;
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near entries. An exact match ends
    // the search, as nothing can be nearer.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace platform
