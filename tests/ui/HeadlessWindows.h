// What every in-process test of windows starts with: the headless back end,
// the root window, and a game window filling the 640x480 display.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/System.h"
#include "platform/Window.h"

namespace uitest {

// Starts the headless back end with these options (the back end is set here).
inline ::testing::AssertionResult StartHeadless(platform::Options options = {}) {
  options.backend = platform::BackendKind::Headless;
  std::string error;
  if (platform::Initialize(options, &error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error;
}

// Makes the root window when there is none yet (root keeps it), then game as
// the focused picture window over the whole display.
inline ::testing::AssertionResult CreateGameWindow(std::unique_ptr<platform::Window>& root,
                                                   platform::Window& game) {
  if (!platform::RootWindow()) {
    root = std::make_unique<platform::Window>();
    if (!root->Create(nullptr, {0, 0, 640, 480}, platform::WS_VISIBLE))
      return ::testing::AssertionFailure() << "no root window";
  }
  if (!game.Create(platform::RootWindow(), {0, 0, 640, 480},
                   platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_PICTURE))
    return ::testing::AssertionFailure() << "no game window";
  game.SetFocus();
  return ::testing::AssertionSuccess();
}

}  // namespace uitest
