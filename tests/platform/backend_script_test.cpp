// The headless input script: every action, comments, ordering and errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/backends/InputScript.h"

namespace platform::detail {
namespace {

using K = ScriptEventKind;

// For scripts that must parse. A failure is recorded with the parser's message, and an empty list
// is returned so that the caller's comparison goes on without reading an empty optional. Relative
// file names are resolved against "/start".
std::vector<ScriptEvent> Parse(const std::string& text) {
  std::string error;
  auto events = ParseInputScript(text, "/start", &error);
  EXPECT_TRUE(events.has_value()) << error;
  return events ? *events : std::vector<ScriptEvent>{};
}

// What a to d hold depends on the kind. For keys, a is the key code and b is 1 on a repeat. For
// the mouse, a and b are the point and c the button, 0 left and 1 right; d is 1 on a move implied
// by a button line, or on the second press of a double click. The default line suits scripts of
// one line.
ScriptEvent Ev(uint32_t t, K kind, int a = 0, int b = 0, int c = 0, int d = 0, std::string s = {},
               int line = 1) {
  return ScriptEvent{t, kind, a, b, c, d, std::move(s), line};
}

TEST(InputScript, EachActionExpandsToItsEvents) {
  // The time between a press and its release. The ordering test below expects "100 key Left" to be
  // released at 130, so a double click at 10 presses at 10 and 70 and releases at 40 and 100.
  const uint32_t g = kScriptPressMs;
  struct Case {
    const char* line;
    std::vector<ScriptEvent> events;
  };
  // Upper and lower case are mixed on purpose of coverage: "QUIT", "retry" and "a" must all be
  // understood. A dialog line gives either a = 1 for cancel or a path in the text; absolute and
  // "game:" paths stay as written, others get the start folder in front.
  const Case cases[] = {
      {"100 key Enter", {Ev(100, K::KeyDown, VK_RETURN), Ev(100 + g, K::KeyUp, VK_RETURN)}},
      {"5 down num8", {Ev(5, K::KeyDown, VK_NUMPAD8)}},
      {"7 up Shift", {Ev(7, K::KeyUp, VK_SHIFT)}},
      {"0 key Break", {Ev(0, K::KeyDown, VK_CANCEL), Ev(g, K::KeyUp, VK_CANCEL)}},
      {"1 key a", {Ev(1, K::KeyDown, 'A'), Ev(1 + g, K::KeyUp, 'A')}},
      {"2 key F4", {Ev(2, K::KeyDown, VK_F4), Ev(2 + g, K::KeyUp, VK_F4)}},
      {"10 click 320 200",
       {Ev(10, K::MouseMove, 320, 200, 0, 1), Ev(10, K::MouseDown, 320, 200, 0),
        Ev(10 + g, K::MouseUp, 320, 200, 0)}},
      {"10 rclick 1 2",
       {Ev(10, K::MouseMove, 1, 2, 0, 1), Ev(10, K::MouseDown, 1, 2, 1),
        Ev(10 + g, K::MouseUp, 1, 2, 1)}},
      {"10 dblclick 639 479",
       {Ev(10, K::MouseMove, 639, 479, 0, 1), Ev(10, K::MouseDown, 639, 479, 0),
        Ev(10 + g, K::MouseUp, 639, 479, 0), Ev(10 + 2 * g, K::MouseDown, 639, 479, 0, 1),
        Ev(10 + 3 * g, K::MouseUp, 639, 479, 0)}},
      {"3 move 0 0", {Ev(3, K::MouseMove, 0, 0)}},
      {"3 ldown 4 5", {Ev(3, K::MouseMove, 4, 5, 0, 1), Ev(3, K::MouseDown, 4, 5, 0)}},
      {"3 lup 4 5", {Ev(3, K::MouseMove, 4, 5, 0, 1), Ev(3, K::MouseUp, 4, 5, 0)}},
      {"8 joy 20", {Ev(8, K::Joystick, 20)}},
      {"8 answer No", {Ev(8, K::Answer, IDNO)}},
      {"8 answer retry", {Ev(8, K::Answer, IDRETRY)}},
      {"9 dialog cancel", {Ev(9, K::Dialog, 1)}},
      {"9 dialog saves/my save.sav", {Ev(9, K::Dialog, 0, 0, 0, 0, "/start/saves/my save.sav")}},
      {"9 dialog /abs/a.sav", {Ev(9, K::Dialog, 0, 0, 0, 0, "/abs/a.sav")}},
      {"9 dialog game:s/a.sav", {Ev(9, K::Dialog, 0, 0, 0, 0, "game:s/a.sav")}},
      {"9 repeat Left", {Ev(9, K::KeyDown, VK_LEFT, 1)}},
      {"9 rdown 4 5", {Ev(9, K::MouseMove, 4, 5, 0, 1), Ev(9, K::MouseDown, 4, 5, 1)}},
      {"9 dbldown 4 5", {Ev(9, K::MouseMove, 4, 5, 0, 1), Ev(9, K::MouseDown, 4, 5, 0, 1)}},
      {"9 char 32", {Ev(9, K::Text, 0, 0, 0, 0, " ")}},
      {"0 seed 42", {Ev(0, K::Seed, 0, 0, 0, 0, "42")}},
      {"0 window", {Ev(0, K::Window)}},
      {"9 close", {Ev(9, K::Close)}},
      {"9 screenshot shot#1.png", {Ev(9, K::Screenshot, 0, 0, 0, 0, "/start/shot#1.png")}},
      {"9 dump out/state.json", {Ev(9, K::Dump, 0, 0, 0, 0, "/start/out/state.json")}},
      {"9 QUIT", {Ev(9, K::Quit)}},
  };
  // The comparison covers whole events, their line number included, so each row must expand in
  // exactly this order.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.events) << c.line;
}

TEST(InputScript, CommentsBlankLinesAndLineNumbers) {
  const std::vector<ScriptEvent> good =
      Parse("# header\n\n  \t\n100 down Up   # walk up\r\n200 up Up\n");
  ASSERT_EQ(good.size(), 2u);
  EXPECT_EQ(good[0], Ev(100, K::KeyDown, VK_UP, 0, 0, 0, {}, 4));
  EXPECT_EQ(good[1], Ev(200, K::KeyUp, VK_UP, 0, 0, 0, {}, 5));
  EXPECT_TRUE(Parse("").empty());
  EXPECT_TRUE(Parse("# only a comment").empty());
  // A '#' inside a word is part of it: here it spoils the key name.
  std::string error;
  EXPECT_FALSE(ParseInputScript("200 up Up#x\n", "", &error).has_value());
}

TEST(InputScript, EventsAreOrderedByTimeAndStableWithinATime) {
  // A key's release lands after a later line's press; equal times keep the
  // script's order; lines out of time order are sorted.
  const std::vector<ScriptEvent> events = Parse(
      "100 key Left\n"
      "110 down Space\n"
      "50 move 10 10\n"
      "110 up Space\n");
  std::vector<std::pair<uint32_t, K>> got;
  for (const ScriptEvent& e : events) got.emplace_back(e.time, e.kind);
  const std::vector<std::pair<uint32_t, K>> want = {
      {50, K::MouseMove}, {100, K::KeyDown}, {110, K::KeyDown}, {110, K::KeyUp}, {130, K::KeyUp}};
  EXPECT_EQ(got, want);
  // The kinds alone cannot tell the two releases apart. The key codes show that Space, pressed and
  // released at 110, comes before Left's release at 130.
  EXPECT_EQ(events[2].a, VK_SPACE);
  EXPECT_EQ(events[3].a, VK_SPACE);
  EXPECT_EQ(events[4].a, VK_LEFT);
}

TEST(InputScript, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* expected;  // start of the message
  };
  const Case cases[] = {
      {"abc key Enter", "line 1: expected a time"},
      {"-5 key Enter", "line 1: expected a time"},
      {"\n\n100", "line 3: an action must follow"},
      {"1 jump", "line 1: unknown action \"jump\""},
      {"1 key", "line 1: key needs a key name"},
      {"1 key Hyper", "line 1: unknown key \"Hyper\""},
      {"1 key Up Down", "line 1: key takes one key name"},
      {"1 click 10", "line 1: click takes 2 numbers"},
      {"1 click 10 x", "line 1: click: \"x\" is not a number"},
      {"1 click 640 0", "line 1: click: the point lies outside"},
      {"1 move 0 -1", "line 1: move: the point lies outside"},
      {"1 joy 64", "line 1: joy: the state bits are 0..63"},
      {"1 joy", "line 1: joy takes 1 number"},
      {"1 answer maybe", "line 1: answer: expected yes, no"},
      {"1 answer yes please", "line 1: answer takes no arguments"},
      {"1 dialog", "line 1: dialog needs a path"},
      {"1 screenshot", "line 1: screenshot needs a file name"},
      {"1 quit now", "line 1: quit takes no arguments"},
      {"1 char 0", "line 1: char: 0 is not the code point"},
      {"1 char 55296", "line 1: char: 55296 is not the code point"},
      {"1 seed -1", "line 1: seed takes a number"},
      {"1 seed 18446744073709551616", "line 1: seed takes a number"},
      {"1 close 1", "line 1: close takes no arguments"},
      {"1 repeat Key256", "line 1: unknown key \"Key256\""},
      {"1 key Enter\n2 key Enter\n# fine\n4 clik 1 1", "line 4: unknown action"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Called directly, since Parse would record the failure wanted here as a failed test.
    EXPECT_FALSE(ParseInputScript(c.script, "", &error).has_value()) << c.script;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the expected words.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.script << " gave: " << error;
  }
}

// What a recording writes parses back to the events it saw: every kind of
// event, the keys without a name of their own, text that a text line would
// lose, and the move a button line implies going to where the pointer is.
TEST(InputScriptWriter, EveryEventParsesBackAsWritten) {
  // Times never go down, because parsing sorts by time and the results are compared by index. Each
  // button event follows a plain move to its point, which the pointer check below relies on. The
  // last time, 4000000000, is too big for a signed 32-bit number.
  const std::vector<ScriptEvent> recorded = {
      Ev(0, K::Seed, 0, 0, 0, 0, "18446744073709551615"),
      Ev(0, K::Window),
      Ev(0, K::Joystick, 0),
      Ev(5, K::KeyDown, VK_RETURN),
      Ev(6, K::KeyDown, VK_RETURN, 1),
      Ev(7, K::KeyUp, VK_RETURN),
      Ev(8, K::KeyDown, VK_NUMPAD0 + 7),
      Ev(8, K::KeyDown, 0x92),
      Ev(9, K::KeyUp, 0x92),
      Ev(9, K::KeyDown, 'Q'),
      Ev(9, K::KeyDown, VK_F1 + 11),
      Ev(10, K::MouseMove, 320, 200),
      Ev(10, K::MouseDown, 320, 200, 0),
      Ev(12, K::MouseUp, 320, 200, 0),
      Ev(13, K::MouseDown, 320, 200, 0, 1),
      Ev(14, K::MouseUp, 320, 200, 0),
      Ev(15, K::MouseMove, 639, 479),
      Ev(15, K::MouseDown, 639, 479, 1),
      Ev(16, K::MouseUp, 639, 479, 1),
      Ev(20, K::Joystick, 63),
      Ev(21, K::Text, 0, 0, 0, 0, "セーブ1"),
      Ev(22, K::Text, 0, 0, 0, 0, " a#b #c "),
      Ev(23, K::Answer, IDYES),
      Ev(23, K::Answer, IDABORT),
      Ev(23, K::Answer, IDIGNORE),
      Ev(24, K::Dialog, 1),
      Ev(25, K::Dialog, 0, 0, 0, 0, "/home/p/Save 1.sav"),
      Ev(25, K::Dialog, 0, 0, 0, 0, "game:save01.sav"),
      Ev(26, K::Close),
      Ev(27, K::Screenshot, 0, 0, 0, 0, "/tmp/shot#1.png"),
      Ev(28, K::Dump, 0, 0, 0, 0, "/tmp/d.json"),
      Ev(4000000000u, K::Quit),
  };
  std::string script = "# recorded\n";
  for (const ScriptEvent& e : recorded) {
    std::string error;
    // Each event is written on its own, and the result must bring its own line ends, as the pieces
    // are joined with nothing between them. An empty result means the event was refused.
    const std::string lines = WriteScriptLines(e, &error);
    EXPECT_FALSE(lines.empty()) << error;
    script += lines;
  }
  std::vector<ScriptEvent> parsed = Parse(script);
  // The moves the button lines imply lead where the pointer already is.
  std::optional<std::pair<int, int>> pointer;
  std::vector<ScriptEvent> kept;
  for (const ScriptEvent& e : parsed) {
    // Moves with d == 1 come from button lines and were not in the recorded list, so they are
    // checked and dropped. One that came before any plain move would fail, as pointer is still
    // empty.
    if (e.kind == K::MouseMove && e.d == 1) {
      EXPECT_TRUE(pointer && *pointer == std::make_pair(e.a, e.b)) << "line " << e.line;
      continue;
    }
    if (e.kind == K::MouseMove) pointer = std::make_pair(e.a, e.b);
    kept.push_back(e);
  }
  // The text a text line cannot hold comes back one character a line.
  std::vector<ScriptEvent> expected;
  for (const ScriptEvent& e : recorded) {
    // This one event becomes eight, one for each character, all at time 22. Cutting it by bytes
    // works because the text is plain ASCII; the Japanese text has to come back whole.
    if (e.kind == K::Text && e.text == " a#b #c ") {
      for (char c : e.text) expected.push_back(Ev(e.time, K::Text, 0, 0, 0, 0, std::string(1, c)));
      continue;
    }
    expected.push_back(e);
  }
  // Stops the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(kept.size(), expected.size()) << script;
  for (size_t i = 0; i < kept.size(); ++i) {
    ScriptEvent got = kept[i];
    got.line = expected[i].line;
    EXPECT_EQ(got, expected[i]) << "event " << i << " of\n" << script;
  }
}

TEST(InputScriptWriter, RefusesWhatNoLineCanCarry) {
  // A line break would end the script line, " #" would start a comment, and "Cancel" would read as
  // a cancelled dialog. The byte 0xFF never occurs in UTF-8, and 99 is no answer a box can give.
  const ScriptEvent cases[] = {
      Ev(1, K::Dialog, 0, 0, 0, 0, "/tmp/a\nb.sav"),
      Ev(1, K::Dialog, 0, 0, 0, 0, "/tmp/a.sav "),
      Ev(1, K::Dialog, 0, 0, 0, 0, "/tmp/a #1.sav"),
      Ev(1, K::Dialog, 0, 0, 0, 0, "Cancel"),
      Ev(1, K::Text, 0, 0, 0, 0, "\xff"),
      Ev(1, K::Answer, 99),
  };
  for (const ScriptEvent& e : cases) {
    std::string error;
    EXPECT_EQ(WriteScriptLines(e, &error), "") << e.text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace platform::detail

namespace platform::detail {
namespace {

// A recorded controller replays as the game read it: the state a "joy" line
// stands for reads back as its bits, a stick past a third of its way and the
// second pair of buttons included.
TEST(InputScriptJoystick, BitsAndStatesReadBackAsTheGameReadsThem) {
  // Runs through all six-bit states. An axis has one position and cannot hold both directions, so
  // 15 becomes 13 without right and then 5 without down: left and up remain.
  for (int bits = 0; bits < 64; ++bits) {
    int expected = bits;
    if ((expected & 3) == 3) expected &= ~2;    // left and right at once: left
    if ((expected & 12) == 12) expected &= ~8;  // up and down at once: up
    EXPECT_EQ(JoystickBitsOf(JoystickStateOfBits(bits)), expected) << bits;
  }
  struct Case {
    JoystickState state;
    int bits;
  };
  // Each state holds x, y and a button mask, with 32767 as the centre. Left ends between 9999 and
  // 10000. Button masks 0x8 and 0x4 read as 16 and 32, and 0x3 gives both.
  const Case cases[] = {
      {{32767, 32767, 0}, 0},    {{9999, 32767, 0}, 1},     {{10000, 32767, 0}, 0},
      {{50001, 32767, 0}, 2},    {{32767, 0, 0x8}, 4 | 16}, {{32767, 65535, 0x4}, 8 | 32},
      {{32767, 32767, 0x3}, 48},
  };
  for (const Case& c : cases) EXPECT_EQ(JoystickBitsOf(c.state), c.bits) << c.bits;
}

}  // namespace
}  // namespace platform::detail
