// Whether the tests of a real window have a display to open it on. Without
// one they skip (ctest then reports the binary as skipped); with one, a
// window that cannot be opened is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace kvtest {

inline bool DisplayGiven() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace kvtest

// For the start of a test or a fixture's SetUp.
#define KIVORA_SKIP_WITHOUT_DISPLAY()                                                             \
  do {                                                                                            \
    if (!::kvtest::DisplayGiven()) GTEST_SKIP() << "no display (ctest runs this under xvfb-run)"; \
  } while (false)
