// The darkened copy of the picture that a translucent window shows behind its
// contents: palette indexes, so that it follows the hardware palette.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Canvas.h"
#include "platform/Surface.h"
#include "platform/Types.h"

namespace graphics {

// x, y: the window's position in the picture (the copy starts at x + 3,
// y + 3, inside the frame); width, height: the window's size, each raised to
// a multiple of 4. kind 0 darkens to 70 %, kind 1 towards blue (red and green
// 60 %, blue 80 %), any other kind to 50 %; each darkened colour is replaced
// by the nearest entry of the palette. Parts outside the picture are index 0.
platform::Surface DarkenedBackdrop(const platform::Surface& picture,
                                   const platform::Palette& palette, int x, int y, int width,
                                   int height, int kind);

// The area of the display whose darkened copy a window at x, y (display
// coordinates) of width x height shows: from inside its frame (x + 3, y + 3),
// the size raised to multiples of 4.
platform::Rect BackdropArea(int x, int y, int width, int height);

// The same darkening over a snapshot of what the display shows (the picture
// and the windows under the new one, platform::Display::Snapshot): palette
// pixels go through the kind's remap table, true-colour window pixels are
// darkened by the same factors and take the nearest palette entry, so the
// backdrop stays palette indexes and follows the hardware palette.
platform::Surface DarkenedBackdrop(const platform::Canvas& snapshot,
                                   const platform::Palette& palette, int kind);

// The 256-entry remap table of a kind.
std::array<uint8_t, 256> BackdropRemap(const platform::Palette& palette, int kind);

}  // namespace graphics

// The toolkit calls it from its own namespace.
using graphics::DarkenedBackdrop;
