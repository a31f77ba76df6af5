// Window messages. The numbers are the Win32 ones, so the game code reads the
// way its message protocol is described (WM_USER + 1 and so on).
#pragma once

#include <cstdint>

namespace platform {

class Window;

struct Message {
  Window* window = nullptr;  // target; nullptr = a thread message (WM_QUIT)
  uint32_t id = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  uint32_t time = 0;  // Ticks() when posted
};

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_QUERYOPEN = 0x0013;
constexpr uint32_t WM_KEYFIRST = 0x0100;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_KEYLAST = 0x0109;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEFIRST = 0x0200;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MOUSELAST = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;  // wParam: notches, positive away from the user
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uint32_t WM_USER = 0x0400;

// MM_MCINOTIFY wParam values.
constexpr uintptr_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr uintptr_t MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr uintptr_t MCI_NOTIFY_ABORTED = 0x0004;
constexpr uintptr_t MCI_NOTIFY_FAILURE = 0x0008;

// Mouse messages carry client coordinates in lParam (x low word, y high word, signed)
// and the held buttons in wParam.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;

inline intptr_t MakeLParam(int lo, int hi) {
  return static_cast<intptr_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) |
                               static_cast<uint32_t>(lo & 0xFFFF));
}
inline int LParamX(intptr_t lp) { return static_cast<int16_t>(lp & 0xFFFF); }
inline int LParamY(intptr_t lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }

}  // namespace platform
