// The toolkit's edges: where a click stops choosing, what the 1000 of a
// keyboard choice means at entry 0, and texts whose characters start with
// the last bytes of the lead-byte ranges.
#include <gtest/gtest.h>

#include "ToolkitFixture.h"
#include "game/ui/Layout.h"
#include "platform/Keys.h"

namespace {

using namespace platform;
using uitest::ToolkitTest;

class ListEdgeTest : public ToolkitTest {
 protected:
  // A shop list of ten entries, one page, the cursor on its last row.
  ui::ToolkitWindow* OpenTenEntries() {
    toolkit_->CloseWindowSlot(ui::kShopListSlot, false);
    ui::ListStyle style;
    style.rows = 10;
    ui::ToolkitWindow* w =
        toolkit_->OpenWindow(ui::kShopListSlot, Rect::FromSize(200, 40, 240, 210), &style, 10);
    if (!w) return nullptr;
    for (int r = 0; r < 10; ++r) w->SetFieldText(r + 1, "item");
    Pump();
    const Point p = w->ClientToDisplay({20, 9 * w->RowHeight() + 1});
    detail::InputMouseMove(p.x, p.y);
    Pump();
    return w;
  }
};

TEST_F(ListEdgeTest, ClicksChooseUpToY179AndNeverOnThePageButtonRow) {
  struct Case {
    int y;
    bool chooses;
  } cases[] = {{179, true}, {180, false}, {181, false}, {200, false}};
  for (const Case& c : cases) {
    ui::ToolkitWindow* w = OpenTenEntries();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CursorRow(), 9);
    ASSERT_GT(w->ClientRect().Height(), c.y);
    game_->received.clear();
    toolkit_->Selection = -1;
    Click(w->ClientToDisplay({20, c.y}));
    const auto selects = game_->Take(ui::WM_TOOLKIT_SELECT);
    EXPECT_EQ(w->Locked(), c.chooses) << "y " << c.y;
    if (c.chooses) {
      ASSERT_EQ(selects.size(), 1u) << "y " << c.y;
      EXPECT_EQ(selects[0].lparam, 9) << "a mouse choice carries the plain index";
      EXPECT_EQ(toolkit_->Selection, 9);
    } else {
      EXPECT_TRUE(selects.empty()) << "y " << c.y;
      EXPECT_EQ(toolkit_->Selection, -1) << "y " << c.y;
    }
  }
}

TEST_F(ListEdgeTest, AKeyboardChoiceOfEntryZeroIsSelectionZeroWithoutAPointer) {
  toolkit_->OpenListWindow(-1, 100, 140, 4, "one\ntwo\nthree\nfour", 0, ui::kWrapCentre,
                           ui::kChoiceSlot, 0);
  Pump();
  ui::ToolkitWindow* w = toolkit_->SlotWindow(ui::kChoiceSlot);
  ASSERT_NE(w, nullptr);
  // A mouse choice of entry 0 first: value 0, and the pointer is kept.
  const Point p = w->ClientToDisplay({20, w->RowHeight() / 2});
  Click(p);
  auto selects = game_->Take(ui::WM_TOOLKIT_SELECT);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].lparam, 0);
  EXPECT_EQ(toolkit_->Selection, 0);
  EXPECT_EQ(toolkit_->LastMouseSelection, p);

  // The same entry from the keyboard: 1000, which is entry 0 and no pointer.
  SendMessage(w, ui::WM_TOOLKIT_ACTIVATE);
  game_->received.clear();
  toolkit_->Selection = -1;
  ASSERT_EQ(w->CursorRow(), 0);
  w->HandleKey(VK_RETURN);
  Pump();
  selects = game_->Take(ui::WM_TOOLKIT_SELECT);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].lparam, 1000);
  EXPECT_EQ(toolkit_->Selection, 0);
  EXPECT_EQ(toolkit_->LastMouseSelection, (Point{-1, -1}));
}

TEST_F(ListEdgeTest, ValuesFrom1000OnComeFromTheKeyboard) {
  struct Case {
    int value, selection;
    bool keyboard;
  } cases[] = {{1000, 0, true}, {1001, 1, true}, {999, 999, false}, {0, 0, false}};
  detail::InputMouseMove(321, 123);
  Pump();
  for (const Case& c : cases) {
    toolkit_->LastMouseSelection = {7, 7};
    toolkit_->KeyReleased = true;
    toolkit_->OnSelect(ui::kChoiceSlot, c.value);
    EXPECT_EQ(toolkit_->Selection, c.selection) << c.value;
    const Point expected = c.keyboard ? Point{-1, -1} : Point{321, 123};
    EXPECT_EQ(toolkit_->LastMouseSelection, expected) << c.value;
  }
}

TEST_F(ListEdgeTest, EnterChoosesAgainWhileLockedAndThePointerMovesNothing) {
  toolkit_->OpenListWindow(-1, 100, 140, 4, "one\ntwo\nthree\nfour", 0, ui::kWrapCentre,
                           ui::kChoiceSlot, 0);
  Pump();
  ui::ToolkitWindow* w = toolkit_->SlotWindow(ui::kChoiceSlot);
  ASSERT_NE(w, nullptr);
  w->HandleKey(VK_DOWN);
  w->HandleKey(VK_RETURN);
  ASSERT_TRUE(w->Locked());
  const Point p = w->ClientToDisplay({20, 3 * w->RowHeight() + w->RowHeight() / 2});
  detail::InputMouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(w->CursorRow(), 1);
  w->HandleKey(VK_SPACE);
  Pump();
  const auto selects = game_->Take(ui::WM_TOOLKIT_SELECT);
  ASSERT_EQ(selects.size(), 2u);
  EXPECT_EQ(selects[0].lparam, 1001);
  EXPECT_EQ(selects[1].lparam, 1001);
}

// The first and last lead bytes of both ranges, each with a trail byte that
// would be a character of its own if the lead were not seen: '@', 'A', '\'.
struct LeadCase {
  const char* what;
  std::string text;
};
const LeadCase kLeadTexts[] = {
    {"檗沾", "\x9F\x40\x9F\x9E"}, {"0x81", "\x81\x41\x81\x5C"}, {"0x9F", "\x9F\x41\x9F\x5C"},
    {"0xE0", "\xE0\x41\xE0\x5C"}, {"0xFC", "\xFC\x41\xFC\x4B"},
};

TEST(ToolkitText, DoubleByteCharactersOfEveryLeadByteCountOnce) {
  for (const LeadCase& c : kLeadTexts) {
    // A popup is as wide as its characters.
    const Rect popup = ui::PopupRect({0, 0}, -1, {0, 0}, c.text, 18, 16);
    EXPECT_EQ(popup.Width(), 2 * 16) << c.what;
    // A full buffer keeps whole characters only.
    EXPECT_EQ(ui::FitToBuffer(c.text, 4), c.text.substr(0, 2)) << c.what;
    EXPECT_EQ(ui::FitToBuffer(c.text, 3), c.text.substr(0, 2)) << c.what;
    EXPECT_EQ(ui::FitToBuffer(c.text, 2), "") << c.what;
  }
  // Bytes just outside the ranges are characters of their own.
  for (const char* single : {"\x80\x41", "\xA0\x41", "\xDF\x41", "\xFD\x41"}) {
    EXPECT_EQ(ui::PopupRect({0, 0}, -1, {0, 0}, single, 18, 16).Width(), 2 * 16);
    EXPECT_EQ(ui::FitToBuffer(single, 2), std::string(single, 1));
  }
}

}  // namespace
