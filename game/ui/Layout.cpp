/*
 * Works out field positions, window rectangles, cursor moves and short texts for the framed
 * windows. BuildFieldLayout chooses a helper by slot, and the helpers push their fields through
 * Add, which enforces the limit on field numbers. The two status panels use fixed coordinate
 * tables, while lists derive theirs from the style, item width and row height. Each spec carries
 * its own field number, so the order of a table is the order of creation and not of numbering.
 */
#include "game/ui/Layout.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/Cp932.h"
#include "platform/Window.h"

namespace ui {

namespace {

using platform::Rect;

void Add(std::vector<FieldSpec>& out, int index, int x, int y, int w, int h, uint32_t format,
         int capacity) {
  // A kind never has more than 60 fields; rows that would need more get none.
  if (index < 0 || index >= kMaxFields) return;
  out.push_back({index, Rect::FromSize(x, y, w, h), format, capacity});
}

// Heads fill a band 20 pixels high and the columns hang below it, 100 pixels high, so one field
// can hold several wrapped lines. Fields 16 and 18 overlap from x 248 to 265; this works for short
// values because 16 draws from the left and 18 from the right.
void AddBattleStatus(std::vector<FieldSpec>& out) {
  struct Column {
    int index, x, w;
    uint32_t format;
  };
  static constexpr std::array<Column, 4> kHeads{{{12, 0, 200, kWrapCentre},
                                                 {13, 200, 100, kWrapCentre},
                                                 {14, 300, 100, kWrapCentre},
                                                 {15, 450, 100, kWrapCentre}}};
  static constexpr std::array<Column, 9> kColumns{{{9, 0, 20, kWrapRight},
                                                   {10, 0, 200, kWrapCentre},
                                                   {6, 200, 45, kWrapRight},
                                                   {16, 245, 20, kWrapLeft},
                                                   {18, 248, 45, kWrapRight},
                                                   {7, 300, 45, kWrapRight},
                                                   {17, 345, 20, kWrapLeft},
                                                   {19, 348, 45, kWrapRight},
                                                   {8, 450, 100, kWrapCentre}}};
  for (const auto& c : kHeads) Add(out, c.index, c.x, 0, c.w, 20, c.format, 100);
  for (const auto& c : kColumns) Add(out, c.index, c.x, 20, c.w, 100, c.format, 100);
}

void AddStatusPanel(std::vector<FieldSpec>& out) {
  struct Entry {
    int index, x, y, w;
    bool right;
  };
  static constexpr std::array<Entry, 35> kEntries{
      {{21, 30, 10, 140, false},  {22, 160, 10, 90, true},   {44, 270, 10, 160, false},
       {13, 40, 30, 60, true},    {6, 100, 30, 40, true},    {16, 140, 30, 20, false},
       {18, 150, 30, 40, true},   {14, 40, 50, 60, true},    {7, 100, 50, 40, true},
       {17, 140, 50, 20, false},  {19, 150, 50, 40, true},   {11, 0, 70, 100, true},
       {48, 0, 90, 100, true},    {50, 0, 110, 100, true},   {24, 0, 130, 100, true},
       {25, 0, 150, 100, true},   {26, 0, 170, 100, true},   {12, 130, 70, 60, true},
       {49, 130, 90, 60, true},   {51, 130, 110, 60, true},  {27, 130, 130, 60, true},
       {28, 130, 150, 60, true},  {29, 100, 170, 90, true},  {30, 200, 200, 110, true},
       {31, 310, 200, 90, true},  {32, 200, 30, 110, true},  {45, 200, 50, 110, true},
       {33, 200, 70, 110, true},  {34, 200, 90, 110, true},  {35, 200, 110, 110, true},
       {36, 310, 30, 140, false}, {46, 310, 50, 140, false}, {37, 310, 70, 140, false},
       {38, 310, 90, 140, false}, {39, 310, 110, 140, false}}};
  for (const auto& e : kEntries)
    Add(out, e.index, e.x, e.y, e.w, 20, e.right ? kLineRight : kLineLeft, 100);
}

// Bit 0 of the format is DrawText's centring flag: centred rows need no indent, others start 10
// pixels in.
int Margin(const ListStyle& style) { return (style.format & 1) ? 0 : 10; }

void AddListMarker(std::vector<FieldSpec>& out, const ListStyle& style, int itemWidth,
                   int rowHeight) {
  Add(out, 0, 0, 0, itemWidth, rowHeight, style.format, 40);
}

void AddListRows(std::vector<FieldSpec>& out, int slot, const ListStyle& style, int itemWidth,
                 int rowHeight) {
  static constexpr std::array<int, 4> kColumnX{0, 30, 67, 75};
  static constexpr std::array<int, 4> kColumnW{30, 37, 8, 37};
  AddListMarker(out, style, itemWidth, rowHeight);
  const int margin = Margin(style);
  for (int r = 0; r < style.rows && r + 1 < kMaxFields; ++r)
    Add(out, r + 1, margin, rowHeight * r + 1, itemWidth, rowHeight, style.format, 40);
  if (slot != kChoiceSlot && slot != kMemberListSlot) return;
  // Four more right-aligned fields per row are numbered after all the row fields. With 10 rows,
  // row 2 and k 1 give field 10 + 8 + 1 + 1 = 20. Eleven rows end at field 55; with twelve, the
  // last would be field 60, which Add drops.
  for (int r = 0; r < style.rows; ++r) {
    for (int k = 0; k < 4; ++k) {
      Add(out, style.rows + 4 * r + k + 1, 130 + kColumnX[k], rowHeight * r + 1, kColumnW[k],
          rowHeight, kWrapRight, 20);
    }
  }
}

// Each row has a left field r + 1 and a right field rows + r + 1. With an item width of 200 the
// left one is 120 wide and the right one starts 100 further on with a width of 80, so long left
// texts may reach 20 pixels into the right half. Up to 22 rows the numbers stay below the page
// counter's 45 to 47.
void AddPagedList(std::vector<FieldSpec>& out, const ListStyle& style, int itemWidth,
                  int rowHeight) {
  AddListMarker(out, style, itemWidth, rowHeight);
  const int margin = Margin(style);
  for (int r = 0; r < style.rows; ++r) {
    const int y = rowHeight * r + 1;
    Add(out, r + 1, margin, y, itemWidth / 2 + 20, rowHeight, style.format, 20);
    Add(out, style.rows + r + 1, margin + itemWidth / 2, y, itemWidth / 2 - 20, rowHeight,
        style.format, 20);
  }
  // The counter's height is fixed and does not follow the rows. With a row height of 18 the tenth
  // row runs from y 163 to 181, which just clears 182; taller rows would run into it.
  Add(out, kPageOpenField, 24, 182, 20, 20, kWrapRight, 20);
  Add(out, kPageNumberField, 40, 182, 20, 20, kWrapRight, 20);
  Add(out, kPageCountField, 60, 182, 40, 20, kWrapCentre, 20);
}

}  // namespace

// Both bars are one pixel high.
std::optional<Rect> SeparatorRect(int slot) {
  if (slot == kBattleStatusSlot) return Rect{6, 18, 589, 19};
  if (slot == kStatusSlot) return Rect{16, 198, 430, 199};
  return std::nullopt;
}

bool IsListRowSlot(int slot) {
  return slot == kBattleCommandSlot || slot == kChoiceSlot || slot == kMemberListSlot;
}

bool IsPagedSlot(int slot) {
  return slot == kMagicListSlot || slot == kItemListSlot || slot == kTownListSlot ||
         slot == kShopListSlot;
}

std::vector<FieldSpec> BuildFieldLayout(int slot, int windowWidth, int windowHeight, int itemWidth,
                                        int rowHeight, const ListStyle* style) {
  std::vector<FieldSpec> out;
  switch (slot) {
    case kMessageSlot:
      // The text area is four rows high whatever windowHeight is.
      Add(out, 1, 10, 10, windowWidth - 20, 4 * rowHeight - 8, kWrapLeft, 1024);
      break;
    case kBattleStatusSlot:
      AddBattleStatus(out);
      break;
    case kStatusSlot:
      AddStatusPanel(out);
      break;
    case kLinePanelSlot:
      for (int k = 0; k < 8; ++k) Add(out, 40 + k, 10, 10 + 20 * k, 130, 20, kLineLeft, 100);
      break;
    case kPopupSlot:
      Add(out, 1, 4, 4, windowWidth - 4, windowHeight - 4, kWrapLeft, 1024);
      break;
    default:
      // No slot passes both tests, so at most one helper runs. A list slot without a style, like
      // an unknown slot, gets no fields.
      if (style && IsListRowSlot(slot)) AddListRows(out, slot, *style, itemWidth, rowHeight);
      if (style && IsPagedSlot(slot)) AddPagedList(out, *style, itemWidth, rowHeight);
      break;
  }
  return out;
}

int ItemWidth(int windowWidth, const ListStyle* style) {
  // Cells of a list that can be selected both ways have a fixed width; otherwise one cell fills
  // the window between its side frames.
  if (style && style->mode == (kRowsSelectable | kColumnsSelectable)) return 160;
  return windowWidth - 2 * platform::kDialogFrameWidth;
}

Rect ListWindowRect(int x, int y, int width, int rows, int widest, int lineHeight, int charWidth) {
  const int height = rows * lineHeight + 2 * platform::kDialogFrameHeight;
  // widest counts characters and, when positive, replaces the given width with room for one
  // character more. The next step always adds to the width: 150 becomes 160, and 160 becomes 192.
  if (widest > 0) width = (widest + 1) * charWidth;
  width = width / 32 * 32 + 32;
  // A list that would cross the bottom of the display moves up until its lower edge is at 440.
  if (y + height > platform::kDisplayHeight) y = 440 - height;
  // A negative x asks for centring, which has to wait until the width is final.
  if (x < 0) x = (platform::kDisplayWidth - width) / 2;
  return Rect::FromSize(x, y, width, height);
}

Rect PopupRect(platform::Point anchorOrigin, int mouseY, platform::Point gameOrigin,
               std::string_view text, int lineHeight, int charWidth) {
  const int width = static_cast<int>(platform::CharCount(text)) * charWidth;
  const int height = lineHeight + 2 * platform::kDialogFrameHeight + 8;
  const int left = anchorOrigin.x + 60;
  // After a mouse choice the popup starts 10 pixels above the pointer, after a keyboard one 10
  // below the anchor's top. Both are display positions until gameOrigin is taken off.
  const int top = mouseY >= 0 ? mouseY - 10 : anchorOrigin.y + 10;
  return Rect::FromSize(left - gameOrigin.x, top - gameOrigin.y, width, height);
}

bool CellAllowed(const ListStyle& style, int col, int row, int targetCol, int targetRow,
                 bool fieldHasText) {
  // Only this mode looks at columns and at fieldHasText; the others compare rows alone.
  if (style.mode == (kRowsSelectable | kColumnsSelectable)) {
    if (targetCol == col && targetRow == row) return false;
    if (targetCol < 0 || targetRow < 0 || targetCol >= style.columns || targetRow >= style.rows)
      return false;
    return fieldHasText;
  }
  // Empty rows may hold the cursor; only choosing them is refused.
  return targetRow != row && targetRow >= 0 && targetRow < style.rows;
}

// With a single row, both functions return the row they were given, and CellAllowed then refuses
// the move.
int RowAbove(int row, int rows) { return row == 0 ? rows - 1 : row - 1; }
int RowBelow(int row, int rows) { return row == rows - 1 ? 0 : row + 1; }

std::string PageNumberText(int page) { return std::to_string(page + 1); }

std::string PageCountText(std::string_view currentCountText) {
  int count = 0;
  if (currentCountText.size() > 1) {
    // atoi needs a terminated string, which a view does not promise. From "/7 )" it reads "7 )"
    // and stops at the space, giving 7; a text of one character or none gives 0.
    std::string rest(currentCountText.substr(1));
    count = std::atoi(rest.c_str());
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "/%d )", count);
  return buffer;
}

std::vector<std::string> SplitEntries(std::string_view text) {
  std::vector<std::string> out;
  // Without this return the loop would give one empty entry for an empty text.
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view FitToBuffer(std::string_view text, int capacity) {
  if (capacity <= 0) return {};
  const size_t limit = static_cast<size_t>(capacity - 1);
  if (text.size() <= limit) return text;
  size_t end = 0;
  // The walk has to start at the front, since a trail byte can have the same value as a lead byte
  // and cannot be told apart at the cut. Three double-byte characters with capacity 6 leave a
  // limit of 5, so the result ends after 4 bytes. A lead byte at the very end of the text counts
  // as one byte.
  while (end < limit) {
    const size_t step =
        platform::IsCp932LeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return text.substr(0, end);
}

}  // namespace ui
