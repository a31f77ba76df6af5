// What a present costs on the display side: composing the whole frame (the
// old way every tick), a frame that changed in one strip, and a frame the
// game blitted again unchanged (the still field). Each counts the pixels it
// composed (or, for the still field, the frames it found unchanged) and
// fails when that work is missing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/BenchWork.h"
#include "platform/Display.h"
#include "platform/Window.h"

namespace {

using platform::Display;
using platform::GetDisplay;
using platform::Rect;

constexpr int W = platform::kDisplayWidth;
constexpr int H = platform::kDisplayHeight;

class Plain : public platform::Window {};

// The window tree of a running game: the frame and the picture window.
Display& GameDisplay() {
  static Plain* root = nullptr;
  static Plain* game = nullptr;
  if (root == nullptr) {
    root = new Plain;
    game = new Plain;
    root->Create(nullptr, {0, 0, W, H}, platform::WS_VISIBLE | platform::WS_PICTURE);
    game->Create(root, {0, 0, W, H},
                 platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_PICTURE);
    platform::Palette pal{};
    for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0};
    Display& d = GetDisplay();
    d.SetPalette(0, 256, pal.data());
    platform::Surface& p = d.Primary();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) p.Row(y)[x] = static_cast<uint8_t>((x / 16 + y / 16) * 7);
  }
  Display& d = GetDisplay();
  d.ForgetPresented();
  d.TakeChanges();
  return d;
}

// The old present: compose everything and compare with the last frame.
void BM_ComposeWholeFrame(benchmark::State& state) {
  Display& d = GameDisplay();
  std::vector<uint32_t> frame, shown;
  d.Compose(shown);
  double pixels = 0;
  for (auto _ : state) {
    d.Compose(frame);
    pixels += static_cast<double>(frame.size());
    benchmark::DoNotOptimize(frame == shown);
  }
  bench::CountWork(state, "pixels_composed", pixels);
}
BENCHMARK(BM_ComposeWholeFrame);

// A still field: the game blits the same picture; nothing is composed.
void BM_PresentUnchangedFrame(benchmark::State& state) {
  Display& d = GameDisplay();
  std::vector<uint32_t> frame(static_cast<size_t>(W) * H);
  double unchanged = 0;
  for (auto _ : state) {
    d.MarkAllDirty();
    const Rect area = d.TakeChanges();
    d.ComposeArea(area, frame);
    unchanged += area.Empty();
    benchmark::DoNotOptimize(area);
  }
  // The work here is telling that nothing changed.
  bench::CountWork(state, "unchanged_frames", unchanged);
}
BENCHMARK(BM_PresentUnchangedFrame);

// A character walking: a 32-pixel strip of the whole-screen blit differs.
void BM_PresentDirtyStrip(benchmark::State& state) {
  Display& d = GameDisplay();
  std::vector<uint32_t> frame(static_cast<size_t>(W) * H);
  uint8_t colour = 0;
  double pixels = 0;
  for (auto _ : state) {
    d.Primary().Fill({0, 224, W, 256}, ++colour);
    d.MarkAllDirty();
    const Rect area = d.TakeChanges();
    d.ComposeArea(area, frame);
    pixels += static_cast<double>(area.Width()) * area.Height();
    benchmark::DoNotOptimize(frame.data());
  }
  bench::CountWork(state, "pixels_composed", pixels);
}
BENCHMARK(BM_PresentDirtyStrip);

// The whole picture changes (scrolling): the worst case of the new path.
void BM_PresentWholeChange(benchmark::State& state) {
  Display& d = GameDisplay();
  std::vector<uint32_t> frame(static_cast<size_t>(W) * H);
  uint8_t colour = 0;
  double pixels = 0;
  for (auto _ : state) {
    d.Primary().Fill({0, 0, W, H}, ++colour);
    d.MarkAllDirty();
    const Rect area = d.TakeChanges();
    d.ComposeArea(area, frame);
    pixels += static_cast<double>(area.Width()) * area.Height();
    benchmark::DoNotOptimize(frame.data());
  }
  bench::CountWork(state, "pixels_composed", pixels);
}
BENCHMARK(BM_PresentWholeChange);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(&argc, argv); }
