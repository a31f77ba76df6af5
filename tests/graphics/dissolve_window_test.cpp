// A dissolve in a real window (run under Xvfb): the window shows the blocks
// arriving frame by frame, not a cut at the end, and the effect keeps the
// pace of the machines it was made for. KIVORA_DISSOLVE_FRAMES=DIR also
// writes what the window showed at every step as PNG files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/graphics/Transitions.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/PngWriter.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "tests/window/DisplayGiven.h"

namespace graphics {
namespace {

// The platform device, looking at the window after every progress step.
class WatchingDevice final : public ScreenDevice {
 public:
  explicit WatchingDevice(ScreenDevice& real) : real_(real) {}
  platform::Surface& Primary() override { return real_.Primary(); }
  void SetPalette(const platform::Palette& p) override { real_.SetPalette(p); }
  void MarkDirty(const platform::Rect& r) override { real_.MarkDirty(r); }
  void WaitVerticalBlank() override { real_.WaitVerticalBlank(); }
  void BusyWait(uint32_t ms) override { real_.BusyWait(ms); }
  void ShowEffectProgress(uint32_t ms) override {
    real_.ShowEffectProgress(ms);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!platform::detail::ReadSdlShownPixels(pixels, w, h)) {
      unreadable = true;
      return;
    }
    frames.push_back(std::move(pixels));
  }
  std::optional<bool> ShownFullScreen() override { return real_.ShownFullScreen(); }
  int Random() override { return real_.Random(); }
  int ShowMessage(platform::Window* o, std::string_view t, std::string_view c,
                  unsigned type) override {
    return real_.ShowMessage(o, t, c, type);
  }
  void Log(const std::string& line) override { real_.Log(line); }
  void TakeFocus(platform::Window* w) override { real_.TakeFocus(w); }

  std::vector<std::vector<uint32_t>> frames;
  bool unreadable = false;

 private:
  ScreenDevice& real_;
};

class DissolveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVORA_SKIP_WITHOUT_DISPLAY();
    platform::Options options;
    options.backend = platform::BackendKind::Sdl;
    options.scale = 1;
    options.forceWindow = true;
    options.windowTitle = "Kivora dissolve";
    std::string error;
    ASSERT_TRUE(platform::Initialize(options, &error)) << error;
    started_ = true;
    ASSERT_TRUE(
        root_.Create(nullptr, {0, 0, 640, 480}, platform::WS_PICTURE | platform::WS_VISIBLE));
  }
  void TearDown() override {
    if (!started_) return;
    root_.Destroy();
    platform::Shutdown();
  }
  void Settle(uint32_t ms) {
    const uint32_t end = platform::Ticks() + ms;
    while (static_cast<int32_t>(end - platform::Ticks()) > 0) {
      platform::PumpMessages();
      platform::IdleUntil(end);
    }
  }

  bool started_ = false;
  platform::Window root_;
};

TEST_F(DissolveWindow, TheWindowShowsTheBlocksArrive) {
  WatchingDevice device(PlatformScreenDevice());
  Screen screen(nullptr, false, 640, 480, device);
  // Black (0) on the window; a picture of white (1) and orange (2) stripes
  // in the back buffer.
  screen.BasePalette[1] = {255, 255, 255, 0};
  screen.BasePalette[2] = {240, 140, 20, 0};
  screen.ShownPalette = screen.BasePalette;
  screen.WritePalette();
  screen.BackBuffer().Fill(screen.BackBuffer().Bounds(), 0);
  screen.PresentAll();
  Settle(300);
  for (int y = 0; y < 480; ++y) screen.BackBuffer().Fill({0, y, 640, y + 1}, (y / 40) % 2 ? 1 : 2);

  const auto start = std::chrono::steady_clock::now();
  ShowScreen(screen, TransitionEffect::RandomDissolve);
  const auto took = std::chrono::steady_clock::now() - start;
  Settle(300);
  if (device.unreadable) GTEST_SKIP() << "this renderer does not read back the window";
  EXPECT_GE(took, std::chrono::milliseconds(380)) << "4 800 blocks at 80 microseconds each";

  // What the window showed after each step: the share of the picture grows
  // from nothing to all of it, through many frames in between.
  std::vector<double> shares;
  for (const std::vector<uint32_t>& frame : device.frames) {
    size_t lit = 0;
    for (uint32_t p : frame) lit += p != 0;
    shares.push_back(double(lit) / double(frame.size()));
  }
  ASSERT_GE(shares.size(), 20u);
  int between = 0;
  for (size_t i = 0; i < shares.size(); ++i) {
    if (shares[i] > 0.02 && shares[i] < 0.98) ++between;
    if (i > 0) {
      EXPECT_GE(shares[i], shares[i - 1]);
    }
  }
  EXPECT_GE(between, 15) << "the dissolve is seen, not cut";
  EXPECT_GT(shares.back(), 0.999);

  if (const char* dir = std::getenv("KIVORA_DISSOLVE_FRAMES")) {
    for (size_t i = 0; i < device.frames.size(); ++i) {
      platform::Bytes png;
      char name[32];
      std::snprintf(name, sizeof name, "/step%02zu.png", i);
      if (platform::detail::EncodePng(device.frames[i], 640, 480, png))
        platform::WriteWholeFile(std::string(dir) + name, png);
    }
  }
}

}  // namespace
}  // namespace graphics
