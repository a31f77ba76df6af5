// The SDL back end: one SDL window showing the 640x480 display, scaled by an
// integer in a window or letterboxed full-screen; keyboard, mouse and the
// first game controller as input; SDL message boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backends/Backend.h"

namespace platform::detail {

// For real-window tests: presents the current display now and reads the
// window's pixels back (0x00RRGGBB, row by row). False when the back end in
// use is not the SDL one or reading fails.
bool ReadSdlWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace platform::detail
