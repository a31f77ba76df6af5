// The little of X11 the signal test needs, kept apart from the test so that
// Xlib's macros meet no other header.
#pragma once

#include <string>

namespace kvtest {

class XSession {
 public:
  ~XSession();
  bool Open();
  // A window whose name contains part, 0 when there is none.
  unsigned long FindWindow(const std::string& part);
  // What a window manager sends when the window's close button is pressed.
  void SendClose(unsigned long window);

 private:
  void* display_ = nullptr;
};

}  // namespace kvtest
