/*
 * Stretches an SDL window over a display by talking to the X server directly, for sessions with no
 * window manager to do it. The public function takes the X11 handles out of SDL, probes the root
 * window for a running manager, and moves the window only when that probe finds none.
 */
#include "platform/backends/sdl/SdlX11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::detail {

namespace {

// A window manager that follows the desktop conventions names its own
// window in this property of the root window.
bool WindowManagerRuns(::Display* display) {
  // True looks up an existing atom without creating one; None means no client has ever used the
  // name.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  const bool runs = status == Success && type == XA_WINDOW && count == 1 && data != nullptr;
  if (data != nullptr) XFree(data);
  return runs;
}

}  // namespace

bool CoverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& bounds) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr)
    return false;
  ::Display* display = info.info.x11.display;
  if (WindowManagerRuns(display)) return false;
  XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y,
                    static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
  // Xlib buffers requests, so the move is pushed out now.
  XFlush(display);
  return true;
}

}  // namespace platform::detail
