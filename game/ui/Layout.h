// The arithmetic of the game's framed windows, kept apart from the windows
// themselves: which fields each window kind has and where, how a list window
// is sized and placed, how the cursor may move, and the page counter texts.
// Everything here is a pure function of its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace ui {

// Number of window slots; the slot number is the window's kind.
constexpr int kSlotCount = 13;
// Fields 0 … 59 (field 0 is the list marker, 1 … 59 carry text).
constexpr int kMaxFields = 60;

// Window kinds by slot.
constexpr int kMessageSlot = 0;
constexpr int kBattleStatusSlot = 1;
constexpr int kBattleCommandSlot = 2;
constexpr int kMagicListSlot = 4;
constexpr int kItemListSlot = 5;
constexpr int kChoiceSlot = 6;
constexpr int kTownListSlot = 7;
constexpr int kShopListSlot = 8;
constexpr int kStatusSlot = 9;
constexpr int kLinePanelSlot = 10;
constexpr int kMemberListSlot = 11;
constexpr int kPopupSlot = 12;

// Text-drawing formats the windows use (GDI DrawText flags).
constexpr uint32_t kWrapLeft = 0x10;
constexpr uint32_t kWrapCentre = 0x11;
constexpr uint32_t kWrapRight = 0x12;
constexpr uint32_t kLineLeft = 0x34;
constexpr uint32_t kLineRight = 0x36;

// Selection-mode bits of a list.
constexpr int kRowsSelectable = 1;
constexpr int kColumnsSelectable = 2;

// Page-counter fields of a paged list: "(", the page number, "/count )".
constexpr int kPageOpenField = 45;
constexpr int kPageNumberField = 46;
constexpr int kPageCountField = 47;
// Pages 0 … 9 of ten rows each.
constexpr int kLastPage = 9;
constexpr int kRowsPerPage = 10;
// Clicks at or below this y are on the page-button row, never on an entry.
constexpr int kPageButtonRowY = 180;

// Page-button commands and their places in the window.
constexpr int kPageBackCommand = 1;
constexpr int kPageForwardCommand = 2;
constexpr platform::Rect kPageBackButtonRect{145, 182, 185, 202};
constexpr platform::Rect kPageForwardButtonRect{190, 182, 230, 202};

struct ListStyle {
  int rows = 0;
  int columns = 1;
  int mode = kRowsSelectable;
  uint32_t format = kWrapLeft;
  std::string entryText;  // entries separated by "\n"
};

// Where one field lies and how it draws; capacity is the size of its text
// buffer in bytes (the stored text stays below it).
struct FieldSpec {
  int index = 0;
  platform::Rect rect;
  uint32_t format = 0;
  int capacity = 0;
};

// A filled rectangle that separates the head of a panel from its body.
std::optional<platform::Rect> SeparatorRect(int slot);

bool IsListRowSlot(int slot);  // 2, 6, 11
bool IsPagedSlot(int slot);    // 4, 5, 7, 8

// The fields a window of this kind creates, in creation order. windowWidth and
// windowHeight are the outer size; itemWidth and rowHeight as the window has
// them; style is the window's list style, if any.
std::vector<FieldSpec> BuildFieldLayout(int slot, int windowWidth, int windowHeight, int itemWidth,
                                        int rowHeight, const ListStyle* style);

// Width of one list cell.
int ItemWidth(int windowWidth, const ListStyle* style);

// Outer rectangle of a list window in GameWindow client coordinates.
platform::Rect ListWindowRect(int x, int y, int width, int rows, int widest, int lineHeight,
                              int charWidth);

// Outer rectangle of a popup beside an anchor. anchorOrigin is the anchor's
// outer top-left in display coordinates; mouseY the display y of the last
// mouse selection or −1 after a keyboard one; gameOrigin GameWindow's client
// origin in display coordinates. The result is in GameWindow client coordinates.
platform::Rect PopupRect(platform::Point anchorOrigin, int mouseY, platform::Point gameOrigin,
                         std::string_view text, int lineHeight, int charWidth);

// May the cursor move from (col, row) to (targetCol, targetRow)? fieldHasText
// tells, for selection mode 3 only, whether the target cell's field holds text.
bool CellAllowed(const ListStyle& style, int col, int row, int targetCol, int targetRow,
                 bool fieldHasText);

// The row Up and Down aim at, wrapping at both ends.
int RowAbove(int row, int rows);
int RowBelow(int row, int rows);

// "%d" of page + 1, and "/%d )" with the page count read back from the current
// count text (the number after its first character).
std::string PageNumberText(int page);
std::string PageCountText(std::string_view currentCountText);

// Splits entry text at "\n" (an empty text gives no entries; a trailing "\n"
// gives a last, empty entry).
std::vector<std::string> SplitEntries(std::string_view text);

// The longest prefix of text that fits a buffer of capacity bytes with its
// terminator, never ending between the two bytes of a double-byte character.
std::string_view FitToBuffer(std::string_view text, int capacity);

}  // namespace ui
