// Virtual-key codes. Our own set, numbered like Win32's so that key codes kept
// in game state (the pending key) mean the same thing they always did.
#pragma once

namespace platform {

constexpr int VK_CANCEL = 0x03;  // Ctrl+Break
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F12 = 0x7B;

constexpr int kKeyCount = 256;

// Name used by the input script ("Up", "Enter", "F4", "A", ...; "Key N"
// written as "Key146" for any code 1..255); -1 when the name is unknown.
// KeyName gives "" for a key without a name of its own.
int KeyFromName(const char* name);
const char* KeyName(int vk);

}  // namespace platform
