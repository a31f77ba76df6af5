// Window objects: a tree of windows in z-order with Win32-like handling of
// messages, invalidation and painting, timers, focus and mouse capture.
//
// The root window stands for the program's one desktop window (the frame);
// its client area is the 640x480 virtual display. Windows with the WS_PICTURE
// style show the display's 8-bit picture through them; every other window has
// a true-colour canvas that is composited over the picture in z-order.
//
// Dispatch is re-entrant: a handler may pump messages (the whole game runs
// inside a paint handler), and windows may be created or destroyed while it does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"
#include "Messages.h"
#include "Types.h"

namespace platform {

// Style bits (the Win32 values where Win32 has them).
constexpr uint32_t WS_PICTURE = 0x00000001;  // ours: no canvas, the picture shows through
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_POPUP = 0x80000000;

// Width of the dialog frame drawn around a WS_DLGFRAME window (SM_CXDLGFRAME).
constexpr int kDialogFrameWidth = 3;
constexpr int kDialogFrameHeight = 3;

// System colours of the classic desktop scheme.
enum class SysColor {
  Menu,
  GrayText,
  ButtonFace,
  ButtonShadow,
  ButtonHighlight,
  ButtonText,
  WindowFrame
};
Rgb GetSysColor(SysColor which);

// Mouse cursors. 6, 7 and 8 are the program's own cursor images.
enum class Cursor { Arrow, Wait, Cursor6, Cursor7, Cursor8, Hidden };

class Window {
 public:
  Window();
  virtual ~Window();  // destroys the window if still created
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window as the top child of parent (nullptr makes it the root,
  // the desktop window; only one root may exist). rect is in the parent's
  // client coordinates and includes the frame. Sends WM_CREATE; invalidates.
  bool Create(Window* parent, const Rect& rect, uint32_t style, std::string_view caption = {});
  // Destroys the children, then the window: sends WM_DESTROY, drops its timers,
  // focus and capture, and removes its waiting posted messages.
  void Destroy();
  bool IsCreated() const { return created_; }

  Window* Parent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }  // bottom first
  uint32_t Style() const { return style_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);

  Rect WindowRect() const { return rect_; }  // in the parent's client coordinates
  Rect ClientRect() const;                   // {0, 0, client width, client height}
  Point ClientOrigin() const;                // client (0, 0) in display coordinates
  Point ClientToDisplay(Point p) const;
  Point DisplayToClient(Point p) const;
  void Move(const Rect& rect);

  void Show(bool visible);
  bool IsVisible() const;  // this window and all its ancestors are visible
  void Enable(bool enabled);
  bool IsEnabled() const { return (style_ & WS_DISABLED) == 0; }
  void BringToTop();

  void Invalidate(const Rect* clientRect = nullptr);
  void Validate();
  // What waits to be painted; inside a WM_PAINT handler this includes the
  // region that paint was dispatched for (BeginPaint's rectangle), although
  // the window no longer counts as invalid then.
  Rect InvalidRect() const { return invalid_.Union(paintRect_); }
  // Sends WM_PAINT now when part of the window is invalid (UpdateWindow).
  void Update();

  void SetFocus();
  bool HasFocus() const;
  void SetCapture();
  void SetTimer(uintptr_t id, uint32_t periodMs);
  void KillTimer(uintptr_t id);
  void SetCursor(Cursor cursor) { cursor_ = cursor; }
  Cursor GetCursorShape() const { return cursor_; }

  // Client pixels (empty for WS_PICTURE windows).
  Canvas& GetCanvas() { return canvas_; }
  const Canvas& GetCanvas() const { return canvas_; }
  // Call after drawing into the canvas outside OnPaint (a cursor moved by a
  // key handler) so the display shows it; handlers that run from a dispatched
  // message need not, dispatch does it for them.
  void CanvasChanged();

  // The message handler. Override and call DefWindowProc for what is not handled.
  virtual intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam);
  // Default handling: WM_PAINT calls OnPaint with the canvas clipped to the
  // invalid rectangle and validates; WM_CLOSE calls OnClose; others return 0.
  intptr_t DefWindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam);

  // The window under a display point among this window's visible descendants
  // (or this window itself), topmost first; nullptr when outside.
  Window* HitTest(Point displayPoint);

 protected:
  virtual void OnPaint(Canvas& canvas, const Rect& invalid);
  // Asked when the user closes the root window; true lets it be destroyed.
  virtual bool OnClose() { return true; }

 private:
  friend class WindowManager;
  Rect FrameInsets() const;      // frame widths: left, top, right, bottom
  void InvalidateParentUnder();  // the parent must repaint what we covered
  bool created_ = false;
  bool destroying_ = false;
  Rect paintRect_{};  // the region a running WM_PAINT was asked to paint
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  uint32_t style_ = 0;
  std::string caption_;
  Rect rect_{};
  Rect invalid_{};
  Cursor cursor_ = Cursor::Arrow;
  Canvas canvas_;
};

// A push button of the class library: draws its caption, sends WM_COMMAND with
// its command id to its parent when clicked (and enabled).
class Button : public Window {
 public:
  bool CreateButton(Window* parent, const Rect& rect, std::string_view caption, int commandId);
  int CommandId() const { return commandId_; }
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 protected:
  void OnPaint(Canvas& canvas, const Rect& invalid) override;

 private:
  int commandId_ = 0;
  bool pressed_ = false;
};

// The root window, nullptr before one is created.
Window* RootWindow();
// The mouse cursor to show at a display point: the capture window's, else the
// one of the window under the point; Arrow over nothing.
Cursor CursorShapeAt(Point displayPoint);
Window* FocusWindow();
Window* CaptureWindow();
void ReleaseCapture();

}  // namespace platform
