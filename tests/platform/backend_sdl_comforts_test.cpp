// The player's comforts in a real window: fast-forward runs the game clock
// faster and shows its marker; the window is remembered in the settings file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "tests/window/DisplayGiven.h"

namespace platform {
namespace {

class Plain : public Window {};

// Scale 1 in a forced window gives the 640 by 480 size that the last test looks for in the
// settings file.
Options PlayerOptions(const std::string& settingsFile) {
  Options options;
  options.backend = BackendKind::Sdl;
  options.scale = 1;
  options.forceWindow = true;
  options.comforts.playerControls = true;
  options.comforts.settingsFile = settingsFile;
  options.comforts.settingsSection = "demo";
  return options;
}

// Counts in game time: at four times the speed 400 ms pass in about 100 real ones, and with the
// clock paused the loop would not end. Waits are cut to 10 ms so that messages keep being handled.
void Pump(uint32_t ms) {
  const uint32_t end = Ticks() + ms;
  while (static_cast<int32_t>(end - Ticks()) > 0) {
    PumpMessages();
    IdleUntil(std::min(end, Ticks() + 10));
  }
}

TEST(SdlComforts, FastForwardRunsTheGameClockFasterAndShowsItsMarker) {
  KIVORA_SKIP_WITHOUT_DISPLAY();
  std::string why;
  ASSERT_TRUE(Initialize(PlayerOptions(""), &why)) << why;
  Plain root;
  ASSERT_TRUE(root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
  // A black picture leaves the marker as the only source of white pixels in the corner.
  GetDisplay().Primary().Fill(GetDisplay().Primary().Bounds(), 0);
  GetDisplay().MarkAllDirty();
  Pump(50);
  // Counts pure white in the top 20 rows of the last 24 columns. A failed read also gives 0, so
  // the check for more than 20 needs a read that worked.
  auto markerPixels = [] {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    size_t white = 0;
    if (!detail::ReadSdlWindowPixels(pixels, w, h)) return white;
    for (int y = 0; y < 20; ++y)
      for (int x = w - 24; x < w; ++x) white += pixels[static_cast<size_t>(y) * w + x] == 0xFFFFFF;
    return white;
  };
  EXPECT_EQ(markerPixels(), 0u);

  // The speed lasts as long as the key is held: the press gives 4, the release further down gives
  // 1 again.
  detail::RouteKey(VK_TAB, true, false);
  EXPECT_EQ(detail::GameSpeed(), 4);
  EXPECT_FALSE(IsKeyDown(VK_TAB)) << "the game never sees the fast-forward key";
  const uint32_t game0 = Ticks();
  const auto real0 = std::chrono::steady_clock::now();
  Pump(400);  // game milliseconds
  const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - real0)
                          .count();
  const uint32_t gameMs = Ticks() - game0;
  EXPECT_GE(gameMs, 400u);
  // The game clock is the real one, four times as fast (a rate, not a speed
  // of the machine: it holds however slowly the test runs).
  EXPECT_NEAR(static_cast<double>(gameMs), 4.0 * static_cast<double>(realMs), 16.0);
  EXPECT_GT(markerPixels(), 20u);

  detail::RouteKey(VK_TAB, false, false);
  EXPECT_EQ(detail::GameSpeed(), 1);
  // Gives the window time to be drawn again without the marker before its pixels are read.
  Pump(20);
  EXPECT_EQ(markerPixels(), 0u);
  root.Destroy();
  Shutdown();
}

TEST(SdlComforts, PauseOnFocusLossStopsTheGameClockUntilTheFocusComesBack) {
  KIVORA_SKIP_WITHOUT_DISPLAY();
  Options options = PlayerOptions("");
  options.comforts.pauseOnFocusLoss = true;
  std::string why;
  ASSERT_TRUE(Initialize(options, &why)) << why;
  Plain root;
  ASSERT_TRUE(root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
  Pump(50);
  auto focus = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = 1;
    SDL_PushEvent(&e);
  };
  // Waits by the real clock: the game's stands still.
  auto pumpReal = [](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  // The event reaches the game when the window system gets to it: wait
  // until the clock is seen standing (still over 40 ms of real time).
  bool standing = false;
  // Tries up to 100 times, about four seconds in all, and ends at the first 40 ms in which the
  // clock did not move.
  for (int i = 0; i < 100 && !standing; ++i) {
    const uint32_t before = Ticks();
    pumpReal(40);
    standing = Ticks() == before;
  }
  ASSERT_TRUE(standing) << "the clock never stopped after the focus went";
  // Read only once the clock is known to stand, so the time that ran before the event arrived does
  // not count.
  const uint32_t paused = Ticks();
  pumpReal(150);
  EXPECT_EQ(Ticks(), paused);
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  // Waits by real time for at most about a second, and stops as soon as the game clock has gained
  // 50 ms.
  for (int i = 0; i < 100 && Ticks() - paused < 50; ++i) pumpReal(10);
  EXPECT_GE(Ticks() - paused, 50u) << "the clock goes on with the focus back";
  root.Destroy();
  Shutdown();
}

TEST(SdlComforts, TheWindowIsRememberedInTheGamesSection) {
  KIVORA_SKIP_WITHOUT_DISPLAY();
  const std::string dir = ::testing::TempDir() + "/remember";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/kivora.ini";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // Initialize is given its name.
  std::ofstream(file) << "# my own line\nscale = 1\n";
  std::string why;
  ASSERT_TRUE(Initialize(PlayerOptions(file), &why)) << why;
  Plain root;
  ASSERT_TRUE(root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
  Pump(50);
  root.Destroy();
  // Must come before the file is read: the window's place and size are expected in it once
  // Shutdown has returned.
  Shutdown();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  // The player's own lines must still open the file unchanged, with the game's section after them.
  EXPECT_EQ(s.rfind("# my own line\nscale = 1\n", 0), 0u) << s;
  EXPECT_NE(s.find("[demo]\nwindow = "), std::string::npos) << s;
  // The search starts at the comma before the width, because the window's position in front of it
  // depends on the desktop.
  EXPECT_NE(s.find(",640,480\nfullscreen = no\n"), std::string::npos) << s;
}

}  // namespace
}  // namespace platform
