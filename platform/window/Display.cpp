// The virtual display and its composition: the 8-bit primary picture through
// the hardware palette, with the true-colour windows on top in z-order.
#include "platform/Display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/System.h"
#include "platform/Window.h"
#include "platform/window/InputSink.h"

namespace platform {

namespace {

// KIVORA_TICK_LOG=FILE writes the time of every present the game asks for
// (it waits for the vertical blank first), one line each in milliseconds. The
// game presents once per tick, so the lines give the tick intervals of a
// running game. The game's own clock follows on each line: on a virtual
// clock it says when in the game the tick was.
void LogPresentTime() {
  static std::FILE* log = [] {
    const char* path = std::getenv("KIVORA_TICK_LOG");
    return path != nullptr && *path != 0 ? std::fopen(path, "w") : nullptr;
  }();
  if (log == nullptr) return;
  using namespace std::chrono;
  // The monotonic clock as it stands (not from the start): a profile taken
  // with "perf record -k CLOCK_MONOTONIC" finds a tick's samples by it.
  const double ms = duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
  std::fprintf(log, "%.3f %u\n", ms, static_cast<unsigned>(Ticks()));
  std::fflush(log);  // the measuring script ends the program from outside
}

}  // namespace

Display::Display() : primary_(kDisplayWidth, kDisplayHeight) {}

void Display::SetPalette(int first, int count, const PaletteEntry* entries) {
  if (entries == nullptr || first < 0 || count <= 0 || first >= 256) return;
  count = std::min(count, 256 - first);
  // Games write the same palette again and again; that changes nothing.
  if (std::equal(entries, entries + count, palette_.begin() + first)) return;
  std::copy(entries, entries + count, palette_.begin() + first);
  // New colours change every pixel that uses them, wherever it is.
  paletteChanged_ = true;
  MarkAllDirty();
}

void Display::AddToBands(Bands& bands, const Rect& rect) {
  const Rect r = rect.Intersect({0, 0, kDisplayWidth, kDisplayHeight});
  if (r.Empty()) return;
  for (int b = r.top / kBandRows; b * kBandRows < r.bottom; ++b) {
    const int top = std::max(r.top, b * kBandRows);
    const int bottom = std::min(r.bottom, (b + 1) * kBandRows);
    bands[static_cast<size_t>(b)] =
        bands[static_cast<size_t>(b)].Union({r.left, top, r.right, bottom});
  }
}

bool Display::Dirty() const {
  return std::any_of(dirty_.begin(), dirty_.end(), [](const Rect& r) { return !r.Empty(); });
}

void Display::MarkDirty(const Rect& rect) {
  const Rect r = rect.Intersect({0, 0, kDisplayWidth, kDisplayHeight});
  if (r.Empty()) return;
  AddToBands(dirty_, r);
  detail::NotifyDisplayChanged();
}

void Display::MarkWindowsChanged(const Rect& area) {
  ++windowChanges_;
  AddToBands(windowsDirty_, area);
}

Rect Display::TakeChanges() {
  Rect all{};
  for (const Rect& r : TakeChangedAreas()) all = all.Union(r);
  return all;
}

std::vector<Rect> Display::TakeChangedAreas() {
  constexpr int W = kDisplayWidth;
  constexpr int H = kDisplayHeight;
  const Bands windows = windowsDirty_;
  const Bands marked = dirty_;
  windowsDirty_.fill({});
  dirty_.fill({});
  const Surface& primary = primary_;  // read only: looking is no change
  if (!presentedValid_ || paletteChanged_) {
    presented_.resize(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
      std::memcpy(&presented_[static_cast<size_t>(y) * W], primary.Row(y), W);
    presentedValid_ = true;
    paletteChanged_ = false;
    return {{0, 0, W, H}};
  }
  std::vector<Rect> areas;
  for (int b = 0; b < kBands; ++b) {
    const Rect d = marked[static_cast<size_t>(b)];
    // Only the pixels that really differ from the ones shown count.
    Rect changed = windows[static_cast<size_t>(b)];
    for (int y = d.top; y < d.bottom; ++y) {
      const uint8_t* now = primary.Row(y);
      uint8_t* was = &presented_[static_cast<size_t>(y) * W];
      if (std::memcmp(now + d.left, was + d.left, static_cast<size_t>(d.Width())) == 0) continue;
      int left = d.left, right = d.right;
      while (now[left] == was[left]) ++left;
      while (now[right - 1] == was[right - 1]) --right;
      std::memcpy(was + left, now + left, static_cast<size_t>(right - left));
      changed = changed.Union({left, y, right, y + 1});
    }
    if (changed.Empty()) continue;
    // Bands that follow each other over the same columns make one area.
    if (!areas.empty() && areas.back().bottom == changed.top && areas.back().left == changed.left &&
        areas.back().right == changed.right) {
      areas.back().bottom = changed.bottom;
    } else {
      areas.push_back(changed);
    }
  }
  return areas;
}

void Display::WaitVerticalBlank() {
  LogPresentTime();
  // The blank starts every 1000/60 ms; wait for the start of the next one.
  const uint32_t now = Ticks();
  const uint64_t frame = static_cast<uint64_t>(now) * 60 / 1000 + 1;
  const uint64_t start = (frame * 1000 + 59) / 60;
  const uint32_t wait = static_cast<uint32_t>(start - now);
  if (wait > 0) BusyWait(wait);
}

namespace {

constexpr int W = kDisplayWidth;
constexpr int H = kDisplayHeight;

struct Composer {
  std::vector<uint32_t>& out;
  const Surface& primary;
  uint32_t lut[256];
  Rect painted{};  // bounds of the window pixels drawn so far
  // Or'ed into true colours: 0 for the composed picture, the canvas tag of
  // a true colour for a snapshot (whose palette pixels stay indexes).
  uint32_t rgbTag = 0;
  const Window* leaveOut = nullptr;  // a window left out with its children

  void FillRect(Rect r, const Rect& clip, Rgb c) {
    r = r.Intersect(clip);
    const uint32_t v = rgbTag | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    for (int y = r.top; y < r.bottom; ++y)
      std::fill(&out[y * W + r.left], &out[y * W + r.right], v);
  }

  void Picture(const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
      const uint8_t* s = primary.Row(y);
      uint32_t* d = &out[static_cast<size_t>(y) * W];
      for (int x = r.left; x < r.right; ++x) d[x] = lut[s[x]];
    }
  }

  // One ring of a frame: light on the top and left edges, dark on the others.
  void Ring(const Rect& r, const Rect& clip, Rgb light, Rgb dark) {
    if (r.Empty()) return;
    FillRect({r.left, r.top, r.right - 1, r.top + 1}, clip, light);
    FillRect({r.left, r.top, r.left + 1, r.bottom - 1}, clip, light);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, clip, dark);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, clip, dark);
  }

  void Frame(const Window& w, const Rect& outer, const Rect& clip) {
    const uint32_t style = w.Style();
    if (style & WS_DLGFRAME) {
      // The raised dialog frame of the classic desktop, three pixels wide.
      Ring(outer, clip, GetSysColor(SysColor::ButtonFace), GetSysColor(SysColor::WindowFrame));
      const Rect r1{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
      Ring(r1, clip, GetSysColor(SysColor::ButtonHighlight), GetSysColor(SysColor::ButtonShadow));
      const Rect r2{r1.left + 1, r1.top + 1, r1.right - 1, r1.bottom - 1};
      Ring(r2, clip, GetSysColor(SysColor::ButtonFace), GetSysColor(SysColor::ButtonFace));
    } else if (style & WS_BORDER) {
      const Rgb black = GetSysColor(SysColor::WindowFrame);
      Ring(outer, clip, black, black);
    }
  }

  void CanvasPixels(const Canvas& canvas, const Rect& client, const Rect& clip) {
    Rect area = client.Intersect(clip).Intersect(
        Rect::FromSize(client.left, client.top, canvas.Width(), canvas.Height()));
    if (area.Empty()) return;
    painted = painted.Union(area);
    const int n = area.Width();
    for (int y = area.top; y < area.bottom; ++y) {
      const CanvasPixel* s = canvas.Row(y - client.top) + (area.left - client.left);
      uint32_t* d = &out[static_cast<size_t>(y) * W + area.left];
      for (int x = 0; x < n; ++x) {
        const CanvasPixel p = s[x];
        const uint32_t kind = p >> 24;
        if (kind == 0xFF)
          d[x] = rgbTag | (p & 0xFFFFFFu);
        else if (kind == 0x01)
          d[x] = lut[p & 0xFF];
        // anything else is transparent
      }
    }
  }

  void Compose(const Window& w, const Point parentOrigin, const Rect& clip) {
    if (!w.IsCreated() || (w.Style() & WS_VISIBLE) == 0 || &w == leaveOut) return;
    const Rect outer = w.WindowRect().Offset(parentOrigin.x, parentOrigin.y);
    if (outer.Intersect(clip).Empty()) return;  // nothing of it or its children shows
    const Point origin = w.ClientOrigin();
    const Rect client = w.ClientRect().Offset(origin.x, origin.y);
    if (w.Style() & WS_PICTURE) {
      // The picture shows through: it covers window pixels drawn below.
      const Rect again = outer.Intersect(clip).Intersect(painted);
      if (!again.Empty()) Picture(again);
    } else {
      Frame(w, outer, clip);
      CanvasPixels(w.GetCanvas(), client, clip);
    }
    const Rect inner = client.Intersect(clip);
    if (inner.Empty()) return;
    for (const Window* c : w.Children()) Compose(*c, origin, inner);
  }
};

}  // namespace

void Display::Compose(std::vector<uint32_t>& out) const {
  out.resize(static_cast<size_t>(W) * H);
  ComposeArea({0, 0, W, H}, out);
}

void Display::ComposeArea(const Rect& area, std::vector<uint32_t>& out) const {
  const Rect clip = area.Intersect({0, 0, W, H});
  if (clip.Empty() || out.size() < static_cast<size_t>(W) * H) return;
  Composer c{out, primary_, {}};
  for (int i = 0; i < 256; ++i)
    c.lut[i] = (uint32_t(palette_[i].r) << 16) | (uint32_t(palette_[i].g) << 8) | palette_[i].b;
  c.Picture(clip);
  const Window* root = RootWindow();
  if (root != nullptr && root->IsCreated() && (root->Style() & WS_VISIBLE) != 0)
    for (const Window* child : root->Children()) c.Compose(*child, {0, 0}, clip);
  PaintOverlay(clip, out);
}

void Display::PaintOverlay(const Rect& clip, std::vector<uint32_t>& out) const {
  const Rect r = clip.Intersect(overlayArea_);
  if (overlay_.empty() || r.Empty()) return;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const size_t at = static_cast<size_t>(y) * W + x;
      if (overlay_[at] != kOverlayClear) out[at] = overlay_[at];
    }
}

void Display::SetOverlay(std::vector<uint32_t> pixels) {
  if (pixels.size() != static_cast<size_t>(W) * H) return;
  Rect covered{};
  for (int y = 0; y < H; ++y) {
    const uint32_t* row = &pixels[static_cast<size_t>(y) * W];
    int left = 0, right = W;
    while (left < W && row[left] == kOverlayClear) ++left;
    if (left == W) continue;
    while (right > left && row[right - 1] == kOverlayClear) --right;
    covered = covered.Union({left, y, right, y + 1});
  }
  MarkWindowsChanged(covered.Union(overlayArea_));
  overlay_ = std::move(pixels);
  overlayArea_ = covered;
}

void Display::ClearOverlay() {
  if (overlay_.empty()) return;
  MarkWindowsChanged(overlayArea_);
  overlay_.clear();
  overlayArea_ = {};
}

Canvas Display::Snapshot(const Rect& area, const Window* leaveOut) const {
  Canvas snapshot(std::max(0, area.Width()), std::max(0, area.Height()), IndexPixel(0));
  const Rect clip = area.Intersect({0, 0, W, H});
  if (clip.Empty()) return snapshot;
  std::vector<uint32_t> frame(static_cast<size_t>(W) * H);
  Composer c{frame, primary_, {}};
  for (int i = 0; i < 256; ++i) c.lut[i] = IndexPixel(static_cast<uint8_t>(i));
  c.rgbTag = 0xFF000000u;
  c.leaveOut = leaveOut;
  c.Picture(clip);
  const Window* root = RootWindow();
  if (root != nullptr && root->IsCreated() && (root->Style() & WS_VISIBLE) != 0)
    for (const Window* child : root->Children()) c.Compose(*child, {0, 0}, clip);
  for (int y = clip.top; y < clip.bottom; ++y)
    std::copy(frame.data() + static_cast<size_t>(y) * W + clip.left,
              frame.data() + static_cast<size_t>(y) * W + clip.right,
              snapshot.Row(y - area.top) + (clip.left - area.left));
  return snapshot;
}

Display& GetDisplay() {
  static Display* display = new Display;  // lives as long as the program
  return *display;
}

}  // namespace platform
