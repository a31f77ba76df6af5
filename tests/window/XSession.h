// The little of X11 the real-window tests need, kept apart from the tests so
// that Xlib's macros meet no other header.
#pragma once

#include <cstdint>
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
  // Where the window really is on the screen and how big, as the X server
  // has it.
  bool Geometry(unsigned long window, int& x, int& y, int& w, int& h);
  void ScreenSize(int& w, int& h);
  // A pixel of the screen as shown, 0x00RRGGBB.
  bool ScreenPixel(int x, int y, uint32_t& rgb);

 private:
  void* display_ = nullptr;
};

}  // namespace kvtest
