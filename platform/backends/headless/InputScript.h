// The input script of headless runs: one action per line, "MS ACTION ARGS",
// '#' starts a comment. Parsing turns the lines into a timeline of single
// events (a "key" becomes a down and an up, a click a move, a press and a
// release) ordered by virtual time; lines with equal times keep their order.
//
// Actions: key NAME (down and up), down NAME, up NAME, click X Y, rclick X Y,
// dblclick X Y, move X Y, ldown X Y, lup X Y, joy BITS, answer
// yes|no|ok|cancel|retry (the next message box), dialog PATH|cancel (the
// next file or folder dialog), text STRING (the rest of the line, UTF-8,
// typed as characters: one WM_CHAR per code point, no key messages; blanks
// at either end of the line are dropped), screenshot FILE, dump FILE, quit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// How long a scripted "key" or click holds the key or button: long enough for
// the game's 21 ms tick to see it held at least once.
constexpr uint32_t kScriptPressMs = 30;

enum class ScriptEventKind {
  KeyDown,     // a = virtual key
  KeyUp,       // a = virtual key
  MouseMove,   // a = x, b = y, d = 1 when it only brings the pointer to a click
  MouseDown,   // a = x, b = y, c = button (0 left, 1 right), d = 1 for a double click
  MouseUp,     // a = x, b = y, c = button
  Joystick,    // a = joystick state bits
  Answer,      // a = IDOK, IDCANCEL, IDYES, IDNO or IDRETRY
  Dialog,      // text = path, empty with a = 1 for cancel
  Text,        // text = UTF-8 characters to type
  Screenshot,  // text = path
  Dump,        // text = path
  Quit,
};

struct ScriptEvent {
  uint32_t time = 0;
  ScriptEventKind kind = ScriptEventKind::Quit;
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  std::string text;
  int line = 0;  // line of the script it came from (1-based)

  friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

// Parses a whole script. Relative paths (screenshot, dump, dialog) are taken
// relative to baseFolder, so they mean what they meant where the player was
// started, even after the game changes its current directory. On an error
// returns nullopt and sets error to "line N: what is wrong".
[[nodiscard]] std::optional<std::vector<ScriptEvent>> ParseInputScript(
    std::string_view text, const std::string& baseFolder, std::string* error);

}  // namespace platform::detail
