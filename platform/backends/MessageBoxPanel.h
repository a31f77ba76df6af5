// A message box drawn by the player itself over its own picture, in the look
// of the classic desktop: a title bar, the text, and a row of push buttons.
// The desktop's own message boxes cannot be trusted to show Japanese text
// (X11's core fonts rarely have it); our text layer always can. Layout,
// painting and hit testing are plain functions; the SDL back end runs the
// modal loop around them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform::detail {

struct MessageBoxPanel {
  struct Button {
    int id = 0;         // IDOK, IDYES, ...
    std::string label;  // CP932
    Rect rect;          // display coordinates
    char mnemonic = 0;  // 'Y' for はい(Y), 0 for none
  };
  std::string caption;  // CP932
  std::string text;     // CP932
  unsigned icon = 0;    // MB_ICONSTOP, MB_ICONQUESTION, ...
  Rect frame;           // the whole box, display coordinates
  Rect titleBar;
  Rect textRect;
  Rect iconRect;                // empty without an icon
  std::vector<Button> buttons;  // left to right; the first is the default
  int focus = 0;                // index of the focused button
  int pressed = -1;             // index of the button held down by the mouse
  int escapeIndex = 0;          // the button Escape (or closing the box) chooses
};

// Lays out a box for Win32 message box type bits, centred on the display.
MessageBoxPanel LayoutMessageBox(const std::string& cp932Text, const std::string& cp932Caption,
                                 unsigned type);

// Paints the box into a 640x480 frame of 0x00RRGGBB pixels.
void PaintMessageBox(const MessageBoxPanel& panel, std::vector<uint32_t>& frame);

// Index of the button under a display point, -1 for none.
int MessageBoxButtonAt(const MessageBoxPanel& panel, Point p);

}  // namespace platform::detail
