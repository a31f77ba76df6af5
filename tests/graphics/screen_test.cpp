// The screen's colour tone arithmetic, tint modes, fades, flashes, shakes and
// presents, observed through a recording device on a virtual clock.
#include "game/graphics/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "FakeDevice.h"

namespace graphics {
namespace {

using platform::Palette;
using platform::Rect;
using testing::DeviceEvent;
using testing::FakeDevice;
using testing::RampPalette;

bool IsStatic(int i) { return i < 10 || i > 245; }

TEST(TintedPalette, KnownTones) {
  const Palette base = RampPalette();
  struct Case {
    Tint tint;
    const char* name;
  };
  // 100 % keeps the colours, 0 % is black and 200 % white for the free
  // entries; the static colours never move.
  const Palette same = Screen::TintedPalette(base, {100, 100, 100, 0});
  const Palette black = Screen::TintedPalette(base, {0, 0, 0, 0});
  const Palette white = Screen::TintedPalette(base, {200, 200, 200, 0});
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const auto& b = base[i];
    EXPECT_EQ(same[i], (platform::PaletteEntry{b.r, b.g, b.b, 4}));
    EXPECT_EQ(black[i].flags, 4);
    EXPECT_EQ(white[i].flags, 4);
    if (IsStatic(i)) {
      EXPECT_EQ(black[i], same[i]);
      EXPECT_EQ(white[i], same[i]);
    } else {
      EXPECT_EQ(black[i], (platform::PaletteEntry{0, 0, 0, 4}));
      EXPECT_EQ(white[i], (platform::PaletteEntry{255, 255, 255, 4}));
    }
  }
}

TEST(TintedPalette, ChannelArithmetic) {
  struct Case {
    platform::Rgb in;
    Tint tint;
    platform::Rgb out;
  };
  const Case cases[] = {
      // c * t / 100 below 100 %, c + (255 - c) * (t - 100) / 100 from 100 %.
      {{100, 200, 33}, {50, 99, 150, 0}, {50, 198, 144}},
      {{1, 254, 128}, {101, 199, 1, 0}, {3, 254, 1}},
      // Grey: L = (1.2 R + 1.5 G + B) / 3, channel L * (t * 255 / 200) / 255.
      {{255, 255, 255}, {100, 100, 100, 1}, {156, 156, 156}},
      {{255, 255, 255}, {200, 200, 200, 1}, {255, 255, 255}},
      {{100, 50, 20}, {100, 200, 0, 1}, {35, 71, 0}},  // L = 71
  };
  for (const Case& c : cases) {
    Palette base{};
    base[100] = {c.in.r, c.in.g, c.in.b, 0};
    const Palette out = Screen::TintedPalette(base, c.tint);
    EXPECT_EQ(out[100], (platform::PaletteEntry{c.out.r, c.out.g, c.out.b, 4}))
        << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " tint " << int(c.tint.red)
        << "," << int(c.tint.green) << "," << int(c.tint.blue) << " grey " << int(c.tint.grey);
  }
}

struct ScreenFixture : ::testing::Test {
  FakeDevice device;
  void Prepare(Screen& screen) {
    screen.BasePalette = RampPalette();
    screen.ShownPalette = Screen::TintedPalette(screen.BasePalette, {});
    screen.WritePalette();
    device.Clear();
  }
};

TEST_F(ScreenFixture, FadeStepsAndWaitsPerMode) {
  // 5 steps: window mode writes 4 palettes without waits, then the target;
  // full-screen mode doubles the steps, 30 ms apart.
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen);
    device.events.clear();
    Screen screen(nullptr, fullScreen, 640, 480, device);
    Prepare(screen);
    screen.ApplyTint(TintMode::Fade, Tint{0, 0, 0, 0}, true);
    const int writes = fullScreen ? 10 : 5;
    EXPECT_EQ(device.Count(DeviceEvent::Palette), writes);
    EXPECT_EQ(device.Waits(), std::vector<uint32_t>(fullScreen ? 9 : 0, 30));
    // Every palette write comes before its wait, and the last is the target.
    EXPECT_EQ(device.events.back().kind, DeviceEvent::Palette);
    EXPECT_EQ(device.hardware, Screen::TintedPalette(screen.BasePalette, {0, 0, 0, 0}));
    EXPECT_EQ(screen.ShownPalette, device.hardware);
    EXPECT_EQ(screen.ScreenTint, (Tint{0, 0, 0, 0}));
  }
}

TEST_F(ScreenFixture, FadeIntermediateStepsUseFixedShares) {
  Screen screen(nullptr, false, 640, 480, device);
  Palette start{}, target{};
  start[10] = {0, 10, 200, 0};
  target[10] = {255, 0, 100, 0};
  start[0] = {1, 2, 3, 0};  // static entries keep their start until the target
  target[0] = {9, 9, 9, 0};
  screen.FadePalette(target, start, 3, false);
  const auto writes = device.Of(DeviceEvent::Palette);
  ASSERT_EQ(writes.size(), 3u);
  // (255 - 0) / 3 = 85, (0 - 10) / 3 = -3, (100 - 200) / 3 = -33 per step.
  EXPECT_EQ(writes[0].palette[10], (platform::PaletteEntry{85, 7, 167, 0}));
  EXPECT_EQ(writes[1].palette[10], (platform::PaletteEntry{170, 4, 134, 0}));
  EXPECT_EQ(writes[1].palette[0], start[0]);
  EXPECT_EQ(writes[2].palette, target);
  // Not made shown.
  EXPECT_NE(screen.ShownPalette, target);
}

TEST_F(ScreenFixture, ZeroAndOneStepJumpToTarget) {
  for (int steps : {0, 1}) {
    device.events.clear();
    Screen screen(nullptr, false, 640, 480, device);
    Palette target{};
    target[50] = {1, 2, 3, 4};
    screen.FadePalette(target, screen.ShownPalette, steps, true);
    EXPECT_EQ(device.Count(DeviceEvent::Palette), 1);
    EXPECT_EQ(screen.ShownPalette, target);
  }
}

TEST_F(ScreenFixture, FlashesNeedAVisibleTint) {
  Screen screen(nullptr, true, 640, 480, device);
  Prepare(screen);
  // No tint, or one equal to the picture: nothing happens.
  screen.ApplyTint(TintMode::FlashOnce);
  screen.ApplyTint(TintMode::FlashTwice, Tint{100, 100, 100, 0});
  EXPECT_TRUE(device.events.empty());

  const Palette shown = screen.ShownPalette;
  screen.Flash({200, 200, 200, 0}, false);
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 2);
  EXPECT_EQ(device.Waits(), (std::vector<uint32_t>{20, 20}));
  device.Clear();
  screen.Flash({200, 200, 200, 0}, true);
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 4);
  EXPECT_EQ(device.Waits(), (std::vector<uint32_t>{20, 20, 20, 20}));
  // The flash ends on the shown palette and remembers nothing.
  EXPECT_EQ(device.hardware, shown);
  EXPECT_EQ(screen.ShownPalette, shown);
  EXPECT_EQ(screen.ScreenTint, Tint{});
}

TEST_F(ScreenFixture, SetRemembersEvenWithoutChange) {
  Screen screen(nullptr, false, 640, 480, device);
  Prepare(screen);
  screen.ApplyTint(TintMode::Set, Tint{100, 100, 100, 0}, true);
  EXPECT_TRUE(device.events.empty());
  screen.ScreenTint = {1, 2, 3, 0};
  screen.ApplyTint(TintMode::Set, Tint{100, 100, 100, 0}, true);
  EXPECT_EQ(screen.ScreenTint, (Tint{100, 100, 100, 0}));
  // Without the remember flag the tone stays.
  screen.ApplyTint(TintMode::Set, Tint{50, 50, 50, 0}, false);
  EXPECT_EQ(screen.ScreenTint, (Tint{100, 100, 100, 0}));
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 1);
  // SetTintNow remembers; a later ApplyTint without tint uses it.
  screen.SetTintNow({0, 0, 0, 0});
  EXPECT_EQ(screen.ScreenTint, (Tint{0, 0, 0, 0}));
  screen.BasePalette[100] = {200, 200, 200, 0};
  screen.ApplyTint(TintMode::Set);
  EXPECT_EQ(device.hardware[100], (platform::PaletteEntry{0, 0, 0, 4}));
}

TEST_F(ScreenFixture, HiddenSoftFlashAndUnknownModes) {
  Screen screen(nullptr, false, 640, 480, device);
  Prepare(screen);
  const Palette shown = screen.ShownPalette;
  const Palette black = Screen::TintedPalette(screen.BasePalette, {0, 0, 0, 0});

  // Soft flash: 3 steps towards the tint, then the shown palette again.
  screen.ApplyTint(TintMode::SoftFlash, Tint{0, 0, 0, 0}, true);
  const auto writes = device.Of(DeviceEvent::Palette);
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[2].palette, black);
  EXPECT_EQ(writes[3].palette, shown);
  EXPECT_EQ(screen.ShownPalette, shown);
  EXPECT_EQ(screen.ScreenTint, Tint{});

  // Any mode of 8 or more, or below -1, does nothing.
  device.Clear();
  for (int mode : {8, 9, 100, -2})
    screen.ApplyTint(static_cast<TintMode>(mode), Tint{0, 0, 0, 0}, true);
  EXPECT_TRUE(device.events.empty());
  EXPECT_EQ(screen.ScreenTint, Tint{});

  // Hidden: the shown palette changes, the hardware does not.
  screen.ApplyTint(TintMode::Hidden, Tint{0, 0, 0, 0}, true);
  EXPECT_TRUE(device.events.empty());
  EXPECT_EQ(screen.ShownPalette, black);
  EXPECT_EQ(screen.ScreenTint, Tint{});
}

TEST_F(ScreenFixture, PresentClipsAndSkips) {
  Screen screen(nullptr, false, 640, 480, device);
  screen.BackBuffer().Fill(screen.BackBuffer().Bounds(), 7);
  // Wholly outside: no copy and no wait for the vertical blank.
  for (Rect r :
       {Rect{640, 0, 700, 10}, Rect{0, 480, 10, 500}, Rect{-20, 0, 0, 10}, Rect{0, -9, 10, 0}})
    screen.PresentRect(r);
  EXPECT_TRUE(device.events.empty());

  // Sticking out: cut to the screen, the corner kept.
  screen.PresentRect({600, 470, 700, 500});
  ASSERT_EQ(device.events.size(), 2u);
  EXPECT_EQ(device.events[0].kind, DeviceEvent::VBlank);
  EXPECT_EQ(device.events[1].rect, (Rect{600, 470, 640, 480}));
  EXPECT_EQ(device.primary.At(639, 479), 7);
  EXPECT_EQ(device.primary.At(599, 479), 0);

  device.Clear();
  screen.PresentRectAt({0, 0, 10, 10}, {100, 200});
  EXPECT_EQ(device.events.back().rect, (Rect{100, 200, 110, 210}));
  EXPECT_EQ(device.primary.At(105, 205), 7);
}

// Presenting only the areas the caller changed is right only while the window
// still shows the back buffer's previous present; otherwise all of it goes.
TEST_F(ScreenFixture, PresentAreasCopiesOnlyThemWhileTheWindowShowsTheLastPresent) {
  Screen screen(nullptr, false, 640, 480, device);
  const Rect all{0, 0, 640, 480};
  const Rect a{10, 10, 42, 42}, b{600, 400, 632, 432};
  auto copies = [&] {
    std::vector<Rect> out;
    for (const DeviceEvent& e : device.Of(DeviceEvent::Copy)) out.push_back(e.rect);
    device.Clear();
    return out;
  };
  struct Step {
    const char* what;
    std::function<void()> before;
    std::vector<Rect> expected;
  } steps[] = {
      {"nothing presented yet", [] {}, {all}},
      {"after a present of the back buffer", [] {}, {a, b}},
      {"again", [] {}, {a, b}},
      {"the window was drawn on (a shake, a transition)",
       [&] {
         device.primary.Fill({0, 0, 5, 5}, 3);
       },
       {all}},
      {"after that whole present", [] {}, {a, b}},
      {"another surface was presented",
       [&] {
         platform::Surface other(640, 480);
         screen.PresentAll(&other);
         device.Clear();
       },
       {all}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.before();
    screen.BackBuffer().Fill(a, 9);
    screen.BackBuffer().Fill(b, 9);
    screen.PresentAreas({a, b});
    EXPECT_EQ(copies(), s.expected);
    const platform::Surface& back = screen.BackBuffer();
    const platform::Surface& shown = device.primary;
    EXPECT_TRUE(std::equal(back.Pixels(), back.Pixels() + 640 * 480, shown.Pixels()));
  }
}

TEST_F(ScreenFixture, ShakeMovesThePictureAndPutsItBack) {
  Screen screen(nullptr, false, 640, 480, device);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      screen.BackBuffer().Row(y)[x] = static_cast<uint8_t>((x + 3 * y) & 0xFF);
  device.randoms = {3, 20, 15};  // dy = r mod 16 - 8: -5, -4, 7
  screen.Shake(false);
  const auto copies = device.Of(DeviceEvent::Copy);
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_EQ(copies[0].rect, (Rect{8, 0, 640, 475}));  // dx +8, dy -5
  EXPECT_EQ(copies[1].rect, (Rect{0, 0, 632, 476}));  // dx -8, dy -4
  EXPECT_EQ(copies[2].rect, (Rect{8, 7, 640, 480}));  // dx +8, dy +7
  EXPECT_EQ(copies[3].rect, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(device.Waits(), (std::vector<uint32_t>{70, 70, 70, 70}));
  EXPECT_EQ(device.Count(DeviceEvent::VBlank), 4);
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 0);
  for (int y = 0; y < 480; y += 13)
    for (int x = 0; x < 640; x += 11)
      ASSERT_EQ(device.primary.At(x, y), screen.BackBuffer().At(x, y));

  device.Clear();
  device.randoms = {31, 0, 16};  // large: dy = r mod 32 - 16: 15, -16, 0
  screen.Shake(true);
  const auto large = device.Of(DeviceEvent::Copy);
  ASSERT_EQ(large.size(), 4u);
  EXPECT_EQ(large[0].rect, (Rect{16, 15, 640, 480}));
  EXPECT_EQ(large[1].rect, (Rect{0, 0, 624, 464}));
}

}  // namespace
}  // namespace graphics
