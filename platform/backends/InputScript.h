// The input script: one action per line, "MS ACTION ARGS", '#' starts a
// comment. Headless runs play it; a recording of play in a window is written
// in it (WriteScriptLines), so that a recording replays as a headless run.
// Parsing turns the lines into a timeline of single events (a "key" becomes
// a down and an up, a click a move, a press and a release) ordered by
// virtual time; lines with equal times keep their order.
//
// Actions: key NAME (down and up), down NAME, up NAME, repeat NAME (a held
// key's auto-repeat), click X Y, rclick X Y, dblclick X Y, move X Y, ldown
// X Y, lup X Y, rdown X Y, rup X Y, dbldown X Y (the second press of a
// double click), joy BITS, answer yes|no|ok|cancel|retry|abort|ignore (the
// next message box), dialog PATH|game:NAME|cancel (the next file or folder
// dialog),
// text STRING (the rest of the line, UTF-8, typed as characters: one WM_CHAR
// per code point, no key messages; blanks at either end of the line are
// dropped), char N (one character by its code point), close (the window's
// close button), seed N (the random seed of the run), window (the run
// starts in a window, as --window), screenshot FILE, dump FILE, quit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/System.h"

namespace platform::detail {

// "dialog game:NAME": NAME in the game's folder (the current directory of
// the running game), so that a recording replays in a copy of the game.
inline constexpr std::string_view kGameFolderPrefix = "game:";

// How long a scripted "key" or click holds the key or button: long enough for
// the game's 21 ms tick to see it held at least once.
constexpr uint32_t kScriptPressMs = 30;

enum class ScriptEventKind {
  KeyDown,     // a = virtual key, b = 1 for an auto-repeat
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
  Close,   // the user asked to close the window
  Seed,    // text = the seed in decimal (it needs 64 bits)
  Window,  // the game starts in a window (as --window), not full screen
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

// "joy BITS": 1 left, 2 right, 4 up, 8 down, 16 confirm, 32 cancel. The
// state a line stands for (the stick at its ends or centred, button 2 for
// confirm, button 1 for cancel), and the bits the game reads from a state
// (a third of the way from either end, buttons 2 and 4 confirm, 1 and 3
// cancel), so that a recorded controller replays as the game read it.
JoystickState JoystickStateOfBits(int bits);
int JoystickBitsOf(const JoystickState& state);

// Parses a whole script. Relative paths (screenshot, dump, dialog) are taken
// relative to baseFolder, so they mean what they meant where the player was
// started, even after the game changes its current directory. On an error
// returns nullopt and sets error to "line N: what is wrong".
[[nodiscard]] std::optional<std::vector<ScriptEvent>> ParseInputScript(
    std::string_view text, const std::string& baseFolder, std::string* error);

// The lines ("MS ACTION ARGS\n") that parse back to the event: keys as down,
// up or repeat, buttons as ldown, lup, rdown, rup or dbldown (whose implied
// move goes nowhere after the move that brought the pointer there), text as
// one text line or, where blanks at its ends or a '#' would be lost, one
// char line per code point. A path that no line can carry (a line break, a
// blank at an end, " #") gives "" and the reason in error.
std::string WriteScriptLines(const ScriptEvent& event, std::string* error = nullptr);

// The script's word for a box's answer ("ok", "cancel", "yes", ...), null
// for an id that is no answer.
const char* AnswerWord(int id);

}  // namespace platform::detail
