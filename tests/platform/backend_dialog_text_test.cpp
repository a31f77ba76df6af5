// Typed text: characters reach the focus window as WM_CHAR, one per code
// point, from the desktop or from the input script's "text" action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/backends/InputScript.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/window/InputSink.h"
#include "window_fake_backend.h"

namespace platform {
namespace {

// Checks that UTF-8 input becomes one WM_CHAR per code point at the right window, and that the
// input script's text action is parsed and played in time order. Typist windows record what
// arrives after detail::InputText and PumpMessages. The parser test looks only at the returned
// events. The headless test has no window: a host logs what the back end hands it.
class Typist : public Window {
 public:
  std::vector<uint32_t> chars;
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    if (msg == WM_CHAR) chars.push_back(static_cast<uint32_t>(wparam));
    return DefWindowProc(msg, wparam, lparam);
  }
};

TEST(TypedText, EachCodePointIsOneCharMessageToTheFocusWindow) {
  kvtest::FakeBackend backend;
  Typist root, box;
  ASSERT_TRUE(root.Create(nullptr, {0, 0, 640, 480}, WS_VISIBLE));
  ASSERT_TRUE(box.Create(&root, {10, 10, 200, 40}, WS_CHILD | WS_VISIBLE));
  box.SetFocus();
  struct Case {
    std::string utf8;
    std::vector<uint32_t> chars;
  };
  // Three bytes carry 4+6+6 bits: E3 81 AF gives 3<<12 | 1<<6 | 0x2F = 0x306F. The literal "a\x80"
  // "b" is split because b is a hex digit and would join the escape.
  const Case cases[] = {
      {"Ab 1", {'A', 'b', ' ', '1'}},
      {"\xe3\x81\xaf\xe3\x81\x98", {0x306F, 0x3058}},  // はじ
      {"\xc3\xa9\xf0\x9f\x8e\xae", {0xE9, 0x1F3AE}},   // two- and four-byte forms
      // Broken input: a stray continuation byte, a cut sequence, an overlong
      // slash and an encoded surrogate each give one replacement character.
      {"a\x80"
       "b",
       {'a', 0xFFFD, 'b'}},
      {"\xe3\x81", {0xFFFD}},
      {"\xe3\x81Z", {0xFFFD, 'Z'}},
      {"\xc0\xaf", {0xFFFD}},
      {"\xed\xa0\x80", {0xFFFD}},
      {"", {}},
  };
  for (const Case& c : cases) {
    box.chars.clear();
    detail::InputText(c.utf8);
    PumpMessages();
    EXPECT_EQ(box.chars, c.chars) << c.utf8;
    // Checked for each case, since a character also passed up to the parent would show only here.
    EXPECT_TRUE(root.chars.empty());
  }
  // Without a focus window the root gets them, as keys do.
  box.Destroy();
  detail::InputText("x");
  PumpMessages();
  EXPECT_EQ(root.chars, (std::vector<uint32_t>{'x'}));
}

TEST(TypedText, TheScriptTypesTheRestOfTheLineAtItsTime) {
  std::string error;
  // The lines are out of time order on purpose: the events must come back sorted as 50, 100, 200.
  // The blanks before the comment are not part of the text.
  const auto events = detail::ParseInputScript(
      "100 text hello world  # a comment\n"
      "50 text \xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96\xef\xbc\x91\n"
      "200 TEXT a#b\n",
      "/base", &error);
  ASSERT_TRUE(events.has_value()) << error;
  // The loop below indexes the events by expected.size(), so a wrong count has to stop the test
  // here.
  ASSERT_EQ(events->size(), 3u);
  const std::vector<std::pair<uint32_t, std::string>> expected = {
      {50, "\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96\xef\xbc\x91"},
      {100, "hello world"},
      {200, "a#b"},  // '#' inside a word is no comment
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*events)[i].kind, detail::ScriptEventKind::Text);
    EXPECT_EQ((*events)[i].time, expected[i].first);
    EXPECT_EQ((*events)[i].text, expected[i].second);
  }
  for (const char* bad : {"10 text", "10 text   # only a comment"}) {
    error.clear();
    EXPECT_FALSE(detail::ParseInputScript(bad, "/base", &error).has_value()) << bad;
    EXPECT_EQ(error, "line 1: text needs the characters to type") << bad;
  }
}

class TextHost : public detail::HeadlessHost {
 public:
  // The back end takes ownership of its host and so is built after it. The host therefore keeps a
  // reference to the caller's pointer, which must be set before the first text is delivered.
  explicit TextHost(std::vector<std::string>& log, detail::HeadlessBackend*& backend)
      : log_(log), backend_(backend) {}
  // Press and release log the same word, so one scripted key gives two entries.
  void Key(int, bool) override { log_.push_back("key"); }
  void MouseMove(int, int) override {}
  void MouseButton(int, bool, int, int, bool) override {}
  void Text(const std::string& utf8) override {
    log_.push_back("t=" + std::to_string(backend_->Ticks()) + " " + utf8);
  }
  void QuitRequest() override {}
  void PostQuit() override {}
  void HardStop() override {}
  void Screenshot(const std::string&) override {}
  void Dump(const std::string&) override {}
  void Log(const std::string&) override {}

 private:
  std::vector<std::string>& log_;
  detail::HeadlessBackend*& backend_;
};

TEST(TypedText, TheHeadlessRunDeliversTextInOrderWithKeys) {
  std::vector<std::string> log;
  detail::HeadlessBackend* self = nullptr;
  detail::HeadlessBackend backend(std::make_unique<TextHost>(log, self));
  self = &backend;
  backend.DisableSafetyNet();
  std::string error;
  ASSERT_TRUE(backend.StartWithScript(Options{}, "20 text ab\n10 key Enter\n40 text c\n", &error))
      << error;
  // Idling stops at each scripted time; the poll there delivers.
  for (int i = 0; i < 8; ++i) {
    // The stops are 10, 20, 40 and then 100, so eight rounds are more than enough. Enter is
    // released at 40, ahead of the text due at the same time.
    backend.IdleUntil(100);
    backend.PollInput();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"key", "t=20 ab", "key", "t=40 c"}));
}

}  // namespace
}  // namespace platform
