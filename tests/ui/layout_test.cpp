// The toolkit's arithmetic: list window placement, popup placement, the fields
// each kind creates, cursor movement rules and page texts.
#include "game/ui/Layout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::Rect;
using ui::FieldSpec;

// Looks a field up by its index rather than its position, because layouts can leave gaps in the
// numbering. The pointer points into the vector passed in, so that vector must be a named local
// that outlives it; null means the layout has no such field.
const FieldSpec* Find(const std::vector<FieldSpec>& fields, int index) {
  for (const auto& f : fields)
    if (f.index == index) return &f;
  return nullptr;
}

// The width grows to the next multiple of 32 strictly above the request: 140 / 32 = 4, plus one is
// 5 * 32 = 160, and centring on 640 gives x = (640 - 160) / 2 = 240. The height is rows * 18 + 6,
// so two rows take 42.
TEST(ListWindowRect, SizesAndPlacesTheWindow) {
  struct Case {
    const char* what;
    // A nonzero widest, counted in characters, replaces width: 5 * 16 + 16 = 96 wins over the 999
    // in its case.
    int x, y, width, rows, widest;
    // Braced values are edges (left, top, right, bottom), unlike the x, y, width, height of
    // Rect::FromSize used further down.
    Rect expected;
  };
  // Line height 18, widest character 16 pixels.
  const Case cases[] = {
      {"width 140 becomes five columns, centred", -1, 200, 140, 2, 0, {240, 200, 400, 242}},
      {"a multiple of 32 still grows by 32", 10, 10, 128, 1, 0, {10, 10, 170, 34}},
      {"widest entry of 5 characters: 96 -> 128", 50, 100, 999, 3, 5, {50, 100, 178, 160}},
      {"bottom past 480 moves up to end at 440", 10, 420, 160, 5, 0, {10, 344, 202, 440}},
      {"bottom exactly at 480 stays", 10, 474 - 2 * 18, 160, 2, 0, {10, 438, 202, 480}},
      {"x of 0 is kept, only negatives centre", 0, 0, 100, 1, 0, {0, 0, 128, 24}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::ListWindowRect(c.x, c.y, c.width, c.rows, c.widest, 18, 16), c.expected)
        << c.what;
  }
}

TEST(PopupRect, SitsBesideTheAnchorOrAtThePointer) {
  // "abc" + one double-byte character = 4 characters of 16 pixels.
  const std::string text = "abc\x82\xa0";
  // A pointer y of -1 stands for a keyboard choice: the popup goes 60 right of and 10 below the
  // anchor's corner, giving (160, 210).
  const Rect keyboard = ui::PopupRect({100, 200}, -1, {0, 0}, text, 18, 16);
  EXPECT_EQ(keyboard, Rect::FromSize(160, 210, 64, 18 + 6 + 8));
  // With a pointer, only y changes: 333 - 10 = 323, while x still comes from the anchor.
  const Rect mouse = ui::PopupRect({100, 200}, 333, {0, 0}, text, 18, 16);
  EXPECT_EQ(mouse, Rect::FromSize(160, 323, 64, 32));
  // Display coordinates are turned into game-window client coordinates.
  const Rect offset = ui::PopupRect({120, 230}, 333, {20, 30}, text, 18, 16);
  // The origin is subtracted from both anchor and pointer: x = 120 - 20 + 60 = 160, y = 333 - 30 -
  // 10 = 293.
  EXPECT_EQ(offset, Rect::FromSize(160, 293, 64, 32));
}

TEST(FieldLayout, MessageAndPopupWindows) {
  const auto message = ui::BuildFieldLayout(ui::kMessageSlot, 456, 92, 450, 18, nullptr);
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].index, 1);
  EXPECT_EQ(message[0].rect, Rect::FromSize(10, 10, 436, 4 * 18 - 8));
  EXPECT_EQ(message[0].format, ui::kWrapLeft);
  EXPECT_EQ(message[0].capacity, 1024);

  const auto popup = ui::BuildFieldLayout(ui::kPopupSlot, 64, 32, 58, 18, nullptr);
  ASSERT_EQ(popup.size(), 1u);
  EXPECT_EQ(popup[0].rect, Rect::FromSize(4, 4, 60, 28));

  // A slot without a layout of its own yields an empty list, not an error.
  EXPECT_TRUE(ui::BuildFieldLayout(3, 200, 200, 194, 18, nullptr).empty());
}

// Field 0 is a single row-sized field, fields 1 to 3 are the rows, and 4 to 15 hold four status
// columns for each row. Row r starts at y = r * 18 + 1, so field 2 (row 1) is at 19.
TEST(FieldLayout, ChoiceListHasRowsAndFourStatusColumns) {
  ui::ListStyle style;
  style.rows = 3;
  style.format = ui::kWrapLeft;
  const auto fields = ui::BuildFieldLayout(ui::kChoiceSlot, 240, 60, 234, 18, &style);
  ASSERT_EQ(fields.size(), 1u + 3u + 12u);
  EXPECT_EQ(Find(fields, 0)->rect, Rect::FromSize(0, 0, 234, 18));
  EXPECT_EQ(Find(fields, 2)->rect, Rect::FromSize(10, 19, 234, 18));
  EXPECT_EQ(Find(fields, 2)->capacity, 40);
  // Row 1, column k = 2: field 3 + 4 + 2 + 1 = 10 at x 130 + 67, width 8.
  const FieldSpec* status = Find(fields, 10);
  // ASSERT ends the test here on null, before the lines below dereference the pointer.
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->rect, Rect::FromSize(197, 19, 8, 18));
  EXPECT_EQ(status->format, ui::kWrapRight);
  EXPECT_EQ(status->capacity, 20);

  // A centred list has no left margin; the command list has no status columns.
  style.format = ui::kWrapCentre;
  const auto centred = ui::BuildFieldLayout(ui::kBattleCommandSlot, 96, 60, 90, 18, &style);
  EXPECT_EQ(centred.size(), 4u);
  EXPECT_EQ(Find(centred, 1)->rect.left, 0);
}

// At four status columns a row, 14 rows would need 1 + 14 + 56 = 71 fields. The layout must stop
// at 60 without reusing an index or passing kMaxFields.
TEST(FieldLayout, LongListsStopAtSixtyFields) {
  ui::ListStyle style;
  style.rows = 14;
  const auto fields = ui::BuildFieldLayout(ui::kMemberListSlot, 240, 300, 234, 18, &style);
  std::set<int> seen;
  for (const auto& f : fields) {
    EXPECT_GE(f.index, 0);
    EXPECT_LT(f.index, ui::kMaxFields);
    EXPECT_TRUE(seen.insert(f.index).second) << "field " << f.index << " twice";
  }
  EXPECT_EQ(seen.size(), 60u);
}

// With ten rows, names take fields 1 to 10 and values 11 to 20, so a row's value index is its name
// index plus 10. The last row ends at 9 * 18 + 1 + 18 = 181, just above the page fields at 182.
TEST(FieldLayout, PagedListNameValueAndPageCounter) {
  ui::ListStyle style;
  style.rows = 10;
  const auto fields = ui::BuildFieldLayout(ui::kShopListSlot, 240, 210, 234, 18, &style);
  EXPECT_EQ(fields.size(), 1u + 20u + 3u);
  EXPECT_EQ(Find(fields, 4)->rect, Rect::FromSize(10, 55, 137, 18));   // name, row 3
  EXPECT_EQ(Find(fields, 14)->rect, Rect::FromSize(127, 55, 97, 18));  // value, row 3
  EXPECT_EQ(Find(fields, 14)->capacity, 20);
  EXPECT_EQ(Find(fields, ui::kPageOpenField)->rect, Rect::FromSize(24, 182, 20, 20));
  EXPECT_EQ(Find(fields, ui::kPageNumberField)->rect, Rect::FromSize(40, 182, 20, 20));
  EXPECT_EQ(Find(fields, ui::kPageCountField)->rect, Rect::FromSize(60, 182, 40, 20));
}

// These panels take no ListStyle. Their indices are not consecutive (35 status fields, yet one is
// numbered 46), so a field's index says nothing about its place in the vector.
TEST(FieldLayout, PanelsMatchTheirTables) {
  const auto status = ui::BuildFieldLayout(ui::kStatusSlot, 450, 230, 444, 18, nullptr);
  EXPECT_EQ(status.size(), 35u);
  std::set<int> seen;
  for (const auto& f : status) EXPECT_TRUE(seen.insert(f.index).second) << f.index;
  EXPECT_EQ(Find(status, 22)->rect, Rect::FromSize(160, 10, 90, 20));
  EXPECT_EQ(Find(status, 22)->format, ui::kLineRight);
  EXPECT_EQ(Find(status, 46)->rect, Rect::FromSize(310, 50, 140, 20));
  EXPECT_EQ(Find(status, 46)->format, ui::kLineLeft);
  EXPECT_EQ(Find(status, 31)->rect, Rect::FromSize(310, 200, 90, 20));

  const auto battle = ui::BuildFieldLayout(ui::kBattleStatusSlot, 600, 100, 594, 18, nullptr);
  EXPECT_EQ(battle.size(), 13u);
  EXPECT_EQ(Find(battle, 15)->rect, Rect::FromSize(450, 0, 100, 20));
  EXPECT_EQ(Find(battle, 18)->rect, Rect::FromSize(248, 20, 45, 100));
  EXPECT_EQ(Find(battle, 10)->format, ui::kWrapCentre);

  const auto lines = ui::BuildFieldLayout(ui::kLinePanelSlot, 200, 200, 194, 18, nullptr);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(Find(lines, 47)->rect, Rect::FromSize(10, 150, 130, 20));

  // Separators are edges as well: top 18 and bottom 19 make a line one pixel high. Slots without
  // one return an empty optional.
  EXPECT_EQ(ui::SeparatorRect(ui::kBattleStatusSlot), (Rect{6, 18, 589, 19}));
  EXPECT_EQ(ui::SeparatorRect(ui::kStatusSlot), (Rect{16, 198, 430, 199}));
  EXPECT_FALSE(ui::SeparatorRect(ui::kChoiceSlot).has_value());
}

// CellAllowed takes the current column and row, then the target column and row, then whether the
// target holds text. That last flag matters only for the grid mode below.
TEST(Cursor, RowsWrapAndTheCellTestRefusesStayingPut) {
  EXPECT_EQ(ui::RowAbove(0, 4), 3);
  EXPECT_EQ(ui::RowBelow(3, 4), 0);
  EXPECT_EQ(ui::RowAbove(2, 4), 1);
  EXPECT_EQ(ui::RowBelow(1, 4), 2);

  ui::ListStyle rows;
  rows.rows = 4;
  EXPECT_TRUE(ui::CellAllowed(rows, 0, 0, 0, 3, false));  // empty rows may hold the cursor
  EXPECT_FALSE(ui::CellAllowed(rows, 0, 2, 0, 2, true));  // the same row
  EXPECT_FALSE(ui::CellAllowed(rows, 0, 2, 0, 4, true));  // below the list
  ui::ListStyle single;
  single.rows = 1;
  // With one row, RowAbove wraps 0 back to 0, so the move is refused as staying put.
  EXPECT_FALSE(ui::CellAllowed(single, 0, 0, 0, ui::RowAbove(0, 1), true));  // nowhere to go

  // Rows and columns selectable: the cell must hold text and lie in the grid.
  ui::ListStyle grid;
  grid.rows = 2;
  grid.columns = 3;
  grid.mode = ui::kRowsSelectable | ui::kColumnsSelectable;
  EXPECT_TRUE(ui::CellAllowed(grid, 0, 0, 2, 0, true));
  EXPECT_FALSE(ui::CellAllowed(grid, 0, 0, 2, 0, false));
  EXPECT_FALSE(ui::CellAllowed(grid, 0, 0, 3, 0, true));
  EXPECT_FALSE(ui::CellAllowed(grid, 1, 1, 1, 1, true));
  // A three-column grid has items 160 wide, not a third of the window; a plain list uses the full
  // width less 6.
  EXPECT_EQ(ui::ItemWidth(400, &grid), 160);
  EXPECT_EQ(ui::ItemWidth(400, &rows), 394);
}

// Pages count from 0 inside and from 1 on screen. The count text is rebuilt from the number read
// out of it, which is 0 when there are no digits.
TEST(PageTexts, NumberAndCountReadBack) {
  EXPECT_EQ(ui::PageNumberText(0), "1");
  EXPECT_EQ(ui::PageNumberText(9), "10");
  EXPECT_EQ(ui::PageCountText("/3 )"), "/3 )");
  EXPECT_EQ(ui::PageCountText("/12 )"), "/12 )");
  EXPECT_EQ(ui::PageCountText(""), "/0 )");
}

// Line feeds separate entries, so a trailing one adds an empty last entry, yet an empty string
// gives no entries at all.
TEST(Texts, EntriesSplitAtLineFeeds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ui::SplitEntries(""), V{});
  EXPECT_EQ(ui::SplitEntries("a"), V{"a"});
  EXPECT_EQ(ui::SplitEntries("a\nb\n"), (V{"a", "b", ""}));
  EXPECT_EQ(ui::SplitEntries("\n\nc"), (V{"", "", "c"}));
}

// One byte of the capacity is held back, and a double-byte character that would cross the limit is
// dropped whole: at capacity 4, three bytes are usable, so only the first two-byte character
// stays.
TEST(Texts, CutToTheBufferOnACharacterBoundary) {
  // Buffer of 5 bytes keeps at most 4.
  EXPECT_EQ(ui::FitToBuffer("abcdef", 5), "abcd");
  EXPECT_EQ(ui::FitToBuffer("abc", 5), "abc");
  // "a" + two double-byte characters: the second one would end past byte 4.
  EXPECT_EQ(ui::FitToBuffer("a\x82\xa0\x82\xa2", 5), "a\x82\xa0");
  // A trail byte of 0x5C is not cut off from its lead byte.
  EXPECT_EQ(ui::FitToBuffer("\x95\x5c\x95\x5c", 4), "\x95\x5c");
  // Capacity 0 has no byte to hold back and must give an empty text rather than a limit of -1.
  EXPECT_EQ(ui::FitToBuffer("abc", 0), "");
}

}  // namespace
