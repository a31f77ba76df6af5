// The player's own message boxes: buttons per type, layout on the display,
// painting and hit testing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/backends/MessageBoxPanel.h"

namespace platform::detail {
namespace {

// "ゲームを終了しますか" in CP932.
const char* const kQuestion =
    "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9";

TEST(MessageBoxPanel, ButtonsFollowTheTypeWithTheCancellingOneForEscape) {
  struct Case {
    unsigned type;
    std::vector<int> ids;
    int escape;
  };
  // The message text stays the same and only the type changes. The icon flags mixed into two rows
  // must leave the set of buttons as it is.
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, {IDRETRY, IDCANCEL}, IDCANCEL},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
  };
  for (const Case& c : cases) {
    const MessageBoxPanel p = LayoutMessageBox(kQuestion, "Kivora", c.type);
    std::vector<int> ids;
    for (const auto& b : p.buttons) ids.push_back(b.id);
    EXPECT_EQ(ids, c.ids) << c.type;
    // escapeIndex is a position in buttons, not an id: for MB_YESNOCANCEL it has to be 2 to reach
    // IDCANCEL, for MB_ABORTRETRYIGNORE 0.
    EXPECT_EQ(p.buttons[static_cast<size_t>(p.escapeIndex)].id, c.escape) << c.type;
    EXPECT_EQ(p.focus, 0) << "the first button is the default";
  }
}

TEST(MessageBoxPanel, LayoutStaysOnTheDisplayForShortAndLongTexts) {
  std::string longText;
  // Sixty copies of a 20-byte text make 1200 bytes without a line break.
  for (int i = 0; i < 60; ++i) longText += kQuestion;  // wraps over many lines
  const std::string texts[] = {"", "x", kQuestion, longText, "one\ntwo\nthree"};
  for (const std::string& text : texts) {
    const MessageBoxPanel p = LayoutMessageBox(text, "Kivora", MB_YESNO | MB_ICONSTOP);
    const Rect display{0, 0, 640, 480};
    // The intersection equals the frame only if the frame lies wholly on the display; a part
    // hanging over would be cut off.
    EXPECT_EQ(p.frame.Intersect(display), p.frame) << text.size();
    // An odd remainder rounds the left edge down: a frame 301 wide leaves 339, so it runs from 169
    // to 470 and the sum is 639, not 640.
    EXPECT_EQ(p.frame.left + p.frame.right, 640 - (640 - p.frame.Width()) % 2) << "centred";
    EXPECT_EQ(p.textRect.Intersect(p.frame), p.textRect);
    // Checked first, because an empty icon rectangle would pass the overlap check that follows.
    EXPECT_FALSE(p.iconRect.Empty());
    EXPECT_TRUE(p.iconRect.Intersect(p.textRect).Empty());
    for (const auto& b : p.buttons) {
      EXPECT_EQ(b.rect.Intersect(p.frame), b.rect);
      EXPECT_GE(b.rect.top, p.textRect.bottom) << "buttons below the text";
    }
    EXPECT_LT(p.buttons[0].rect.right, p.buttons[1].rect.left);
  }
  const MessageBoxPanel lines = LayoutMessageBox("one\ntwo\nthree", "", MB_OK);
  const MessageBoxPanel line = LayoutMessageBox("one", "", MB_OK);
  // Strictly more than twice one line: a layout that kept just one of the two line breaks would
  // not pass.
  EXPECT_GT(lines.textRect.Height(), 2 * line.textRect.Height());
}

TEST(MessageBoxPanel, PaintsTitleTextAndButtonsInsideItsFrameOnly) {
  MessageBoxPanel p = LayoutMessageBox(kQuestion, "Kivora", MB_YESNO);
  // The fill colour marks pixels that painting has not touched, so a stray write outside the box
  // shows up.
  std::vector<uint32_t> frame(640 * 480, 0x123456u);
  PaintMessageBox(p, frame);
  auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 640 + x]; };
  int touched = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) touched += !p.frame.Contains({x, y}) && at(x, y) != 0x123456u;
  EXPECT_EQ(touched, 0) << "pixels outside the box";
  EXPECT_EQ(at(p.titleBar.right - 2, p.titleBar.top + 1), 0x000080u) << "title bar";
  int ink = 0;
  // Only the low byte is tested: black ink gives 0 and is counted, white gives 0xFF and is not.
  for (int y = p.textRect.top; y < p.textRect.bottom; ++y)
    for (int x = p.textRect.left; x < p.textRect.right; ++x) ink += (at(x, y) & 0xFF) < 0x60;
  EXPECT_GT(ink, 100) << "ten glyphs of dark text";
  const Rect& yes = p.buttons[0].rect;
  EXPECT_EQ(at(yes.left, yes.top), 0u) << "the focused button's outline";
  EXPECT_EQ(at(p.buttons[1].rect.left, p.buttons[1].rect.top), 0xFFFFFFu)
      << "a plain raised button";
}

TEST(MessageBoxPanel, HitTestFindsTheButtonUnderThePoint) {
  const MessageBoxPanel p = LayoutMessageBox("x", "Kivora", MB_OKCANCEL);
  const Rect ok = p.buttons[0].rect, cancel = p.buttons[1].rect;
  struct Case {
    Point at;
    int index;
  };
  // Rectangles are half open: right - 1 and bottom - 1 still hit the button, while right and
  // bottom already miss it and give -1.
  const Case cases[] = {
      {{ok.left, ok.top}, 0},
      {{ok.right - 1, ok.bottom - 1}, 0},
      {{ok.right, ok.top}, -1},  // the gap between the buttons
      {{cancel.left + 3, cancel.top + 3}, 1},
      {{cancel.left, cancel.bottom}, -1},
      {{p.textRect.left, p.textRect.top}, -1},
      {{0, 0}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxButtonAt(p, c.at), c.index) << c.at.x << "," << c.at.y;
}

}  // namespace
}  // namespace platform::detail
