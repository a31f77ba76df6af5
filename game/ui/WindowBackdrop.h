// The darkened snapshot of the screen that a translucent window shows behind
// its text: palette-index pixels, so that the backdrop follows the hardware
// palette like the picture it was taken from.
#pragma once

#include "platform/Surface.h"
#include "platform/Types.h"

namespace ui {

// x, y: the window's outer top-left in display coordinates; width, height its
// outer size; kind: its slot (0 and 1 have their own shades).
platform::Surface MakeBackdrop(const platform::Surface& picture, const platform::Palette& palette,
                               int x, int y, int width, int height, int kind);

}  // namespace ui
