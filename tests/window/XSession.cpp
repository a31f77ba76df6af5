/*
 * Keeps one connection to the X server and answers questions about windows and the screen through
 * it. Open must succeed first, because the other calls use the connection unchecked; the
 * destructor closes it. The id that FindWindow returns is what SendClose and Geometry take, while
 * ScreenSize and ScreenPixel work on the default screen and its root window.
 */
#include "tests/window/XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvtest {

namespace {

// Depth first: a window's own name is tried before its children's, and the first match ends the
// search.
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
  // No reply is awaited, so without the flush the event could stay in Xlib's output buffer.
  XFlush(d);
}

bool XSession::Geometry(unsigned long window, int& x, int& y, int& w, int& h) {
  auto* d = static_cast<Display*>(display_);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, window, &a)) return false;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame, so the window's origin is translated to root coordinates.
  Window child = 0;
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return false;
  w = a.width;
  h = a.height;
  return true;
}

void XSession::ScreenSize(int& w, int& h) {
  auto* d = static_cast<Display*>(display_);
  w = DisplayWidth(d, DefaultScreen(d));
  h = DisplayHeight(d, DefaultScreen(d));
}

bool XSession::ScreenPixel(int x, int y, uint32_t& rgb) {
  auto* d = static_cast<Display*>(display_);
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return true;
}

}  // namespace kvtest
