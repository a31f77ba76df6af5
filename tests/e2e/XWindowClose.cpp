/*
 * Builds the WM_PROTOCOLS client message by hand and sends it over a display connection that is
 * opened and closed within the call.
 */
#include "tests/e2e/XWindowClose.h"

#include <X11/Xlib.h>

namespace e2e {

bool AskXWindowToClose(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // Success means only that the event was sent, not that the window closed.
  const bool sent = XSendEvent(display, window, False, NoEventMask, &e) != 0;
  XFlush(display);
  XCloseDisplay(display);
  return sent;
}

}  // namespace e2e
