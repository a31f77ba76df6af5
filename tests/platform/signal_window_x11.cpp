/*
 * Finds a window by part of its name and asks it to close, over an Xlib connection that Open makes
 * and the destructor ends. Open must have returned true before the other calls, which work on that
 * connection.
 */
#include "signal_window_x11.h"

#include <X11/Xlib.h>

namespace kvtest {

namespace {

// Tests w itself, then searches its children depth first; the first match ends the search, and 0
// means none.
Window Find(Display* d, Window w, const std::string& part) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name != nullptr) {
    const bool match = std::string(name).find(part) != std::string::npos;
    XFree(name);
    if (match) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = Find(d, children[i], part);
  if (children) XFree(children);
  return found;
}

}  // namespace

XSession::~XSession() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool XSession::Open() {
  display_ = XOpenDisplay(nullptr);
  return display_ != nullptr;
}

unsigned long XSession::FindWindow(const std::string& part) {
  auto* d = static_cast<Display*>(display_);
  return Find(d, DefaultRootWindow(d), part);
}

void XSession::SendClose(unsigned long window) {
  auto* d = static_cast<Display*>(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  // Xlib buffers requests, so without the flush the event could stay in this process while the
  // caller waits for its effect.
  XFlush(d);
}

}  // namespace kvtest
