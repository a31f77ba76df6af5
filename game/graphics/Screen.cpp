// The screen: back buffer, presents, palette, colour tone, flashes and shakes.
#include "game/graphics/Screen.h"

#include <algorithm>
#include <cstdlib>

#include "game/graphics/Bitmap.h"

namespace graphics {

using platform::Palette;
using platform::Point;
using platform::Rect;
using platform::Surface;

// Keeps the picture in a back buffer and brings it and its palette to the display through the
// ScreenDevice. Drawing stays invisible until a present method copies it to the primary surface,
// which they do through CopyToWindow. Colours take a separate path: BasePalette holds the untinted
// set, TintedPalette derives a tinted one from it, ShownPalette is the set meant to stay, and
// WritePalette passes a set to the palette object and the device. Flashes write a set without
// making it shown, so a plain WritePalette() afterwards brings the lasting colours back.
Screen::Screen(platform::Window* window, bool fullScreen, int width, int height,
               ScreenDevice& device)
    : device_(device),
      window_(window),
      fullScreen_(fullScreen),
      width_(width),
      height_(height),
      backBuffer_(width, height),
      paletteObject_(std::make_shared<Palette>()) {
  ScreenTint = Tint{};
  // Until the first bitmap palette arrives the palette holds the static
  // colours and black.
  for (int i = 0; i < 256; ++i) BasePalette[i] = {0, 0, 0, 0};
  ApplyStaticColors(BasePalette);
  ShownPalette = BasePalette;
  *paletteObject_ = BasePalette;
  // The picture is always 640x480; a screen of any other size cannot be shown.
  ok_ = width == kWidth && height == kHeight && device_.Primary().Width() >= kWidth &&
        device_.Primary().Height() >= kHeight;
}

Screen::~Screen() = default;

bool Screen::BltToBack(const Rect& dst, const Surface& src, const Rect& srcRect,
                       bool useSourceKey) {
  return backBuffer_.Blt(dst, src, srcRect, useSourceKey);
}

bool Screen::BltFastToBack(int x, int y, const Surface& src, const Rect& srcRect,
                           bool useSourceKey) {
  return backBuffer_.BltFast(x, y, src, srcRect, useSourceKey);
}

bool Screen::BltFastFromBack(Surface& target, int x, int y, const Rect& backRect,
                             bool useSourceKey) {
  return target.BltFast(x, y, backBuffer_, backRect, useSourceKey);
}

void Screen::WaitVerticalBlank() { device_.WaitVerticalBlank(); }

// Copies from the given surface, or the back buffer for null. The destination is in client
// coordinates; adding the client origin turns it into a position on the primary surface.
void Screen::CopyToWindow(const Rect& src, Point destination, const Surface* surface) {
  const Surface& from = surface ? *surface : backBuffer_;
  Surface& primary = device_.Primary();
  const Point origin = ClientOrigin();
  Rect s = src;
  Point d{destination.x + origin.x, destination.y + origin.y};
  // Cut the copy to both surfaces, keeping source and destination in step.
  if (s.left < 0) {
    // s.left is negative, so this moves the destination right: a source from -5 bound for 105
    // becomes a source from 0 bound for 110.
    d.x -= s.left;
    s.left = 0;
  }
  if (s.top < 0) {
    d.y -= s.top;
    s.top = 0;
  }
  if (d.x < 0) {
    // The opposite case: a destination of -20 skips the first 20 source columns. This has to
    // follow the source cuts, which may have moved d.
    s.left -= d.x;
    d.x = 0;
  }
  if (d.y < 0) {
    s.top -= d.y;
    d.y = 0;
  }
  // Uses the final s.left and d.x. With a primary 800 wide and d.x at 700, at most 100 columns are
  // left to copy.
  s.right = std::min({s.right, from.Width(), s.left + (primary.Width() - d.x)});
  s.bottom = std::min({s.bottom, from.Height(), s.top + (primary.Height() - d.y)});
  if (s.Empty()) return;
  if (primary.BltFast(d.x, d.y, from, s, false))
    device_.MarkDirty(Rect::FromSize(d.x, d.y, s.Width(), s.Height()));
}

void Screen::PresentRect(const Rect& rect) { PresentRectAt(rect, {rect.left, rect.top}); }

void Screen::PresentRectAt(const Rect& source, Point destination) {
  if (!(source.right > 0 && source.bottom > 0 && source.left < kWidth && source.top < kHeight))
    return;
  Rect s{std::max(0, source.left), std::max(0, source.top), std::min(kWidth, source.right),
         std::min(kHeight, source.bottom)};
  if (s.Empty()) return;
  device_.WaitVerticalBlank();
  CopyToWindow(s, destination);
}

void Screen::PresentAll(const Surface* surface) {
  const Surface& from = surface ? *surface : backBuffer_;
  device_.WaitVerticalBlank();
  CopyToWindow(Rect{0, 0, std::min(width_, from.Width()), std::min(height_, from.Height())}, {0, 0},
               &from);
  // The stamp records that the primary surface now shows the whole back buffer, which PresentAreas
  // relies on. Presenting another surface clears it, so the next PresentAreas copies everything.
  if (surface == nullptr || surface == &backBuffer_) {
    presentedBack_ = device_.Primary().ChangeStamp();
  } else {
    presentedBack_.reset();
  }
}

// Copies just the given areas when the primary surface still carries the stamp of the last
// back-buffer present; otherwise the rest of the window may be out of date and the whole picture
// goes out. The caller has to list every area changed since then, or old pixels stay visible.
void Screen::PresentAreas(const std::vector<Rect>& areas) {
  if (!presentedBack_ || *presentedBack_ != device_.Primary().ChangeStamp()) {
    PresentAll();
    return;
  }
  device_.WaitVerticalBlank();
  for (const Rect& r : areas) CopyToWindow(r, {r.left, r.top});
  // The copies above may change the stamp themselves, so it is taken anew; with the old one the
  // next call could fall back to a full present.
  presentedBack_ = device_.Primary().ChangeStamp();
}

// Gives the set in the palette object, which can differ from ShownPalette, for instance during a
// flash or after a Hidden tint.
void Screen::ReadPalette(Palette& out) const { out = *paletteObject_; }

// Null writes ShownPalette again. With makeShown false the set is on the display but ShownPalette
// keeps the colours to return to.
void Screen::WritePalette(const Palette* entries, bool makeShown) {
  const Palette& source = entries ? *entries : ShownPalette;
  *paletteObject_ = source;
  device_.SetPalette(source);
  if (makeShown && &source != &ShownPalette) ShownPalette = source;
}

void Screen::ReapplyPalette() { WritePalette(); }

// Writes n - 1 intermediate palettes and then the target itself. The final write makes up for the
// truncated shares: from 0 to 99 in 5 steps adds 19 four times, reaching 76, and then jumps to 99.
// With steps 0 the loop, and so its division by n, never runs and the target is written at once.
// Entries outside kFirstFree..kLastFree keep their start values until that last write.
void Screen::FadePalette(const Palette& target, const Palette& start, int steps, bool makeShown) {
  const bool fullScreen = FullScreen();
  const int n = fullScreen ? steps * 2 : steps;
  // The tables may be the shown palette itself, which the last step changes.
  const Palette to = target;
  const Palette from = start;
  Palette working = from;
  for (int step = 0; step < n - 1; ++step) {
    for (int i = kFirstFree; i <= kLastFree; ++i) {
      // Each step adds the same truncated share; the bytes wrap as bytes do.
      working[i].r = static_cast<uint8_t>(working[i].r + (int(to[i].r) - int(from[i].r)) / n);
      working[i].g = static_cast<uint8_t>(working[i].g + (int(to[i].g) - int(from[i].g)) / n);
      working[i].b = static_cast<uint8_t>(working[i].b + (int(to[i].b) - int(from[i].b)) / n);
    }
    WritePalette(&working, false);
    if (fullScreen) device_.BusyWait(30);
  }
  WritePalette(&to, makeShown);
}

Palette Screen::TintedPalette(const Palette& base, const Tint& tint) {
  Palette out = base;
  const int t[3] = {tint.red, tint.green, tint.blue};
  for (int i = 0; i < 256; ++i) {
    platform::PaletteEntry e = base[i];
    if (i >= kFirstFree && i <= kLastFree) {
      int c[3] = {e.r, e.g, e.b};
      // Without grey, 100 leaves a channel alone, less scales it towards black and more moves it
      // towards white: a value of 100 becomes 50 at 50 percent, and 100 + 155 * 50 / 100 = 177 at
      // 150.
      if (tint.grey == 0) {
        for (int k = 0; k < 3; ++k)
          c[k] = t[k] < 100 ? c[k] * t[k] / 100 : c[k] + (255 - c[k]) * (t[k] - 100) / 100;
      } else {
        // The weights add up to 3.7 but are divided by 3, so white gives level 314. At 100 percent
        // the factor is 127 and white becomes 156; at 200 the factor is 255 and the result needs
        // the cut to 255.
        const int level = static_cast<int>((1.2 * e.r + 1.5 * e.g + e.b) / 3.0);
        for (int k = 0; k < 3; ++k) {
          const int factor = t[k] * 255 / 200;
          c[k] = std::min(255, level * factor / 255);
        }
      }
      // Percentages above 200 would leave the byte range.
      e.r = static_cast<uint8_t>(std::clamp(c[0], 0, 255));
      e.g = static_cast<uint8_t>(std::clamp(c[1], 0, 255));
      e.b = static_cast<uint8_t>(std::clamp(c[2], 0, 255));
    }
    e.flags = 4;
    out[i] = e;
  }
  return out;
}

// Compares colours only, not flags, as TintedPalette sets the flags of all its entries.
bool Screen::ChangesPicture(const Palette& next) const {
  for (int i = 0; i < 256; ++i)
    if (next[i].r != ShownPalette[i].r || next[i].g != ShownPalette[i].g ||
        next[i].b != ShownPalette[i].b)
      return true;
  return false;
}

void Screen::ApplyTint(TintMode mode, std::optional<Tint> tint, bool remember) {
  const Tint used = tint.value_or(ScreenTint);
  // The tint is applied to the base colours, not the shown ones, so successive tints replace each
  // other instead of adding up.
  const Palette next = TintedPalette(BasePalette, used);
  const bool changes = ChangesPicture(next);
  switch (mode) {
    case TintMode::Hidden:
      // Nothing is written to the display here; the new colours appear with the next
      // WritePalette() that has no entries of its own.
      ShownPalette = next;
      break;
    case TintMode::FlashOnce:
    case TintMode::FlashTwice:
      // These flashes need a tint passed in; SoftFlash also works with the remembered ScreenTint.
      if (!tint || !changes) break;
      for (int n = mode == TintMode::FlashTwice ? 2 : 1; n > 0; --n) {
        WritePalette(&next, false);
        device_.BusyWait(20);
        WritePalette();
        device_.BusyWait(20);
      }
      break;
    case TintMode::SmallShake:
      ShakePicture(8);
      break;
    case TintMode::LargeShake:
      ShakePicture(16);
      break;
    case TintMode::Set:
      if (changes) FadePalette(next, ShownPalette, 0, true);
      break;
    case TintMode::Fade:
    case TintMode::Fade7:
      if (changes) FadePalette(next, ShownPalette, 5, true);
      break;
    case TintMode::SoftFlash:
      if (changes) {
        FadePalette(next, ShownPalette, 3, false);
        WritePalette();
      }
      break;
    default:
      return;
  }
  // A given tint is remembered even when it changed no colour and the fade was skipped. Hidden and
  // the flashes leave ScreenTint as it was.
  if ((mode == TintMode::Set || mode == TintMode::Fade || mode == TintMode::Fade7) && tint &&
      remember)
    ScreenTint = *tint;
}

void Screen::ShakePicture(int amplitude) {
  for (int step = 0; step < 4; ++step) {
    int dx = 0;
    int dy = 0;
    if (step < 3) {
      // Steps 0 to 2 go right, left, right; step 3 keeps both offsets at 0 and so puts the picture
      // back in place.
      dx = step % 2 == 0 ? amplitude : -amplitude;
      dy = device_.Random() % (2 * amplitude) - amplitude;
    }
    // Source and destination shift against each other so that the copy stays inside the screen: dx
    // = 8 shows columns 0..631 from x = 8, dx = -8 shows columns 8..639 from x = 0. The uncovered
    // strip keeps its earlier pixels.
    const Rect source = Rect::FromSize(std::max(0, -dx), std::max(0, -dy), kWidth - std::abs(dx),
                                       kHeight - std::abs(dy));
    PresentRectAt(source, {std::max(0, dx), std::max(0, dy)});
    device_.BusyWait(70);
  }
}

}  // namespace graphics
