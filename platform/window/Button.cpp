// The class library's push button: a raised 3D face with a centred caption
// that sends WM_COMMAND to its parent when clicked.
#include <memory>

#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {

namespace {

// Created on first use, then shared by all buttons.
const Font& ButtonFont() {
  static std::shared_ptr<Font> font = Font::Create(FontSpec{-12, 400, ""});
  return *font;
}

// The end coordinate is exclusive: x0 = 0, x1 = 10 paints columns 0 to 9.
void HLine(Canvas& c, int x0, int x1, int y, Rgb color) { c.FillRgb({x0, y, x1, y + 1}, color); }
void VLine(Canvas& c, int x, int y0, int y1, Rgb color) { c.FillRgb({x, y0, x + 1, y1}, color); }

}  // namespace

bool Button::CreateButton(Window* parent, const Rect& rect, std::string_view caption,
                          int commandId) {
  commandId_ = commandId;
  pressed_ = false;
  return Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_TABSTOP, caption);
}

// A click is sent on release, not on press. For the mouse, holding the capture marks a press in
// progress; for the space bar, pressed_ itself does.
intptr_t Button::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  const Rect client = ClientRect();
  const Point at{LParamX(lparam), LParamY(lparam)};
  auto setPressed = [this](bool on) {
    // Repeated messages with the same state, such as key auto-repeat, cause no repaint.
    if (pressed_ == on) return;
    pressed_ = on;
    Invalidate();
  };
  auto click = [this]() {
    // Last thing we do: the parent may destroy this button in its handler.
    Window* parent = Parent();
    if (parent)
      SendMessage(parent, WM_COMMAND, static_cast<uintptr_t>(commandId_ & 0xFFFF),
                  reinterpret_cast<intptr_t>(this));
  };
  switch (msg) {
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click; handling it alike makes both
    // presses count.
    case WM_LBUTTONDBLCLK:
      if (!IsEnabled()) return 0;
      SetFocus();
      // Keeps moves and the release coming here even when the pointer leaves the button.
      SetCapture();
      setPressed(true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging off the button raises it and dragging back lowers it; without the capture, the
      // pointer is merely passing over.
      if (CaptureWindow() == this) setPressed(client.Contains(at));
      return 0;
    case WM_LBUTTONUP: {
      if (CaptureWindow() != this) return 0;
      ReleaseCapture();
      // Must be read before setPressed(false) clears pressed_, or no mouse click would ever be
      // sent.
      const bool inside = client.Contains(at) && pressed_;
      setPressed(false);
      if (inside && IsEnabled()) click();
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_SPACE && IsEnabled()) setPressed(true);
      return 0;
    case WM_KEYUP:
      // A release whose press did not happen here, or was cancelled by losing focus, sends
      // nothing.
      if (wparam == VK_SPACE && pressed_) {
        setPressed(false);
        if (IsEnabled()) click();
      }
      return 0;
    case WM_KILLFOCUS:
      // Cancels a space press, whose key-up would go to another window. A mouse press survives,
      // since the capture still brings its release.
      if (CaptureWindow() != this) setPressed(false);
      return 0;
    default:
      return Window::WindowProc(msg, wparam, lparam);
  }
}

void Button::OnPaint(Canvas& canvas, const Rect&) {
  const Rect r = ClientRect();
  if (r.Empty()) return;
  const Rgb face = GetSysColor(SysColor::ButtonFace);
  const Rgb light = GetSysColor(SysColor::ButtonHighlight);
  const Rgb shadow = GetSysColor(SysColor::ButtonShadow);
  const Rgb dark = GetSysColor(SysColor::WindowFrame);
  canvas.FillRgb(r, face);
  // x1 and y1 are the last column and row inside, so a width of 75 from 0 gives x1 = 74; lines
  // meant to reach them pass x1 + 1 or y1 + 1.
  const int x0 = r.left, y0 = r.top, x1 = r.right - 1, y1 = r.bottom - 1;
  if (pressed_) {
    // Pressed: a dark outline with the shadow inside, the caption moved by one.
    HLine(canvas, x0, x1 + 1, y0, dark);
    HLine(canvas, x0, x1 + 1, y1, dark);
    VLine(canvas, x0, y0, y1 + 1, dark);
    VLine(canvas, x1, y0, y1 + 1, dark);
    HLine(canvas, x0 + 1, x1, y0 + 1, shadow);
    VLine(canvas, x0 + 1, y0 + 1, y1, shadow);
  } else {
    // The light lines stop one pixel short, leaving the top right and bottom left corners to the
    // dark edges.
    HLine(canvas, x0, x1, y0, light);
    VLine(canvas, x0, y0, y1, light);
    HLine(canvas, x0, x1 + 1, y1, dark);
    VLine(canvas, x1, y0, y1 + 1, dark);
    HLine(canvas, x0 + 1, x1, y1 - 1, shadow);
    VLine(canvas, x1 - 1, y0 + 1, y1, shadow);
  }
  Rect text = r;
  if (pressed_) text = text.Offset(1, 1);
  const uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (IsEnabled()) {
    DrawText(canvas, ButtonFont(), Caption(), text, format, GetSysColor(SysColor::ButtonText));
  } else {
    // Disabled: grey text with the classic white emboss below and right of it.
    Rect emboss = text.Offset(1, 1);
    // The emboss goes first so that the grey text covers it where they overlap.
    DrawText(canvas, ButtonFont(), Caption(), emboss, format, light);
    DrawText(canvas, ButtonFont(), Caption(), text, format, GetSysColor(SysColor::GrayText));
  }
}

}  // namespace platform
