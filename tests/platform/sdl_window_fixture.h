// A real SDL window for the back end's tests: started at scale 1 in a window,
// skipped without a display (ctest runs these under xvfb-run); with one,
// a window that does not open fails.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/System.h"
#include "platform/Window.h"
#include "tests/window/DisplayGiven.h"

namespace platform {

// Root is the type of the root window (a recorder of messages, say).
template <class Root>
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVORA_SKIP_WITHOUT_DISPLAY();
    Options options;
    options.backend = BackendKind::Sdl;
    options.scale = 1;
    options.forceWindow = true;
    options.windowTitle = "Kivora test";
    std::string error;
    ASSERT_TRUE(Initialize(options, &error)) << error;
    started_ = true;
    ASSERT_TRUE(
        root_.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
  }
  // Fixtures destroy their own windows first, then call this.
  void TearDown() override {
    if (!started_) return;
    if (root_.IsCreated()) root_.Destroy();
    Shutdown();
  }
  // Lets the window system and the desktop settle.
  void Pump(uint32_t ms) {
    const uint32_t end = Ticks() + ms;
    while (static_cast<int32_t>(end - Ticks()) > 0) {
      PumpMessages();
      IdleUntil(std::min(end, Ticks() + 10));
    }
  }

  bool started_ = false;
  Root root_;
};

}  // namespace platform
