// Parser of the headless input script.
#include "platform/backends/headless/InputScript.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/Types.h"

namespace platform::detail {

namespace {

// Turns script text into a timeline in one pass over its lines. For each line ParseInputScript
// cuts off the comment, takes the time and the action word from the front, and lets the branch for
// that action use up the rest. A branch checks its arguments before it adds events, and the first
// bad line ends the parse, dropping what earlier lines gave. The trimming and word helpers return
// views into the caller's text, so that text must outlive them; events hold their own copies.
// Carriage returns count as blanks, so files with CRLF line ends parse too.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A '#' at the start of the line or after a blank starts a comment; one inside
// a word (a file name such as "shot#1.png") does not.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  // Trimming here lets callers test rest.empty() to learn whether arguments remain: "100 click 5
  // 6" gives "100" and leaves "click 5 6".
  rest = Trim(rest.substr(end));
  return word;
}

std::optional<int64_t> ParseInteger(std::string_view word) {
  // At most 18 characters, sign included, keeps the value below 10^18, so the int64_t sum further
  // down cannot overflow.
  if (word.empty() || word.size() > 18) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (word[0] == '-' || word[0] == '+') {
    negative = word[0] == '-';
    i = 1;
    // Without this a lone sign would skip the digit loop and count as 0.
    if (word.size() == 1) return std::nullopt;
  }
  int64_t value = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return std::nullopt;
    value = value * 10 + (word[i] - '0');
  }
  return negative ? -value : value;
}

// Joins text only and does not resolve "..": "a.png" with base "/run" gives "/run/a.png". The
// early return for an empty base also keeps out.back() valid.
std::string MakeAbsolute(std::string_view path, const std::string& baseFolder) {
  if (path.empty() || path[0] == '/' || baseFolder.empty()) return std::string(path);
  std::string out = baseFolder;
  if (out.back() != '/') out += '/';
  out += path;
  return out;
}

struct LineParser {
  int line;
  std::string* error;

  // The result is false in every case, so that a bool helper can report and fail in one return
  // statement. The caller may pass a null error and then gets no message.
  bool Fail(const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
};

}  // namespace

std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text,
                                                         const std::string& baseFolder,
                                                         std::string* error) {
  // Filled in script order, which need not be time order: "100 key" adds its release at 130 before
  // a following line for 110 adds anything. The sort at the end settles this.
  std::vector<ScriptEvent> events;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so that error messages and events carry
    // the line's real position in the script.
    ++lineNumber;
    std::string_view rest = Trim(StripComment(raw));
    if (rest.empty()) {
      if (end == text.size()) break;
      continue;
    }
    LineParser p{lineNumber, error};

    std::string_view timeWord = NextWord(rest);
    std::optional<int64_t> time = ParseInteger(timeWord);
    // The margin of 1000 leaves room for the delays added to t below, at most 3 * 30 = 90 ms for a
    // double click. Without it a late release could wrap around and sort to the start of the run.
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
    // Only the action word is lowered; paths, typed text and key names in rest keep their case.
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : action) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    auto add = [&](uint32_t when, ScriptEventKind kind, int a = 0, int b = 0, int c = 0, int d = 0,
                   std::string s = {}) {
      events.push_back(ScriptEvent{when, kind, a, b, c, d, std::move(s), lineNumber});
    };
    // Reads the remaining words as exactly n integers.
    auto integers = [&](size_t n, std::vector<int64_t>& out) -> bool {
      out.clear();
      // All words are read before they are counted, so "click 5 x 7" complains about "x" and not
      // about the count.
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
      // Compared as 64-bit values before the casts, so that a huge number cannot be narrowed into
      // the valid range. x and y stay untouched on failure.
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

    if (action == "key" || action == "down" || action == "up") {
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
      // "100 key" gives a press at 100 and a release at 130; "down" gives the press alone, so the
      // key stays held until a separate "up" line.
      if (action != "up") add(t, ScriptEventKind::KeyDown, vk);
      if (action == "key") add(t + kScriptPressMs, ScriptEventKind::KeyUp, vk);
      if (action == "up") add(t, ScriptEventKind::KeyUp, vk);
    } else if (action == "click" || action == "rclick" || action == "dblclick" ||
               action == "move" || action == "ldown" || action == "lup") {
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
        // At time 100 the four events fall at 100, 130, 160 and 190; the third carries d = 1 to
        // mark the double click.
        add(t + 2 * kScriptPressMs, ScriptEventKind::MouseDown, x, y, 0, 1);
        add(t + 3 * kScriptPressMs, ScriptEventKind::MouseUp, x, y, 0);
      } else if (action == "ldown") {
        add(t, ScriptEventKind::MouseDown, x, y, 0);
      } else if (action == "lup") {
        add(t, ScriptEventKind::MouseUp, x, y, 0);
      }
    } else if (action == "joy") {
      std::vector<int64_t> v;
      if (!integers(1, v)) return std::nullopt;
      // Six bits, so 63 has all of them set.
      if (v[0] < 0 || v[0] > 63) {
        p.Fail("joy: the state bits are 0..63");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Joystick, static_cast<int>(v[0]));
    } else if (action == "answer") {
      std::string word(NextWord(rest));
      if (!noArguments()) return std::nullopt;
      static constexpr struct {
        const char* name;
        int id;
      } kAnswers[] = {
          {"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL}, {"retry", IDRETRY}};
      // Stays -1 when nothing matches, which also catches an "answer" line without a word.
      int id = -1;
      for (const auto& a : kAnswers)
        if (strcasecmp(a.name, word.c_str()) == 0) id = a.id;
      if (id < 0) {
        p.Fail("answer: expected yes, no, ok, cancel or retry, found \"" + word + "\"");
        return std::nullopt;
      }
      add(t, ScriptEventKind::Answer, id);
    } else if (action == "dialog") {
      if (rest.empty()) {
        p.Fail("dialog needs a path or \"cancel\"");
        return std::nullopt;
      }
      // The copy is needed because strcasecmp wants a terminated string and a view has none. A
      // file really named "cancel" can be given as "./cancel".
      if (strcasecmp(std::string(rest).c_str(), "cancel") == 0)
        add(t, ScriptEventKind::Dialog, 1);
      else
        add(t, ScriptEventKind::Dialog, 0, 0, 0, 0, MakeAbsolute(rest, baseFolder));
    } else if (action == "text") {
      if (rest.empty()) {
        p.Fail("text needs the characters to type");
        return std::nullopt;
      }
      // Blanks inside the text are kept, but a '#' after a blank was already cut off as a comment:
      // "text a #1" types just "a".
      add(t, ScriptEventKind::Text, 0, 0, 0, 0, std::string(rest));
    } else if (action == "screenshot" || action == "dump") {
      if (rest.empty()) {
        p.Fail(action + " needs a file name");
        return std::nullopt;
      }
      // The whole rest of the line is the name, so it may contain blanks.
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
  // A script that is empty or holds only comments gives an empty timeline, not nullopt; error is
  // left as it was on success.
  return events;
}

}  // namespace platform::detail
