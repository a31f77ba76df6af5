// Key names of the headless input script.
#include "platform/Keys.h"

#include <strings.h>

#include <cstring>

namespace platform {

namespace {

// Translates between key names, as scripts and settings write them, and virtual-key codes, in both
// directions. KeyFromName and KeyName share one table of names and handle digits, letters and F1
// to F12 by arithmetic. A name that KeyName returns reads back through KeyFromName as the same
// code, so a new table entry needs a name and a code that are both unique.
struct NamedKey {
  const char* name;
  int vk;
};

constexpr NamedKey kNamedKeys[] = {
    {"Up", VK_UP},
    {"Down", VK_DOWN},
    {"Left", VK_LEFT},
    {"Right", VK_RIGHT},
    {"Enter", VK_RETURN},
    {"Space", VK_SPACE},
    {"Escape", VK_ESCAPE},
    {"Shift", VK_SHIFT},
    {"F4", VK_F4},
    {"Break", VK_CANCEL},
    {"Num2", VK_NUMPAD2},
    {"Num4", VK_NUMPAD4},
    {"Num6", VK_NUMPAD6},
    {"Num8", VK_NUMPAD8},
    {"Control", VK_CONTROL},
    {"Alt", VK_MENU},
    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},
    {"Pause", VK_PAUSE},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"Num0", VK_NUMPAD0},
    {"Num1", VK_NUMPAD0 + 1},
    {"Num3", VK_NUMPAD0 + 3},
    {"Num5", VK_NUMPAD0 + 5},
    {"Num7", VK_NUMPAD0 + 7},
    {"Num9", VK_NUMPAD0 + 9},
};

}  // namespace

int KeyFromName(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  for (const NamedKey& k : kNamedKeys)
    if (strcasecmp(k.name, name) == 0) return k.vk;
  // Aliases that scripts written by hand tend to use.
  if (strcasecmp(name, "Return") == 0) return VK_RETURN;
  if (strcasecmp(name, "Esc") == 0) return VK_ESCAPE;
  // A digit or letter has its uppercase ASCII character as its code, so "a" and "A" both give 65.
  // This test comes before the F-number one, so a lone "F" is the letter.
  if (std::strlen(name) == 1) {
    const char c = name[0];
    if (c >= '0' && c <= '9') return c;
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  }
  // Any other key by its code, as recordings write keys without a name.
  if (strncasecmp(name, "Key", 3) == 0 && name[3] != '\0') {
    int n = 0;
    for (const char* p = name + 3; *p; ++p) {
      if (*p < '0' || *p > '9') return -1;
      n = n * 10 + (*p - '0');
      // Checked after each digit, so n stays below kKeyCount and a long run of digits cannot
      // overflow it.
      if (n >= kKeyCount) return -1;
    }
    return n > 0 ? n : -1;
  }
  // F1..F12.
  if ((name[0] == 'F' || name[0] == 'f') && name[1] != '\0') {
    int n = 0;
    for (const char* p = name + 1; *p; ++p) {
      if (*p < '0' || *p > '9') return -1;
      n = n * 10 + (*p - '0');
      if (n > 12) return -1;
    }
    // "F0" leaves n at 0 and falls through to -1, while "F12" gives VK_F1 + 11.
    if (n >= 1) return VK_F1 + n - 1;
  }
  return -1;
}

// A code without a name gives an empty string, not null. The result points to constant storage, so
// the caller must not free it.
const char* KeyName(int vk) {
  for (const NamedKey& k : kNamedKeys)
    if (k.vk == vk) return k.name;
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                         "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                         "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kFunction[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                          "F7", "F8", "F9", "F10", "F11", "F12"};
  if (vk >= '0' && vk <= '9') return kDigits[vk - '0'];
  if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
  if (vk >= VK_F1 && vk <= VK_F12) return kFunction[vk - VK_F1];
  return "";
}

}  // namespace platform
