// The show and erase transitions.
#include "game/graphics/Transitions.h"

#include <algorithm>
#include <utility>

namespace graphics {

using platform::Palette;
using platform::Point;
using platform::Rect;
using platform::Surface;

namespace {

// The patterns below are laid out with these constants, not with the Width() and Height() of the
// screen they are given.
constexpr int W = Screen::kWidth;
constexpr int H = Screen::kHeight;

// The dissolves and the block spiral have no waits: their pace was that of
// thousands of small blits, about 80 microseconds each on the machines these
// games were made for (a whole-screen dissolve of 4 800 blocks took about
// 0.4 s). Today's copies take no time, and a real window would show only
// the end: the progress is shown once per 60 Hz frame and held to that pace.
class CopyPacer {
 public:
  static constexpr uint32_t kCopyMicros = 80;
  static constexpr int kCopiesPerFrame = 200;  // 16 ms of copies

  // The 0 starts the clock that all later progress times are measured from. The destructor reports
  // the final time, so copies after the last full group of 200 are shown too.
  explicit CopyPacer(ScreenDevice& device) : device_(device) { device_.ShowEffectProgress(0); }
  ~CopyPacer() { device_.ShowEffectProgress(Elapsed()); }
  CopyPacer(const CopyPacer&) = delete;
  CopyPacer& operator=(const CopyPacer&) = delete;

  void Copied() {
    if (++copies_ % kCopiesPerFrame == 0) device_.ShowEffectProgress(Elapsed());
  }

 private:
  uint32_t Elapsed() const {
    // Whole milliseconds, rounded down: 250 copies give 20 ms, and the 4800 blocks of a full
    // screen give 384 ms.
    return static_cast<uint32_t>(static_cast<uint64_t>(copies_) * kCopyMicros / 1000);
  }
  ScreenDevice& device_;
  uint64_t copies_ = 0;
};

void Dissolve(Screen& screen, TransitionEffect effect, const Rect& region) {
  // Only the width decides. A region as wide as the screen gets 8-pixel blocks; a narrower one
  // gets finer blocks, whose size depends on the mode shown now.
  const int b = region.Width() == W ? 8 : (screen.FullScreen() ? 2 : 4);
  const int cols = region.Width() / b;
  const int rows = region.Height() / b;
  // A region smaller than one block gives an empty order, so the division by cols in the loop is
  // never reached with 0.
  const std::vector<int> order = DissolveOrder(effect, cols, rows, screen.Device());
  CopyPacer pacer(screen.Device());
  for (int k : order) {
    // A block number turns into column and row: with 80 columns, k = 85 is column 5, row 1, copied
    // 40 pixels right of and 8 below the region's corner.
    screen.CopyToWindow(
        Rect::FromSize(region.left + (k % cols) * b, region.top + (k / cols) * b, b, b));
    pacer.Copied();
  }
}

void ScatteredBlocks(Screen& screen) {
  int table[64];
  for (int i = 0; i < 64; ++i) table[i] = i;
  // Swapping keeps the table a permutation of 0..63, so each cell of a 64x64 tile comes up exactly
  // once and the picture is complete after 64 steps.
  for (int i = 0; i < 64; ++i) std::swap(table[i], table[screen.Device().Random() % 64]);
  const int blocksAcross = W / 8, blocksDown = H / 8;
  for (int s = 0; s < 64; ++s) {
    const int p = table[s];
    // 480 is seven and a half tiles, so an eighth row is needed for the lower half tile. 640 is
    // exactly ten, so the eleventh column falls wholly outside and the check below drops it.
    for (int cy = 0; cy < H / 64 + 1; ++cy)
      for (int cx = 0; cx < W / 64 + 1; ++cx) {
        const int bx = 8 * cx + p % 8, by = 8 * cy + p / 8;
        if (bx < blocksAcross && by < blocksDown)
          screen.CopyToWindow(Rect::FromSize(8 * bx, 8 * by, 8, 8));
      }
    screen.Device().BusyWait(5);
  }
}

void Blinds(Screen& screen, bool horizontal) {
  // Pass i copies line i of every group of 16, so the slats widen by one pixel per pass and close
  // after 16 passes, 960 ms of waits in all.
  for (int i = 0; i < 16; ++i) {
    if (horizontal) {
      for (int y = i; y + 1 <= H; y += 16) screen.CopyToWindow(Rect{0, y, W, y + 1});
    } else {
      for (int x = i; x + 1 <= W; x += 16) screen.CopyToWindow(Rect{x, 0, x + 1, H});
    }
    screen.Device().BusyWait(60);
  }
}

void Bands(Screen& screen) {
  // The step of 2 makes the two sweeps interlock. The screen has 60 bands: the first copy takes
  // the even ones downwards, the second takes band 59 - i, the odd ones upwards. An odd number of
  // bands would make both sweeps copy the same ones.
  for (int i = 0; i < H / 8; i += 2) {
    screen.CopyToWindow(Rect{0, 8 * i, W, std::min(8 * i + 8, H)});
    screen.CopyToWindow(Rect{0, H - 8 * i - 8, W, H - 8 * i});
    screen.Device().BusyWait(30);
  }
}

void Strips(Screen& screen, bool oddReversed) {
  const int count = W / 8;
  auto strip = [&](int i) {
    screen.CopyToWindow(Rect{8 * i, 0, std::min(8 * i + 8, W), H});
    screen.Device().BusyWait(10);
  };
  for (int i = 0; i < count; i += 2) strip(i);
  if (!oddReversed) {
    for (int i = 1; i < count; i += 2) strip(i);
  } else {
    // The way back must start on an odd strip, or the even ones would be copied again and the odd
    // ones left out. With 80 strips it starts at 79.
    const int lastOdd = count % 2 == 0 ? count - 1 : count - 2;
    for (int i = lastOdd; i >= 1; i -= 2) strip(i);
  }
}

void CellSpiral(Screen& screen) {
  const int cw = W / 10, ch = H / 10;
  // Start 4 and last run 10 visit all 100 cells, each 64x48 pixels here.
  for (const Point& cell : SpiralOrder(4, 10)) {
    screen.CopyToWindow(Rect{cell.x * cw, cell.y * ch, std::min(W, cell.x * cw + cw),
                             std::min(H, cell.y * ch + ch)});
    screen.Device().BusyWait(3);
  }
}

void BlockSpiral(Screen& screen) {
  CopyPacer pacer(screen.Device());
  // All 64x64 tiles run the same spiral in step: each turn of this loop copies one 8x8 block in
  // every tile that has it on the screen.
  for (const Point& block : SpiralOrder(3, 8)) {
    for (int cy = 0; cy < H / 64 + 1; ++cy)
      for (int cx = 0; cx < W / 64 + 1; ++cx) {
        const int x = 64 * cx + 8 * block.x, y = 64 * cy + 8 * block.y;
        if (x < W && y < H) {
          screen.CopyToWindow(Rect{x, y, std::min(W, x + 8), std::min(H, y + 8)});
          pacer.Copied();
        }
      }
  }
}

void OpeningBox(Screen& screen) {
  // The steps are 20 and 15 pixels, so the box grows from 40x30 at (300, 225) to exactly 640x480
  // at step 16. Each step copies the whole box again, not just its new rim.
  const int sx = (W / 2) / 16, sy = (H / 2) / 16;
  for (int i = 1; i <= 16; ++i) {
    screen.WaitVerticalBlank();
    screen.CopyToWindow(Rect::FromSize(W / 2 - i * sx, H / 2 - i * sy, 2 * i * sx, 2 * i * sy));
    screen.Device().BusyWait(40);
  }
}

void MosaicIn(Screen& screen, const Rect& region) {
  const int rw = region.Width(), rh = region.Height();
  const std::vector<Point> sizes = MosaicInSizes(rw, rh);
  if (!sizes.empty()) {
    Surface a(rw, rh);
    // Half the region is enough, as MosaicInSizes never returns a grid larger than that.
    Surface b(rw / 2, rh / 2);
    const Rect source{region.left + 1, region.top + 1, region.right - 1, region.bottom - 1};
    for (const Point& size : sizes) {
      // The picture is shrunk to one pixel per mosaic block, then stretched back to full size,
      // which turns each pixel into a block. The back buffer is only read.
      b.Blt(Rect{0, 0, size.x, size.y}, screen.BackBuffer(), source, false);
      a.Blt(a.Bounds(), b, Rect{0, 0, size.x, size.y}, false);
      screen.WaitVerticalBlank();
      screen.CopyToWindow(a.Bounds(), {region.left, region.top}, &a);
      screen.Device().BusyWait(2);
    }
  }
  // The finest grid is still coarser than the picture, so the real pixels must follow. This also
  // is all that happens when the region is too small for any grid.
  screen.PresentAll();
}

void PaletteFadeIn(Screen& screen) {
  const Palette saved = screen.ShownPalette;
  screen.ApplyTint(TintMode::Fade, Tint{0, 0, 0, 0}, false);
  const Palette black = screen.ShownPalette;
  // The new picture is copied while the colours are faded out, so that it first becomes visible
  // through the palette fade below.
  screen.PresentAll();
  screen.FadePalette(saved, black, 8, true);
  screen.ShownPalette = saved;
}

void MosaicOut(Screen& screen, bool blacken) {
  Surface a(W, H);
  Surface b(W / 2, H / 2);
  const Rect source{1, 1, W - 1, H - 1};
  for (const Point& size : MosaicOutSizes(W, H)) {
    // Each step starts again from the untouched back buffer, not from the previous mosaic, so
    // rounding does not pile up.
    b.Blt(Rect{0, 0, size.x, size.y}, screen.BackBuffer(), source, false);
    a.Blt(a.Bounds(), b, Rect{0, 0, size.x, size.y}, false);
    screen.PresentAll(&a);
  }
  // Without blacken the window is left with the coarsest mosaic and the back buffer still holds
  // the picture.
  if (blacken) {
    screen.BackBuffer().Fill(screen.BackBuffer().Bounds(), 0);
    ShowScreen(screen, TransitionEffect::Cut);
  }
}

void ClosingBox(Screen& screen, bool blacken) {
  Surface c(W, H);
  if (!blacken) c.BltFast(0, 0, screen.BackBuffer(), screen.BackBuffer().Bounds(), false);
  const int sx = (W / 2) / 16, sy = (H / 2) / 16;
  // Step i lays a frame 20 pixels wide at the sides and 15 high at top and bottom, just inside the
  // previous one. The last step fills the remaining 40x30 box in the middle, so no pixel is left
  // out.
  for (int i = 0; i < 16; ++i) {
    const Rect bands[4] = {
        {i * sx, i * sy, W - i * sx, (i + 1) * sy},
        {i * sx, H - (i + 1) * sy, W - i * sx, H - i * sy},
        {i * sx, i * sy, (i + 1) * sx, H - i * sy},
        {W - (i + 1) * sx, i * sy, W - i * sx, H - i * sy},
    };
    // The frames are drawn into the back buffer itself, so its contents are replaced from the
    // edges inwards as the effect runs.
    for (const Rect& band : bands) screen.BltToBack(band, c, band, false);
    screen.PresentAll();
    screen.Device().BusyWait(40);
  }
}

void PaletteFadeOut(Screen& screen) {
  Palette zero{};
  // With makeShown false the ShownPalette is meant to survive the fade, as the last line of this
  // function writes it back to the hardware.
  screen.FadePalette(zero, screen.ShownPalette, 8, false);
  screen.PrimarySurface().Fill(Rect{0, 0, W, H}, 0);
  // The fill above writes straight into the primary picture, so the device has to be told of the
  // change.
  screen.Device().MarkDirty(Rect{0, 0, W, H});
  screen.BackBuffer().Fill(Rect{0, 0, W, H}, 0);
  screen.PresentAll();
  // The colours come back only after both pictures are filled with 0. Any earlier, the old picture
  // would flash up again.
  screen.WritePalette();
}

}  // namespace

std::vector<int> DissolveOrder(TransitionEffect effect, int cols, int rows, ScreenDevice& random) {
  const int n = std::max(0, cols) * std::max(0, rows);
  std::vector<int> order(n);
  // Leaving here also protects the remainders below from a division by zero.
  if (n == 0) return order;
  for (int i = 0; i < n; ++i) order[i] = effect == TransitionEffect::DissolveUp ? n - 1 - i : i;
  for (int i = 0; i < n; ++i) {
    int r;
    if (effect == TransitionEffect::RandomDissolve) {
      // Only swaps change the list, so whatever the draws, each block number stays in it exactly
      // once.
      r = random.Random() % n;
    } else {
      // The partner lies less than eight rows ahead, which gives a ragged edge moving in one
      // direction instead of an even scatter. With 80 columns position 0 swaps with one of 0..639;
      // near the end the partner is cut to the last position.
      r = i + random.Random() % (8 * cols);
      if (r >= n) r = n - 1;
    }
    std::swap(order[i], order[r]);
  }
  return order;
}

std::vector<Point> MosaicInSizes(int width, int height) {
  std::vector<Point> sizes;
  const int w2 = width / 2, h2 = height / 2;
  if (w2 <= 0 || h2 <= 0) return sizes;
  int w, h;
  // The shorter side starts with 8 blocks and the longer one in proportion, rounded down. For
  // 640x480 that is 10x8, then 15x12, 22x18 and so on to 244x202; the next, 366x303, exceeds half
  // the size. A region under 16 pixels on either side gives no sizes.
  if (h2 < w2) {
    h = 8;
    w = w2 * 8 / h2;
  } else {
    w = 8;
    h = h2 * 8 / w2;
  }
  // A step of 0 pixels would never grow.
  while (w > 0 && h > 0 && w <= w2 && h <= h2) {
    sizes.push_back({w, h});
    w = w * 3 / 2;
    h = h * 3 / 2;
  }
  return sizes;
}

std::vector<Point> MosaicOutSizes(int width, int height) {
  std::vector<Point> sizes;
  // For 640x480 this runs from 320x240 through 213x160 down to 8x5; 5x3 ends it.
  for (int w = width / 2, h = height / 2; w >= 4 && h >= 4; w = w * 2 / 3, h = h * 2 / 3)
    sizes.push_back({w, h});
  return sizes;
}

// Walks a square spiral outwards from (start, start). To cover the whole lastRun x lastRun grid,
// start must be the upper-left of its four middle cells: 3 for 8, 4 for 10.
std::vector<Point> SpiralOrder(int start, int lastRun) {
  std::vector<Point> out;
  Point p{start, start};
  auto visit = [&] {
    // The last runs lead out of the grid; steps outside are walked but not recorded.
    if (p.x >= 0 && p.y >= 0 && p.x < lastRun && p.y < lastRun) out.push_back(p);
  };
  visit();
  static constexpr int kDx[4] = {1, 0, -1, 0};
  static constexpr int kDy[4] = {0, 1, 0, -1};
  int direction = 0;
  // Run lengths go 1, 1, 2, 2, 3, 3 with a quarter turn after each: right, down, left, up.
  for (int run = 1; run <= lastRun; ++run)
    for (int twice = 0; twice < 2; ++twice) {
      for (int step = 0; step < run; ++step) {
        p.x += kDx[direction];
        p.y += kDy[direction];
        visit();
      }
      direction = (direction + 1) % 4;
    }
  return out;
}

void ShowScreen(Screen& screen, TransitionEffect effect, std::optional<platform::Rect> region) {
  const Rect whole{0, 0, W, H};
  const Rect area = region.value_or(whole);
  switch (effect) {
    case TransitionEffect::Cut:
      screen.PresentRect(area);
      break;
    case TransitionEffect::RandomDissolve:
    case TransitionEffect::DissolveDown:
    case TransitionEffect::DissolveUp:
      Dissolve(screen, effect, area);
      break;
    case TransitionEffect::ScatteredBlocks:
      ScatteredBlocks(screen);
      break;
    case TransitionEffect::HorizontalBlinds:
      Blinds(screen, true);
      break;
    case TransitionEffect::VerticalBlinds:
      Blinds(screen, false);
      break;
    case TransitionEffect::ClosingBands:
      Bands(screen);
      break;
    case TransitionEffect::Strips:
      Strips(screen, false);
      break;
    case TransitionEffect::StripsReversed:
      Strips(screen, true);
      break;
    case TransitionEffect::CellSpiral:
      CellSpiral(screen);
      break;
    case TransitionEffect::BlockSpiral:
      BlockSpiral(screen);
      break;
    case TransitionEffect::Box:
      OpeningBox(screen);
      break;
    case TransitionEffect::Mosaic:
      MosaicIn(screen, area);
      break;
    case TransitionEffect::PaletteFade:
      PaletteFadeIn(screen);
      break;
    // Numbers outside the enum can arrive from the game data; they leave the window as it is.
    default:
      break;
  }
}

void EraseScreen(Screen& screen, TransitionEffect effect, bool blacken) {
  switch (effect) {
    case TransitionEffect::Mosaic:
      MosaicOut(screen, blacken);
      return;
    case TransitionEffect::Box:
      ClosingBox(screen, blacken);
      return;
    case TransitionEffect::PaletteFade:
      PaletteFadeOut(screen);
      return;
    default:
      // The remaining effects erase by showing an already black back buffer with their usual
      // pattern. For a number that shows nothing, the back buffer is still blackened.
      if (blacken) screen.BackBuffer().Fill(Rect{0, 0, W, H}, 0);
      ShowScreen(screen, effect);
      return;
  }
}

void FadeToBlack(game::GameState& state, Screen& screen, TintMode mode) {
  screen.ApplyTint(mode, Tint{0, 0, 0, 0}, false);
  static const platform::Surface black(Screen::kWidth, Screen::kHeight);
  // The black comes from a surface of its own, so the back buffer is not needed for it and can be
  // shown again later.
  screen.PresentAll(&black);
  state.screenState = game::ScreenState::Erased;
}

void Screen::ShowScreen(TransitionEffect effect, std::optional<platform::Rect> region) {
  // The qualifier is required: inside the class the plain name finds this member, not the free
  // function.
  graphics::ShowScreen(*this, effect, region);
}

void Screen::EraseScreen(TransitionEffect effect, bool blacken) {
  graphics::EraseScreen(*this, effect, blacken);
}

}  // namespace graphics
