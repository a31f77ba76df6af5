// The window system: the window tree, the message queue, paint and timer
// messages made up on demand, focus, capture and the keyboard and mouse state.
//
// Everything runs on the one window thread. Dispatch is re-entrant (handlers
// pump messages, create and destroy windows), so nothing here holds an
// iterator or a pointer across a call into a handler without checking that
// the window still exists afterwards.
#include "platform/Window.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/backends/Backend.h"
#include "platform/backends/SystemInternal.h"
#include "platform/window/InputSink.h"
#include "platform/window/TestHooks.h"

namespace platform {

namespace {

struct Timer {
  Window* window;
  uintptr_t id;
  uint32_t period;
  uint32_t due;
};

struct State {
  std::unordered_set<const Window*> alive;  // constructed and not yet destructed
  Window* root = nullptr;
  Window* focus = nullptr;
  std::vector<Window*> focusHistory;  // most recent last
  Window* capture = nullptr;
  std::deque<Message> queue;
  std::vector<Timer> timers;
  bool quitPending = false;
  bool quitPosted = false;
  int exitCode = 0;
  bool keyDown[kKeyCount] = {};
  bool keyPressed[kKeyCount] = {};
  Point cursor{};
  uintptr_t buttons = 0;  // MK_LBUTTON | MK_RBUTTON
  // While a modal panel (a message box, the file dialog) is up, input goes
  // to it as thread messages instead of to the windows below it.
  int panels = 0;
  // Recording play: a panel's input is its own (the game's state stands
  // still under it) and what reaches the game is reported.
  bool panelsKeepState = false;
  bool panelKeyDown[kKeyCount] = {};
  Point panelCursor{};
  uintptr_t panelButtons = 0;
  std::vector<detail::DeferredInput> aftermath;
  detail::InputObserver* observer = nullptr;
  // The last poll of the key and pointer state queries: which back end, at
  // which Ticks() value.
  const void* statePollBackend = nullptr;
  uint32_t statePollTick = 0;
};

State& S() {
  static State* state = new State;  // never destroyed: windows may outlive statics
  return *state;
}

bool Alive(const Window* w) { return w != nullptr && S().alive.count(w) != 0; }

// Signed difference of two tick counts, safe across the 49-day wrap.
int32_t TicksUntil(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }

// A window's pixels may have changed: the display recomposes where it is (its
// children lie inside it) and the back end shows it.
void ShowCanvas(const Window& w) {
  const Window* parent = w.Parent();
  const Point o = parent ? parent->ClientOrigin() : Point{0, 0};
  GetDisplay().MarkWindowsChanged(parent ? w.WindowRect().Offset(o.x, o.y)
                                         : Rect{0, 0, kDisplayWidth, kDisplayHeight});
  detail::NotifyDisplayChanged();
}

}  // namespace

// Private access for the free functions of this file.
class WindowManager {
 public:
  static bool Created(const Window* w) { return Alive(w) && w->created_; }
  static std::vector<Window*>& Children(Window* w) { return w->children_; }
  static uint32_t& Style(Window* w) { return w->style_; }
  static Rect& Invalid(Window* w) { return w->invalid_; }
  static Rect& PaintRect(Window* w) { return w->paintRect_; }
  static Rect Insets(const Window* w) { return w->FrameInsets(); }

  // The first window (parents before children, bottom to top) that waits to
  // be painted and passes the filter.
  static Window* FindInvalid(Window* w, Window* filter) {
    if (!Created(w) || (w->style_ & WS_VISIBLE) == 0) return nullptr;
    if (!w->invalid_.Empty() && (filter == nullptr || filter == w)) return w;
    for (Window* c : w->children_)
      if (Window* found = FindInvalid(c, filter)) return found;
    return nullptr;
  }

  // Paints a window the way BeginPaint/EndPaint bracket WM_PAINT: the invalid
  // region is taken (validated) before the handler runs, so a handler that
  // pumps never sees its own paint again, and one that ignores WM_PAINT does
  // not make the queue spin.
  static intptr_t DispatchPaint(Window* w) {
    const Rect saved = w->paintRect_;
    w->paintRect_ = w->invalid_;
    w->invalid_ = {};
    const intptr_t r = w->WindowProc(WM_PAINT, 0, 0);
    if (Alive(w)) w->paintRect_ = saved;
    return r;
  }

  // Topmost visible, enabled window under a display point (mouse input).
  static Window* MouseTarget(Window* w, Point p) {
    if (!Created(w) || (w->style_ & WS_VISIBLE) == 0 || (w->style_ & WS_DISABLED) != 0)
      return nullptr;
    const Point o = w->ClientOrigin();
    const Rect outer = w->parent_ ? Rect::FromSize(o.x - Insets(w).left, o.y - Insets(w).top,
                                                   w->rect_.Width(), w->rect_.Height())
                                  : Rect{0, 0, kDisplayWidth, kDisplayHeight};
    if (!outer.Contains(p)) return nullptr;
    const Rect client = w->ClientRect().Offset(o.x, o.y);
    if (client.Contains(p)) {
      for (size_t i = w->children_.size(); i-- > 0;)
        if (Window* hit = MouseTarget(w->children_[i], p)) return hit;
    }
    return w;
  }

  static void Uncreate(Window* w) {
    w->created_ = false;
    w->destroying_ = false;
    w->parent_ = nullptr;
    w->children_.clear();
    w->invalid_ = {};
  }

  static void Forget(Window* w) {
    State& s = S();
    std::erase_if(s.timers, [w](const Timer& t) { return t.window == w; });
    std::erase_if(s.queue, [w](const Message& m) { return m.window == w; });
    std::erase(s.focusHistory, w);
    if (s.capture == w) s.capture = nullptr;
    if (s.focus == w) s.focus = s.focusHistory.empty() ? nullptr : s.focusHistory.back();
    if (s.root == w) s.root = nullptr;
  }
};

// ---- system colours ------------------------------------------------------------

Rgb GetSysColor(SysColor which) {
  switch (which) {
    case SysColor::Menu:
      return {192, 192, 192};
    case SysColor::GrayText:
      return {128, 128, 128};
    case SysColor::ButtonFace:
      return {192, 192, 192};
    case SysColor::ButtonShadow:
      return {128, 128, 128};
    case SysColor::ButtonHighlight:
      return {255, 255, 255};
    case SysColor::ButtonText:
      return {0, 0, 0};
    case SysColor::WindowFrame:
      return {0, 0, 0};
  }
  return {0, 0, 0};
}

// ---- windows -----------------------------------------------------------------------

Window::Window() { S().alive.insert(this); }

Window::~Window() {
  if (created_) Destroy();
  WindowManager::Forget(this);
  S().alive.erase(this);
}

Rect Window::FrameInsets() const {
  if (parent_ == nullptr) return {};  // the root's frame belongs to the desktop
  if (style_ & WS_DLGFRAME)
    return {kDialogFrameWidth, kDialogFrameHeight, kDialogFrameWidth, kDialogFrameHeight};
  if (style_ & WS_BORDER) return {1, 1, 1, 1};
  return {};
}

bool Window::Create(Window* parent, const Rect& rect, uint32_t style, std::string_view caption) {
  State& s = S();
  if (created_) return false;
  if (parent == nullptr) {
    if (s.root != nullptr) return false;
  } else if (!WindowManager::Created(parent)) {
    return false;
  }
  parent_ = parent;
  style_ = style;
  caption_ = std::string(caption);
  rect_ = parent ? rect : Rect{0, 0, kDisplayWidth, kDisplayHeight};
  invalid_ = {};
  created_ = true;
  if (parent) {
    parent->children_.push_back(this);
  } else {
    s.root = this;
  }
  const Rect client = ClientRect();
  if ((style_ & WS_PICTURE) == 0 && parent)
    canvas_.Resize(client.Width(), client.Height());
  else
    canvas_.Resize(0, 0);
  if (SendMessage(this, WM_CREATE) == -1) {
    if (Alive(this)) Destroy();
    return false;
  }
  if (!Alive(this) || !created_) return false;
  Invalidate();
  GetDisplay().MarkWindowsChanged();
  detail::NotifyDisplayChanged();
  return true;
}

void Window::Destroy() {
  if (!created_ || destroying_) return;
  destroying_ = true;
  // Children first, topmost first; each may already be gone when its turn comes.
  std::vector<Window*> kids = children_;
  for (size_t i = kids.size(); i-- > 0;)
    if (WindowManager::Created(kids[i]) && kids[i]->parent_ == this) kids[i]->Destroy();
  SendMessage(this, WM_DESTROY);
  if (!Alive(this)) return;  // the handler deleted us
  InvalidateParentUnder();
  WindowManager::Forget(this);
  if (parent_) std::erase(parent_->children_, this);
  for (Window* c : children_)  // created by a WM_DESTROY handler, orphaned now
    if (Alive(c)) c->parent_ = nullptr, c->created_ = false;
  children_.clear();
  parent_ = nullptr;
  created_ = false;
  destroying_ = false;
  invalid_ = {};
  canvas_.Resize(0, 0);
  GetDisplay().MarkWindowsChanged();
  detail::NotifyDisplayChanged();
}

void Window::SetCaption(std::string_view caption) {
  caption_ = std::string(caption);
  Invalidate();
}

Rect Window::ClientRect() const {
  const Rect in = FrameInsets();
  const int w = std::max(0, rect_.Width() - in.left - in.right);
  const int h = std::max(0, rect_.Height() - in.top - in.bottom);
  return {0, 0, w, h};
}

Point Window::ClientOrigin() const {
  if (parent_ == nullptr) return {0, 0};
  const Point p = parent_->ClientOrigin();
  const Rect in = FrameInsets();
  return {p.x + rect_.left + in.left, p.y + rect_.top + in.top};
}

Point Window::ClientToDisplay(Point p) const {
  const Point o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

Point Window::DisplayToClient(Point p) const {
  const Point o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

void Window::Move(const Rect& rect) {
  if (!created_ || parent_ == nullptr) return;
  const bool resized = rect.Width() != rect_.Width() || rect.Height() != rect_.Height();
  InvalidateParentUnder();
  rect_ = rect;
  if (resized && (style_ & WS_PICTURE) == 0) {
    const Rect client = ClientRect();
    canvas_.Resize(client.Width(), client.Height());
  }
  Invalidate();
  GetDisplay().MarkWindowsChanged();
  detail::NotifyDisplayChanged();
}

void Window::Show(bool visible) {
  const bool was = (style_ & WS_VISIBLE) != 0;
  if (was && !visible && created_) InvalidateParentUnder();
  if (visible)
    style_ |= WS_VISIBLE;
  else
    style_ &= ~WS_VISIBLE;
  if (was == visible || !created_) return;
  if (visible) Invalidate();
  GetDisplay().MarkWindowsChanged();
  detail::NotifyDisplayChanged();
}

bool Window::IsVisible() const {
  for (const Window* w = this; w; w = w->parent_)
    if (!w->created_ || (w->style_ & WS_VISIBLE) == 0) return false;
  return true;
}

void Window::Enable(bool enabled) {
  const bool was = IsEnabled();
  if (enabled)
    style_ &= ~WS_DISABLED;
  else
    style_ |= WS_DISABLED;
  if (was != enabled && created_) {
    // A window that is disabled loses the mouse it had captured.
    if (!enabled && S().capture == this) S().capture = nullptr;
    Invalidate();
  }
}

void Window::BringToTop() {
  if (!created_ || parent_ == nullptr) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it == sib.end() || it + 1 == sib.end()) return;
  sib.erase(it);
  sib.push_back(this);
  Invalidate();
  GetDisplay().MarkWindowsChanged();
  detail::NotifyDisplayChanged();
}

void Window::Invalidate(const Rect* clientRect) {
  if (!created_) return;
  const Rect client = ClientRect();
  const Rect r = clientRect ? clientRect->Intersect(client) : client;
  invalid_ = invalid_.Union(r);
}

void Window::Validate() {
  invalid_ = {};
  paintRect_ = {};
}

void Window::InvalidateParentUnder() {
  // Uncovered parts of the parent are invalid again, as on the desktop: the
  // game window repaints them by presenting its picture.
  if (parent_ && parent_->created_ && (style_ & WS_VISIBLE)) parent_->Invalidate(&rect_);
}

void Window::Update() {
  if (!created_ || invalid_.Empty() || !IsVisible()) return;
  WindowManager::DispatchPaint(this);
}

void Window::SetFocus() {
  State& s = S();
  if (!created_ || s.focus == this) return;
  Window* old = s.focus;
  s.focus = this;
  std::erase(s.focusHistory, this);
  s.focusHistory.push_back(this);
  if (WindowManager::Created(old))
    SendMessage(old, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(this));
  if (Alive(this) && created_ && s.focus == this)
    SendMessage(this, WM_SETFOCUS, reinterpret_cast<uintptr_t>(old));
}

bool Window::HasFocus() const { return created_ && S().focus == this; }

void Window::SetCapture() {
  if (created_) S().capture = this;
}

void Window::SetTimer(uintptr_t id, uint32_t periodMs) {
  if (!created_) return;
  State& s = S();
  const uint32_t period = std::max<uint32_t>(periodMs, 1);
  const uint32_t due = Ticks() + period;
  for (Timer& t : s.timers) {
    if (t.window == this && t.id == id) {
      t.period = period;
      t.due = due;
      return;
    }
  }
  s.timers.push_back({this, id, period, due});
}

void Window::KillTimer(uintptr_t id) {
  std::erase_if(S().timers, [this, id](const Timer& t) { return t.window == this && t.id == id; });
}

void Window::CanvasChanged() {
  if (created_ && (style_ & WS_PICTURE) == 0) ShowCanvas(*this);
}

intptr_t Window::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  return DefWindowProc(msg, wparam, lparam);
}

intptr_t Window::DefWindowProc(uint32_t msg, uintptr_t, intptr_t) {
  switch (msg) {
    case WM_PAINT: {
      // Sent directly (not dispatched): take the invalid region now.
      Rect area = paintRect_;
      if (area.Empty()) {
        area = invalid_.Empty() ? ClientRect() : invalid_;
        invalid_ = {};
      }
      const Rect savedClip = canvas_.Clip();
      canvas_.SetClip(area);
      OnPaint(canvas_, area);
      if (!Alive(this)) return 0;
      canvas_.SetClip(savedClip);
      if ((style_ & WS_PICTURE) == 0) ShowCanvas(*this);
      return 0;
    }
    case WM_CLOSE: {
      if (!OnClose() || !Alive(this)) return 0;
      const bool wasRoot = S().root == this;
      Destroy();
      // Closing the program's frame ends the program, as closing the main
      // window of the application object did.
      if (wasRoot) PostQuitMessage(0);
      return 0;
    }
    default:
      return 0;
  }
}

Window* Window::HitTest(Point displayPoint) {
  if (!created_ || (style_ & WS_VISIBLE) == 0) return nullptr;
  const Point o = ClientOrigin();
  const Rect in = FrameInsets();
  const Rect outer =
      parent_ ? Rect::FromSize(o.x - in.left, o.y - in.top, rect_.Width(), rect_.Height())
              : Rect{0, 0, kDisplayWidth, kDisplayHeight};
  if (!outer.Contains(displayPoint)) return nullptr;
  if (ClientRect().Offset(o.x, o.y).Contains(displayPoint)) {
    for (size_t i = children_.size(); i-- > 0;)
      if (Window* hit = children_[i]->HitTest(displayPoint)) return hit;
  }
  return this;
}

void Window::OnPaint(Canvas&, const Rect&) {}

Window* RootWindow() { return S().root; }
Window* FocusWindow() { return S().focus; }
Window* CaptureWindow() { return S().capture; }
void ReleaseCapture() { S().capture = nullptr; }

Cursor CursorShapeAt(Point displayPoint) {
  State& s = S();
  if (s.panels > 0) return Cursor::Arrow;
  if (WindowManager::Created(s.capture)) return s.capture->GetCursorShape();
  if (!WindowManager::Created(s.root)) return Cursor::Arrow;
  Window* hit = s.root->HitTest(displayPoint);
  return hit ? hit->GetCursorShape() : Cursor::Arrow;
}

// ---- the message queue ---------------------------------------------------------

namespace {

bool InRange(uint32_t id, uint32_t first, uint32_t last) {
  return (first == 0 && last == 0) || (id >= first && id <= last);
}

// Made-up messages, in Win32's order: quit, then paint, then timers.
bool SynthesizeMessage(Message& out, Window* window, uint32_t first, uint32_t last, bool remove) {
  State& s = S();
  if (s.quitPending && window == nullptr && InRange(WM_QUIT, first, last)) {
    out = {nullptr, WM_QUIT, static_cast<uintptr_t>(s.exitCode), 0, Ticks()};
    if (remove) s.quitPending = false;
    return true;
  }
  if (InRange(WM_PAINT, first, last)) {
    if (Window* w = WindowManager::FindInvalid(s.root, window)) {
      out = {w, WM_PAINT, 0, 0, Ticks()};
      return true;  // paints stay until the window is validated
    }
  }
  if (InRange(WM_TIMER, first, last) && !s.timers.empty()) {
    const uint32_t now = Ticks();
    for (Timer& t : s.timers) {
      if ((window != nullptr && t.window != window) || TicksUntil(t.due, now) > 0) continue;
      out = {t.window, WM_TIMER, t.id, 0, now};
      if (remove) {
        // One message however late we are: the next one comes a period from now.
        t.due = now + t.period;
      }
      return true;
    }
  }
  return false;
}

bool HasWork() {
  State& s = S();
  if (!s.queue.empty() || s.quitPending) return true;
  if (WindowManager::FindInvalid(s.root, nullptr)) return true;
  const uint32_t now = Ticks();
  for (const Timer& t : s.timers)
    if (TicksUntil(t.due, now) <= 0) return true;
  return false;
}

}  // namespace

// The key and pointer state is the machine's, not the queue's: it moves on
// while a busy wait handles no messages (waiting for Esc to be let go), so
// asking for it gathers pending input first, as looking for messages does.
//
// Gathering input means asking the window system, which costs; the game
// looks for messages and asks for the state of several keys many times per
// tick. So both gather at most once per millisecond of Ticks(), except for a
// key that is held (a busy wait for its release asks again at once and sees
// the release without delay) and right after a wait for input ended.
namespace {

void GatherInput(int heldKey = 0) {
  detail::TakeSignals();
  detail::Backend& backend = detail::CurrentBackendObject();
  State& s = S();
  // The back end's own clock: the game's may stand still (paused) or jump.
  const uint32_t now = backend.RealTicks();
  if (s.statePollBackend == &backend && s.statePollTick == now &&
      !(heldKey > 0 && s.keyDown[heldKey]))
    return;
  backend.PollInput();
  s.statePollBackend = &backend;
  s.statePollTick = now;
}

}  // namespace

namespace detail {

void ForgetInputPoll() { S().statePollBackend = nullptr; }

}  // namespace detail

void PostMessage(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam) {
  S().queue.push_back({window, id, wparam, lparam, Ticks()});
}

void PostQuitMessage(int exitCode) {
  State& s = S();
  s.quitPending = true;
  s.quitPosted = true;
  s.exitCode = exitCode;
}

bool PeekMessage(Message& out, Window* window, uint32_t first, uint32_t last, bool remove) {
  GatherInput();
  State& s = S();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (window != nullptr && it->window != window) continue;
    if (!InRange(it->id, first, last)) continue;
    out = *it;
    if (remove) s.queue.erase(it);
    return true;
  }
  return SynthesizeMessage(out, window, first, last, remove);
}

intptr_t DispatchMessage(const Message& message) {
  Window* w = message.window;
  if (!WindowManager::Created(w)) return 0;
  if (message.id == WM_PAINT) return WindowManager::DispatchPaint(w);
  const bool drawsCanvas = w->GetCanvas().Width() > 0;
  const intptr_t r = w->WindowProc(message.id, message.wparam, message.lparam);
  // Handlers draw into their canvas directly (a cursor moved by a key); show it.
  if (drawsCanvas && WindowManager::Created(w)) ShowCanvas(*w);
  return r;
}

intptr_t SendMessage(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam) {
  if (!Alive(window)) return 0;
  if (id == WM_PAINT && window->IsCreated()) return WindowManager::DispatchPaint(window);
  return window->WindowProc(id, wparam, lparam);
}

void RemoveMessages(Window* window, uint32_t first, uint32_t last) {
  std::erase_if(S().queue, [&](const Message& m) {
    return (window == nullptr || m.window == window) && InRange(m.id, first, last);
  });
}

bool PumpMessages() {
  Message m;
  while (PeekMessage(m, nullptr, 0, 0, true)) {
    if (m.id == WM_QUIT) return false;
    DispatchMessage(m);
  }
  return true;
}

void WaitMessage() {
  GatherInput();
  if (HasWork()) return;
  // Wake for the next timer at the latest.
  State& s = S();
  uint32_t timeout = 100;
  const uint32_t now = Ticks();
  for (const Timer& t : s.timers)
    timeout =
        std::min<uint32_t>(timeout, static_cast<uint32_t>(std::max(0, TicksUntil(t.due, now))));
  detail::CurrentBackendObject().WaitForEvent(timeout);
  detail::ForgetInputPoll();
  GatherInput();
}

bool QuitPosted() { return S().quitPosted; }
int QuitExitCode() { return S().exitCode; }

// ---- keyboard and mouse state --------------------------------------------------------

namespace {

// The state a query sees: the panel's own while it keeps the game's still.
bool KeyStateDown(int vk) {
  const State& s = S();
  return s.panels > 0 && s.panelsKeepState ? s.panelKeyDown[vk] : s.keyDown[vk];
}

}  // namespace

int16_t GetAsyncKeyState(int vk) {
  if (vk < 0 || vk >= kKeyCount) return 0;
  GatherInput(vk);
  State& s = S();
  uint16_t r = 0;
  if (KeyStateDown(vk)) r |= 0x8000;
  if (s.keyPressed[vk]) r |= 0x0001;
  s.keyPressed[vk] = false;
  return static_cast<int16_t>(r);
}

bool IsKeyDown(int vk) {
  if (vk < 0 || vk >= kKeyCount) return false;
  GatherInput(vk);
  return KeyStateDown(vk);
}

Point CursorPos() {
  GatherInput();
  const State& s = S();
  return s.panels > 0 && s.panelsKeepState ? s.panelCursor : s.cursor;
}

namespace detail {

void InputKey(int vk, bool down, bool repeat) {
  if (vk <= 0 || vk >= kKeyCount) return;
  State& s = S();
  if (s.panels > 0 && s.panelsKeepState) {
    const bool was = s.panelKeyDown[vk];
    s.panelKeyDown[vk] = down;
    uint32_t lp = 1;
    if (was || repeat) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    const bool alt = s.panelKeyDown[VK_MENU] || vk == VK_MENU;
    const uint32_t id = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    PostMessage(nullptr, id, static_cast<uintptr_t>(vk), static_cast<intptr_t>(lp));
    return;
  }
  const bool wasDown = s.keyDown[vk];
  if (!down && !wasDown) return;  // an up without a down (focus came back mid-press)
  s.keyDown[vk] = down;
  if (down) s.keyPressed[vk] = true;
  // lParam as Win32 builds it: repeat count 1, bit 30 the previous state,
  // bit 31 set for a release.
  uint32_t lp = 1;
  if (wasDown || repeat) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  const bool alt = s.keyDown[VK_MENU] || vk == VK_MENU;
  uint32_t id = down ? WM_KEYDOWN : WM_KEYUP;
  if (alt) id = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  if (s.panels > 0) {
    PostMessage(nullptr, id, static_cast<uintptr_t>(vk), static_cast<intptr_t>(lp));
    return;
  }
  if (s.observer != nullptr) s.observer->Key(vk, down, repeat);
  Window* target = WindowManager::Created(s.focus) ? s.focus : s.root;
  if (target) PostMessage(target, id, static_cast<uintptr_t>(vk), static_cast<intptr_t>(lp));
}

namespace {

uintptr_t MouseFlags() {
  State& s = S();
  const bool own = s.panels > 0 && s.panelsKeepState;
  uintptr_t f = own ? s.panelButtons : s.buttons;
  if (KeyStateDown(VK_SHIFT)) f |= MK_SHIFT;
  if (KeyStateDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

void PostMouse(uint32_t id, int x, int y) {
  State& s = S();
  if (s.panels > 0) {
    // Panels take display coordinates.
    PostMessage(nullptr, id, MouseFlags(), MakeLParam(x, y));
    return;
  }
  Window* target =
      WindowManager::Created(s.capture) ? s.capture : WindowManager::MouseTarget(s.root, {x, y});
  if (!target) return;
  const Point c = target->DisplayToClient({x, y});
  PostMessage(target, id, MouseFlags(), MakeLParam(c.x, c.y));
}

}  // namespace

void InputMouseMove(int x, int y) {
  State& s = S();
  if (s.panels > 0 && s.panelsKeepState) {
    s.panelCursor = {x, y};
  } else {
    s.cursor = {x, y};
    if (s.panels == 0 && s.observer != nullptr) s.observer->MouseMove(x, y);
  }
  PostMouse(WM_MOUSEMOVE, x, y);
}

void InputMouseButton(int button, bool down, int x, int y, bool doubleClick) {
  State& s = S();
  const bool own = s.panels > 0 && s.panelsKeepState;
  (own ? s.panelCursor : s.cursor) = {x, y};
  uintptr_t& buttons = own ? s.panelButtons : s.buttons;
  const uintptr_t bit = button == 0 ? MK_LBUTTON : MK_RBUTTON;
  if (down)
    buttons |= bit;
  else
    buttons &= ~bit;
  if (s.panels == 0 && s.observer != nullptr)
    s.observer->MouseButton(button, down, x, y, down && doubleClick);
  uint32_t id;
  if (button == 0)
    id = down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
  else
    id = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  PostMouse(id, x, y);
}

void InputText(std::string_view utf8) {
  State& s = S();
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    bool ok = n != 0 && i + n <= utf8.size();
    for (size_t k = 1; ok && k < n; ++k) {
      const auto t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      cp = 0xFFFD;
      n = 1;
      // Skip the continuation bytes of the broken sequence as one character.
      while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80 &&
             n < 4)
        ++n;
    }
    i += n;
    if (s.panels == 0 && s.observer != nullptr) s.observer->Text(utf8.substr(i - n, n));
    Window* target = WindowManager::Created(s.focus) ? s.focus : s.root;
    if (s.panels > 0) target = nullptr;
    if (target || s.panels > 0) PostMessage(target, WM_CHAR, cp, 1);
  }
}

void InputCloseRequest() {
  if (S().panels > 0) {
    PostMessage(nullptr, WM_CLOSE);
    return;
  }
  if (S().observer != nullptr) S().observer->Close();
  if (Window* root = S().root) PostMessage(root, WM_CLOSE);
}

void InputMouseWheel(int notches) {
  // Only the panels scroll with the wheel; the games never read it.
  if (S().panels > 0 && notches != 0)
    PostMessage(nullptr, WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<intptr_t>(notches)),
                MakeLParam(S().cursor.x, S().cursor.y));
}

void BeginPanelInput() {
  State& s = S();
  if (s.panels++ > 0 || !s.panelsKeepState) return;
  std::copy(std::begin(s.keyDown), std::end(s.keyDown), std::begin(s.panelKeyDown));
  s.panelCursor = s.cursor;
  s.panelButtons = s.buttons;
}

void EndPanelInput() {
  State& s = S();
  if (s.panels > 0) --s.panels;
  if (s.panels > 0) return;
  if (s.panelsKeepState) {
    // What the panel was left with goes nowhere; the game is told only how
    // the keys, buttons and pointer now differ from what it last saw.
    std::erase_if(s.queue, [](const Message& m) { return m.window == nullptr; });
    for (int vk = 1; vk < kKeyCount; ++vk)
      if (s.panelKeyDown[vk] != s.keyDown[vk])
        s.aftermath.push_back({DeferredInput::Kind::Key, vk, s.panelKeyDown[vk], {}});
    if (s.panelCursor != s.cursor)
      s.aftermath.push_back({DeferredInput::Kind::Move, 0, false, s.panelCursor});
    for (int button = 0; button < 2; ++button) {
      const uintptr_t bit = button == 0 ? MK_LBUTTON : MK_RBUTTON;
      if ((s.panelButtons & bit) != (s.buttons & bit))
        s.aftermath.push_back(
            {DeferredInput::Kind::Button, button, (s.panelButtons & bit) != 0, s.panelCursor});
    }
    return;
  }
  // Input that came after the panel's answer is the game's, in its place in
  // the queue, as it would have been without the panel.
  for (Message& m : s.queue) {
    if (m.window != nullptr) continue;
    const bool key = m.id >= WM_KEYFIRST && m.id <= WM_KEYLAST;
    const bool mouse = m.id >= WM_MOUSEFIRST && m.id <= WM_MOUSELAST;
    if (key) {
      m.window = WindowManager::Created(s.focus) ? s.focus : s.root;
    } else if (mouse) {
      const Point at{LParamX(m.lparam), LParamY(m.lparam)};
      Window* target =
          WindowManager::Created(s.capture) ? s.capture : WindowManager::MouseTarget(s.root, at);
      if (target != nullptr) {
        const Point c = target->DisplayToClient(at);
        m.lparam = MakeLParam(c.x, c.y);
      }
      m.window = target;
    } else if (m.id == WM_CLOSE) {
      m.window = s.root;
    }
  }
  std::erase_if(s.queue, [](const Message& m) { return m.window == nullptr; });
}

bool PanelInputActive() { return S().panels > 0; }

void SetInputObserver(InputObserver* observer) { S().observer = observer; }

void SetPanelsKeepGameState(bool keep) {
  State& s = S();
  s.panelsKeepState = keep;
  s.aftermath.clear();
}

void PassOnCloseRequest() {
  State& s = S();
  if (s.panelsKeepState)
    s.aftermath.push_back({DeferredInput::Kind::Close, 0, false, {}});
  else
    InputCloseRequest();
}

std::vector<DeferredInput> TakePanelAftermath() {
  std::vector<DeferredInput> out;
  out.swap(S().aftermath);
  return out;
}

bool TakePanelInput(Message& out) {
  GatherInput();
  State& s = S();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (it->window != nullptr || it->id == WM_QUIT) continue;
    out = *it;
    s.queue.erase(it);
    return true;
  }
  return false;
}

void InputReleaseAllKeys() {
  State& s = S();
  for (int vk = 1; vk < kKeyCount; ++vk)
    if (s.keyDown[vk]) InputKey(vk, false);
  s.buttons = 0;
}

void ResetWindowSystemForTesting() {
  State& s = S();
  // Uncreate every window without running handlers: a test's leftovers must
  // not call into objects of the previous test.
  for (const Window* w : s.alive) WindowManager::Uncreate(const_cast<Window*>(w));
  s.root = nullptr;
  s.focus = nullptr;
  s.focusHistory.clear();
  s.capture = nullptr;
  s.queue.clear();
  s.timers.clear();
  s.quitPending = s.quitPosted = false;
  s.exitCode = 0;
  std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
  std::fill(std::begin(s.keyPressed), std::end(s.keyPressed), false);
  s.cursor = {};
  s.buttons = 0;
  s.panels = 0;
  s.statePollBackend = nullptr;
}

}  // namespace detail

}  // namespace platform
