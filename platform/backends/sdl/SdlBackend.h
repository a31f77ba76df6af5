// The SDL back end: one SDL window showing the 640x480 display, scaled by an
// integer in a window or letterboxed full-screen; keyboard, mouse and the
// first game controller as input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "platform/backends/Backend.h"

namespace platform::detail {

// For real-window tests: presents the current display now and reads the
// window's pixels back (0x00RRGGBB, row by row). False when the back end in
// use is not the SDL one or reading fails.
bool ReadSdlWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height);
// The same without presenting first: what the window shows now, changes of
// the display not yet presented left out. False without a software renderer
// (only that one reads back the window's own pixels).
bool ReadSdlShownPixels(std::vector<uint32_t>& pixels, int& width, int& height);

// The window pixels that show a changed display area, the picture standing in
// box (window coordinates): scaled, widened by one display pixel all round,
// cut to the box. Empty for an empty area.
Rect WindowAreaOfDisplayArea(const Rect& area, const Rect& box);

}  // namespace platform::detail
