// The screen on the headless platform: presents reach the display, palette
// writes reach the hardware palette and every wait runs on the virtual clock.
#include <gtest/gtest.h>

#include "game/graphics/Transitions.h"
#include "platform/Display.h"
#include "platform/System.h"

namespace graphics {
namespace {

class HeadlessScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::Options options;
    options.backend = platform::BackendKind::Headless;
    std::string error;
    ASSERT_TRUE(platform::Initialize(options, &error)) << error;
  }
  static void TearDownTestSuite() { platform::Shutdown(); }
};

TEST_F(HeadlessScreen, TransitionsAndFadesUseTheDisplayAndTheClock) {
  // The game shows the mode before it makes its screen.
  platform::SetFullscreen(true);
  Screen screen(nullptr, true);
  ASSERT_TRUE(screen.Ok());
  for (int y = 0; y < 480; ++y) screen.BackBuffer().Fill({0, y, 640, y + 1}, uint8_t(10 + y % 200));

  uint32_t start = platform::Ticks();
  ShowScreen(screen, TransitionEffect::HorizontalBlinds);
  // Sixteen steps of 60 ms.
  EXPECT_GE(platform::Ticks() - start, 16u * 60);
  const platform::Surface& primary = platform::GetDisplay().Primary();
  for (int y = 0; y < 480; y += 5) EXPECT_EQ(primary.At(17, y), uint8_t(10 + y % 200));

  for (int i = 0; i < 256; ++i) screen.BasePalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  start = platform::Ticks();
  screen.ApplyTint(TintMode::Fade, Tint{0, 0, 0, 0}, true);
  // Full-screen mode: ten steps, nine waits of 30 ms.
  EXPECT_GE(platform::Ticks() - start, 9u * 30);
  EXPECT_EQ(platform::GetDisplay().HardwarePalette()[100], (platform::PaletteEntry{0, 0, 0, 4}));
  EXPECT_EQ(platform::GetDisplay().HardwarePalette()[250],
            (platform::PaletteEntry{250, 250, 250, 4}));

  EraseScreen(screen, TransitionEffect::Cut, true);
  EXPECT_EQ(primary.At(320, 240), 0);
}

TEST_F(HeadlessScreen, AModeSwitchInPlaceChangesTheTimingsOfTheLiveScreen) {
  platform::SetFullscreen(true);
  Screen screen(nullptr, true);
  for (int i = 0; i < 256; ++i) screen.BasePalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  platform::SetFullscreen(false);
  uint32_t start = platform::Ticks();
  screen.ApplyTint(TintMode::Fade, Tint{0, 0, 0, 0}, false);
  EXPECT_EQ(platform::Ticks() - start, 0u) << "window mode: the fade has no waits";

  platform::SetFullscreen(true);
  start = platform::Ticks();
  screen.ApplyTint(TintMode::Fade, Tint{100, 100, 100, 0}, false);
  EXPECT_EQ(platform::Ticks() - start, 9u * 30) << "full-screen again: ten steps 30 ms apart";

  // The dissolves take no time on the virtual clock in either mode.
  start = platform::Ticks();
  ShowScreen(screen, TransitionEffect::RandomDissolve);
  ShowScreen(screen, TransitionEffect::BlockSpiral);
  EXPECT_EQ(platform::Ticks() - start, 0u);
}

}  // namespace
}  // namespace graphics
