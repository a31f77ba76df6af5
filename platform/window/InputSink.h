// How back ends hand input to the portable window system. Coordinates are
// display coordinates (0..639, 0..479) after any scaling and letterboxing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Messages.h"
#include "platform/Types.h"

namespace platform::detail {

// Key down or up with one of our virtual-key codes. Updates the asynchronous
// key state and posts WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN with Alt) to the focus
// window. repeat marks auto-repeat of a held key.
void InputKey(int vk, bool down, bool repeat = false);
// Pointer movement; posts WM_MOUSEMOVE to the capture window or the window under it.
void InputMouseMove(int x, int y);
// button 0 = left, 1 = right. doubleClick posts WM_LBUTTONDBLCLK in place of down.
void InputMouseButton(int button, bool down, int x, int y, bool doubleClick = false);
// Typed text (UTF-8, from the desktop's text input or a script): one WM_CHAR
// per Unicode code point (wParam = the code point) to the focus window. The
// keys that typed it send their WM_KEYDOWN/WM_KEYUP as usual. Malformed
// bytes become U+FFFD.
void InputText(std::string_view utf8);
// The user asked to close the program window: WM_CLOSE to the root window.
void InputCloseRequest();
// Forgets every held key (focus lost).
void InputReleaseAllKeys();
// Wheel notches (positive: away from the user); only a modal panel takes them.
void InputMouseWheel(int notches);

// Modal panels (DialogLoop.cpp). Between Begin and End, keys, characters,
// the pointer and a close request are posted as thread messages (window
// nullptr, mouse positions in display coordinates) for the panel to take,
// and the pointer shows the arrow. The key and button state still follows
// the input, so the game sees keys let go while the panel was up. End drops
// what the panel left.
void BeginPanelInput();
void EndPanelInput();
bool PanelInputActive();
// Gathers input and takes the first message meant for the panel.
bool TakePanelInput(Message& out);

// Recording play: told of every input that reaches the game's windows (not
// what goes to a modal panel), in the order it arrives.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void Key(int vk, bool down, bool repeat) = 0;
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseButton(int button, bool down, int x, int y, bool doubleClick) = 0;
  virtual void Text(std::string_view utf8Character) = 0;
  virtual void Close() = 0;
};
void SetInputObserver(InputObserver* observer);  // nullptr: none

// Recording play: while a panel is up its input is its own, and the game's
// key, button and pointer state stand still, as they do when a script
// answers the panel. What the panel was left with is dropped as it closes;
// how the state then differs from the game's is kept for the back end to
// deliver to the game (with InputKey, InputMouseMove, InputMouseButton)
// when it next delivers input.
struct DeferredInput {
  enum class Kind { Key, Move, Button, Close } kind;
  int code;  // the key, or the button (0 left, 1 right)
  bool down;
  Point at;
};
void SetPanelsKeepGameState(bool keep);
std::vector<DeferredInput> TakePanelAftermath();
// A close request a panel took, for the game once the panel is gone: at once
// (InputCloseRequest), or, while panels keep the game's state, with the
// panel's aftermath.
void PassOnCloseRequest();

// A back end's wait ended because input is waiting: the next message or
// key-state query asks the back end for input again at once, even within
// the millisecond of the last one.
void ForgetInputPoll();

// Called by the window system after a paint or any change of what the
// display shows (windows created, moved, shown, hidden, destroyed; the
// primary picture or the palette changed). The back end re-presents,
// throttled as it likes. Implemented next to CurrentBackendObject().
void NotifyDisplayChanged();

}  // namespace platform::detail
