// Parser and writer of the input script.
#include "platform/backends/InputScript.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/Types.h"
#include "platform/Utf8.h"

namespace platform::detail {

namespace {

// Turns the text of an input script into a timeline of timed events, and turns single events back
// into script lines. The parser cuts the text into lines, drops comments, splits off the time and
// the action, then lets the action's branch check its arguments and append one or more events; a
// stable sort by time finishes the timeline. A malformed line ends the parse with its number in
// the error. The writer uses its own check for bytes a line would lose, so that check has to
// follow the same comment and blank rules as the parser. The joystick functions convert between a
// controller's readings and the bits of a joy line.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Moves the ends of the view and copies nothing, so the result lives as long as the text it was
// cut from. Newlines are not among the blanks, because the parser has already split the text at
// them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A '#' at the start of the line or after a blank starts a comment; one inside
// a word (a file name such as "shot#1.png") does not.
std::string_view StripComment(std::string_view line) {
  // The test looks one character back, so a '#' counts as a comment after a blank or as the first
  // character; the blank before it stays in the result and is left to Trim.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  // Trimming before and after the word means rest.empty() later tells that no argument is left. At
  // the end of the line the word comes back empty, which callers treat as a missing argument.
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest = Trim(rest.substr(end));
  return word;
}

// Takes an optional sign and decimal digits, nothing else: "-12" gives -12, while "+", "1.5" and
// "0x10" give nullopt.
std::optional<int64_t> ParseInteger(std::string_view word) {
  // Eighteen characters, the sign included, stay below 10^18, so the sum in the loop cannot
  // overflow an int64_t and needs no check of its own.
  if (word.empty() || word.size() > 18) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (word[0] == '-' || word[0] == '+') {
    negative = word[0] == '-';
    i = 1;
    if (word.size() == 1) return std::nullopt;
  }
  int64_t value = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return std::nullopt;
    value = value * 10 + (word[i] - '0');
  }
  return negative ? -value : value;
}

// Joins by text alone, without resolving ".." or asking the file system: "shots/a.png" with base
// "/run" gives "/run/shots/a.png". An absolute path comes back unchanged, as does every path when
// the base is empty.
std::string MakeAbsolute(std::string_view path, const std::string& baseFolder) {
  if (path.empty() || path[0] == '/' || baseFolder.empty()) return std::string(path);
  std::string out = baseFolder;
  // A base that already ends in a slash, such as "/", must not get a second one.
  if (out.back() != '/') out += '/';
  out += path;
  return out;
}

// Carries the line number and the caller's error string for one line. Fail returns false so that
// the argument lambdas can report and leave in one statement.
struct LineParser {
  int line;
  std::string* error;

  bool Fail(const std::string& what) {
    // The caller may pass a null error when it does not want the reason.
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
};

}  // namespace

// Stops at the first bad line and returns nullopt, dropping the events gathered so far, so a
// caller never gets half a timeline. An empty text or one with nothing but comments is valid and
// gives an empty list.
std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text,
                                                         const std::string& baseFolder,
                                                         std::string* error) {
  std::vector<ScriptEvent> events;
  int lineNumber = 0;
  size_t pos = 0;
  // The comparison includes the end so that empty text and the empty piece after a final newline
  // pass through the loop too; find accepts a start equal to the size.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++lineNumber;
    // The comment goes first, so that blanks standing before it are trimmed as well. '\r' counts
    // as a blank, which lets files with CRLF line ends parse the same.
    std::string_view rest = Trim(StripComment(raw));
    if (rest.empty()) {
      if (end == text.size()) break;
      continue;
    }
    LineParser p{lineNumber, error};

    std::string_view timeWord = NextWord(rest);
    std::optional<int64_t> time = ParseInteger(timeWord);
    // The upper limit leaves 1000 ms of room below the top of uint32_t, because some actions add
    // events after t. The latest is the last release of a dblclick, 3 * 30 = 90 ms on, so no sum
    // wraps round to an early time.
    if (!time || *time < 0 || *time > int64_t(UINT32_MAX) - 1000) {
      p.Fail("expected a time in milliseconds, found \"" + std::string(timeWord) + "\"");
      return std::nullopt;
    }
    const uint32_t t = static_cast<uint32_t>(*time);
    std::string action(NextWord(rest));
    if (action.empty()) {
      p.Fail("an action must follow the time");
      return std::nullopt;
    }
    // Action names match in any case; file names and typed text are left as written because they
    // stay in rest.
    for (char& c : action) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    auto add = [&](uint32_t when, ScriptEventKind kind, int a = 0, int b = 0, int c = 0, int d = 0,
                   std::string s = {}) {
      // Every event of one action carries the same line number, even when a line yields several.
      events.push_back(ScriptEvent{when, kind, a, b, c, d, std::move(s), lineNumber});
    };
    // Reads the remaining words as exactly n integers.
    auto integers = [&](size_t n, std::vector<int64_t>& out) -> bool {
      // Words are checked one by one before the count is compared, so "click 5 x" complains about
      // "x" and "click 5" about the number of values.
      out.clear();
      while (!rest.empty()) {
        std::string_view w = NextWord(rest);
        std::optional<int64_t> v = ParseInteger(w);
        if (!v) return p.Fail(action + ": \"" + std::string(w) + "\" is not a number");
        out.push_back(*v);
      }
      if (out.size() != n)
        return p.Fail(action + " takes " + std::to_string(n) + (n == 1 ? " number" : " numbers"));
      return true;
    };
    auto point = [&](int& x, int& y) -> bool {
      std::vector<int64_t> v;
      if (!integers(2, v)) return false;
      // The range is tested on the 64-bit values, before the casts to int below could cut a large
      // number down to a valid one. The width and height themselves are already outside.
      if (v[0] < 0 || v[0] >= kDisplayWidth || v[1] < 0 || v[1] >= kDisplayHeight)
        return p.Fail(action + ": the point lies outside the 640x480 display");
      x = static_cast<int>(v[0]);
      y = static_cast<int>(v[1]);
      return true;
    };
    auto noArguments = [&]() -> bool {
      if (!rest.empty()) return p.Fail(action + " takes no arguments");
      return true;
    };

    if (action == "key" || action == "down" || action == "up" || action == "repeat") {
      std::string name(NextWord(rest));
      if (name.empty()) {
        p.Fail(action + " needs a key name");
        return std::nullopt;
      }
      if (!rest.empty()) {
        p.Fail(action + " takes one key name");
        return std::nullopt;
      }
      const int vk = KeyFromName(name.c_str());
      if (vk < 0) {
        p.Fail("unknown key \"" + name + "\"");
        return std::nullopt;
      }
      // "key" passes this test and the next one, "down" and "repeat" just this one. So "1000 key
      // NAME" gives a press at 1000 and a release at 1030, while a "down" stays held until the
      // script has an "up".
      if (action != "up") add(t, ScriptEventKind::KeyDown, vk, action == "repeat" ? 1 : 0);
      if (action == "key") add(t + kScriptPressMs, ScriptEventKind::KeyUp, vk);
      if (action == "up") add(t, ScriptEventKind::KeyUp, vk);
    } else if (action == "click" || action == "rclick" || action == "dblclick" ||
               action == "move" || action == "ldown" || action == "lup" || action == "rdown" ||
               action == "rup" || action == "dbldown") {
      int x = 0, y = 0;
      if (!point(x, y)) return std::nullopt;
      // The pointer goes to the point first; for the button actions that move
      // is implicit (d = 1) and left out when the pointer is there already.
      add(t, ScriptEventKind::MouseMove, x, y, 0, action == "move" ? 0 : 1);
      if (action == "click" || action == "rclick") {
        const int button = action == "click" ? 0 : 1;
        add(t, ScriptEventKind::MouseDown, x, y, button);
        add(t + kScriptPressMs, ScriptEventKind::MouseUp, x, y, button);
      } else if (action == "dblclick") {
        // As the system reports one: down, up, then a double-click in place of
        // the second down, and its up.
        add(t, ScriptEventKind::MouseDown, x, y, 0);
        add(t + kScriptPressMs, ScriptEventKind::MouseUp, x, y, 0);
        // For a dblclick at 1000 the four button events fall at 1000, 1030, 1060 and 1090, with d
        // = 1 on the one at 1060.
        add(t + 2 * kScriptPressMs, ScriptEventKind::MouseDown, x, y, 0, 1);
        add(t + 3 * kScriptPressMs, ScriptEventKind::MouseUp, x, y, 0);
      } else if (action == "ldown" || action == "rdown" || action == "dbldown") {
        add(t, ScriptEventKind::MouseDown, x, y, action == "rdown" ? 1 : 0,
            action == "dbldown" ? 1 : 0);
      } else if (action == "lup" || action == "rup") {
        add(t, ScriptEventKind::MouseUp, x, y, action == "rup" ? 1 : 0);
      }
    } else if (action == "joy") {
      std::vector<int64_t> v;
      if (!integers(1, v)) return std::nullopt;
      // Six state bits make 63 the largest value. "joy 0" centres the stick and lets go of the
      // buttons.
      if (v[0] < 0 || v[0] > 63) {
        p.Fail("joy: the state bits are 0..63");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Joystick, static_cast<int>(v[0]));
    } else if (action == "answer") {
      std::string word(NextWord(rest));
      // Runs before the word is looked up, so extra words are reported first. A missing word gets
      // past it and fails the lookup as an empty name.
      if (!noArguments()) return std::nullopt;
      static constexpr struct {
        const char* name;
        int id;
      } kAnswers[] = {{"yes", IDYES},       {"no", IDNO},       {"ok", IDOK},
                      {"cancel", IDCANCEL}, {"retry", IDRETRY}, {"abort", IDABORT},
                      {"ignore", IDIGNORE}};
      int id = -1;
      for (const auto& a : kAnswers)
        if (strcasecmp(a.name, word.c_str()) == 0) id = a.id;
      if (id < 0) {
        p.Fail("answer: expected yes, no, ok, cancel, retry, abort or ignore, found \"" + word +
               "\"");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Answer, id);
    } else if (action == "dialog") {
      if (rest.empty()) {
        p.Fail("dialog needs a path or \"cancel\"");
        return std::nullopt;
      }
      // The whole remainder has to be the word, so "cancel.sav" is still a path. The copy is there
      // because strcasecmp needs a terminated string, which a view is not.
      if (strcasecmp(std::string(rest).c_str(), "cancel") == 0)
        add(t, ScriptEventKind::Dialog, 1);
      else
        // "game:NAME" stays as it is: a file in the game's folder, wherever it is.
        add(t, ScriptEventKind::Dialog, 0, 0, 0, 0,
            rest.substr(0, 5) == kGameFolderPrefix ? std::string(rest)
                                                   : MakeAbsolute(rest, baseFolder));
    } else if (action == "text") {
      if (rest.empty()) {
        p.Fail("text needs the characters to type");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Text, 0, 0, 0, 0, std::string(rest));
    } else if (action == "char") {
      std::vector<int64_t> v;
      if (!integers(1, v)) return std::nullopt;
      // Zero, the surrogates D800 to DFFF and values above 10FFFF are refused, since none of them
      // is a character to encode. The result is an ordinary Text event, and "char 32" is the way
      // to type a blank on its own.
      if (v[0] < 1 || v[0] > 0x10FFFF || (v[0] >= 0xD800 && v[0] <= 0xDFFF)) {
        p.Fail("char: " + std::to_string(v[0]) + " is not the code point of a character");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Text, 0, 0, 0, 0, Utf8Of(static_cast<uint32_t>(v[0])));
    } else if (action == "seed") {
      std::string word(NextWord(rest));
      if (!noArguments()) return std::nullopt;
      // The seed stays text because the event's int fields cannot hold 64 bits. At 20 digits, the
      // length of the largest uint64_t, comparing the strings gives the same order as comparing
      // the numbers, so no overflowing conversion is needed.
      if (word.empty() || word.size() > 20 ||
          word.find_first_not_of("0123456789") != std::string::npos ||
          (word.size() == 20 && word > "18446744073709551615")) {
        p.Fail("seed takes a number from 0 to 18446744073709551615");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Seed, 0, 0, 0, 0, word);
    } else if (action == "close" || action == "window") {
      if (!noArguments()) return std::nullopt;
      add(t, action == "close" ? ScriptEventKind::Close : ScriptEventKind::Window);
    } else if (action == "screenshot" || action == "dump") {
      if (rest.empty()) {
        p.Fail(action + " needs a file name");
        return std::nullopt;
      }
      add(t, action == "dump" ? ScriptEventKind::Dump : ScriptEventKind::Screenshot, 0, 0, 0, 0,
          MakeAbsolute(rest, baseFolder));
    } else if (action == "quit") {
      if (!noArguments()) return std::nullopt;
      add(t, ScriptEventKind::Quit);
    } else {
      p.Fail("unknown action \"" + action + "\"");
      return std::nullopt;
    }
    if (end == text.size()) break;
  }
  // Lines need not be in time order; events of equal time keep the order of
  // the script (and a key's release stays after its press).
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& x, const ScriptEvent& y) { return x.time < y.time; });
  // Presses may interleave after the sort: two key lines at 1000 and 1010 give down, down, up, up
  // at 1000, 1010, 1030 and 1040.
  return events;
}

namespace {

// Whether the rest of a line keeps these bytes as they are: no line break or
// other control character, no blank at either end, no '#' that would start
// a comment.
bool LineKeeps(std::string_view s) {
  if (s.empty() || IsSpace(s.front()) || IsSpace(s.back())) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and fall under the
    // control character test.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // Has to match StripComment. Position 0 counts because a blank stands between the action and
    // this text on the written line.
    if (c == '#' && (i == 0 || IsSpace(s[i - 1]))) return false;
  }
  return true;
}

}  // namespace

// The reverse of the kAnswers table in ParseInputScript; a word added to one must be added to the
// other, or a written answer will not parse.
const char* AnswerWord(int id) {
  switch (id) {
    case IDOK:
      return "ok";
    case IDCANCEL:
      return "cancel";
    case IDYES:
      return "yes";
    case IDNO:
      return "no";
    case IDRETRY:
      return "retry";
    case IDABORT:
      return "abort";
    case IDIGNORE:
      return "ignore";
    default:
      return nullptr;
  }
}

JoystickState JoystickStateOfBits(int bits) {
  JoystickState s;
  // When opposite bits are both set, left wins over right and up over down, so bits 3 read back as
  // 1.
  s.x = (bits & 1) ? 0 : (bits & 2) ? 65535 : 32767;
  s.y = (bits & 4) ? 0 : (bits & 8) ? 65535 : 32767;
  s.buttons = 0;
  if (bits & 16) s.buttons |= 1u << 1;  // confirm: button 2
  if (bits & 32) s.buttons |= 1u << 0;  // cancel: button 1
  return s;
}

int JoystickBitsOf(const JoystickState& state) {
  int bits = 0;
  // The thresholds lie well inside the values 0, 32767 and 65535 that JoystickStateOfBits
  // produces. A reading of x 9000 with a centred y and button mask 0x8 gives 1 + 16 = 17, which
  // replays as x 0 and mask 0x2.
  if (state.x < 10000) bits |= 1;
  if (state.x > 50000) bits |= 2;
  if (state.y < 10000) bits |= 4;
  if (state.y > 50000) bits |= 8;
  if (state.buttons & (0x2 | 0x8)) bits |= 16;
  if (state.buttons & (0x1 | 0x4)) bits |= 32;
  return bits;
}

std::string WriteScriptLines(const ScriptEvent& e, std::string* error) {
  const std::string at = std::to_string(e.time) + " ";
  auto fail = [&](const std::string& why) {
    // An empty result alone does not mean failure: an implied move gives one too and leaves error
    // untouched.
    if (error != nullptr) *error = why;
    return std::string();
  };
  auto point = [&](const char* action) {
    return at + action + " " + std::to_string(e.a) + " " + std::to_string(e.b) + "\n";
  };
  auto path = [&](const char* action) {
    if (!LineKeeps(e.text))
      return fail(std::string(action) + ": no line can carry the path \"" + e.text + "\"");
    return at + action + " " + e.text + "\n";
  };
  switch (e.kind) {
    case ScriptEventKind::KeyDown:
    case ScriptEventKind::KeyUp: {
      const char* name = KeyName(e.a);
      // A key without a name is written by its number, as in "Key200".
      const std::string key = *name != '\0' ? name : "Key" + std::to_string(e.a);
      const char* action = e.kind == ScriptEventKind::KeyUp ? "up" : e.b != 0 ? "repeat" : "down";
      return at + action + " " + key + "\n";
    }
    case ScriptEventKind::MouseMove:
      // The move a button line implies is written by that line.
      return e.d == 1 ? std::string() : point("move");
    case ScriptEventKind::MouseDown:
      return point(e.c == 1 ? "rdown" : e.d == 1 ? "dbldown" : "ldown");
    case ScriptEventKind::MouseUp:
      return point(e.c == 1 ? "rup" : "lup");
    case ScriptEventKind::Joystick:
      return at + "joy " + std::to_string(e.a) + "\n";
    case ScriptEventKind::Answer: {
      const char* word = AnswerWord(e.a);
      if (word == nullptr) return fail("answer: no button has the id " + std::to_string(e.a));
      return at + "answer " + word + "\n";
    }
    case ScriptEventKind::Dialog:
      if (e.a == 1) return at + "dialog cancel\n";
      // Written out, this path would parse as a cancelled dialog. Just the bare word is affected;
      // "/tmp/cancel" is fine.
      if (strcasecmp(e.text.c_str(), "cancel") == 0) return fail("dialog: a file named cancel");
      return path("dialog");
    case ScriptEventKind::Text: {
      const std::optional<std::vector<uint32_t>> points = Utf8CodePoints(e.text);
      // Checked before LineKeeps, which lets bytes from 0x80 up pass without asking whether they
      // form valid UTF-8.
      if (!points || points->empty()) return fail("text: not UTF-8 characters");
      if (LineKeeps(e.text)) return at + "text " + e.text + "\n";
      std::string out;
      // "a " at 500 becomes "500 char 97" and "500 char 32". The shared time is harmless, as the
      // parser's stable sort keeps their order.
      for (uint32_t cp : *points) out += at + "char " + std::to_string(cp) + "\n";
      return out;
    }
    case ScriptEventKind::Screenshot:
      return path("screenshot");
    case ScriptEventKind::Dump:
      return path("dump");
    case ScriptEventKind::Quit:
      return at + "quit\n";
    case ScriptEventKind::Close:
      return at + "close\n";
    case ScriptEventKind::Window:
      return at + "window\n";
    case ScriptEventKind::Seed:
      return at + "seed " + e.text + "\n";
  }
  // Every enumerator returns inside the switch, so this is reached only by a kind holding some
  // other value.
  return fail("an event of no kind");
}

}  // namespace platform::detail
