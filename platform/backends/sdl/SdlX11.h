// What the SDL back end does on X11 itself, where SDL leaves a gap.
#pragma once

#include <SDL.h>

namespace platform::detail {

// Full screen without a window manager (a bare X server, a kiosk session):
// nothing answers SDL's request to cover the display, so the window keeps
// its size while SDL draws for the display's, and the picture is cut off.
// Then the window is moved and sized over the display here, and true is
// returned; with a window manager, or not on X11, nothing is done.
bool CoverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& display);

}  // namespace platform::detail
