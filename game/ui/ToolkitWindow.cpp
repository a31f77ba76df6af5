/*
 * Runs a game window from opening to destruction. Open lays out the slot's text fields and takes
 * the darkened snapshot if needed, and OnPaint draws both. Keys come in through HandleKey and
 * window messages through WindowProc; both lead to the same cursor and paging helpers and end in
 * messages posted to the game window. The page and cursor position together give the entry index
 * that is sent. Sending a list entry sets locked_, which stops cursor moves and paging until
 * Activate clears it, while inactive_ makes the window ignore keys, left clicks and paging.
 */
#include "game/ui/ToolkitWindow.h"

#include "game/graphics/Backdrop.h"
#include "game/ui/Toolkit.h"
#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace ui {

namespace {

using platform::Rect;
using platform::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCursorGrey{128, 128, 128};
constexpr Rgb kCursorBlue{0, 0, 255};

// Handler nesting, so that a window closed from inside one of its own
// handlers is freed only after that handler has returned.
struct DepthGuard {
  // The guard holds a reference into the window itself, so the window must outlive every guard;
  // the destructor restores the count on each way out of a handler.
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  int& depth_;
};

}  // namespace

// Only stores its arguments: the window exists after Open succeeds, and the toolkit must outlive
// it.
ToolkitWindow::ToolkitWindow(Toolkit& toolkit, int slot) : toolkit_(toolkit), slot_(slot) {}

ToolkitWindow::~ToolkitWindow() {
  // Open may never have run or may have failed, so there is not always a window to destroy.
  if (IsCreated()) Destroy();
}

bool ToolkitWindow::Open(const Rect& rect, const ListStyle* style, int entryCount) {
  // The style is copied, so the caller may pass a local one, as TownList::Open does.
  if (style) style_ = *style;
  entryCount_ = entryCount;
  translucent_ = toolkit_.TranslucentWindows;
  textColor_ = toolkit_.WindowTextColor;
  const uint32_t windowStyle =
      platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_DLGFRAME;
  if (!Create(&toolkit_.GameWindow(), rect, windowStyle)) return false;
  SetCursor(entryCount_ < 0 ? platform::Cursor::Cursor7 : platform::Cursor::Cursor8);
  // Right clicks cancel the window named by TopSlot, so a newly opened window takes it over.
  toolkit_.TopSlot = slot_;
  BringToTop();
  if (translucent_) {
    // White replaces the toolkit's colour before the fields are given textColor_ further down. The
    // snapshot needs the created window's rectangle, so this cannot come before Create.
    textColor_ = kWhite;
    TakeBackdrop();
  }
  font_ = toolkit_.Font();
  rowHeight_ = toolkit_.LineHeight();
  const ListStyle* ownStyle = style_ ? &*style_ : nullptr;
  itemWidth_ = ui::ItemWidth(rect.Width(), ownStyle);

  for (const FieldSpec& spec :
       BuildFieldLayout(slot_, rect.Width(), rect.Height(), itemWidth_, rowHeight_, ownStyle)) {
    TextField field;
    field.rect = spec.rect;
    field.format = spec.format;
    field.capacity = spec.capacity;
    // Indices the layout does not mention stay empty, and that is what HasField tests.
    fields_[spec.index] = std::move(field);
  }
  if (IsPagedSlot(slot_) && style_) {
    pageBack_ = std::make_unique<platform::Button>();
    pageForward_ = std::make_unique<platform::Button>();
    pageBack_->CreateButton(this, kPageBackButtonRect, "<<", kPageBackCommand);
    pageForward_->CreateButton(this, kPageForwardButtonRect, ">>", kPageForwardCommand);
    // A list opens on page 0, so there is nothing to go back to yet.
    pageBack_->Enable(false);
  }
  if (style_) {
    // Entry texts start at field 1, and texts beyond the last possible field are dropped.
    int field = 1;
    for (const std::string& entry : SplitEntries(style_->entryText)) {
      if (field >= kMaxFields) break;
      SetFieldText(field++, entry);
    }
  }
  for (auto& field : fields_)
    if (field) field->color = textColor_;
  Invalidate();
  return true;
}

void ToolkitWindow::TakeBackdrop() {
  const platform::Display& display = platform::GetDisplay();
  const Rect rect = WindowRect();
  // A child's rectangle is relative to its parent's client area, while the snapshot is taken in
  // display coordinates.
  const platform::Point origin = Parent() ? Parent()->ClientToDisplay({rect.left, rect.top})
                                          : platform::Point{rect.left, rect.top};
  // What the user sees there, the windows below this one included: a
  // choice list shows the message window under it through its backdrop.
  const Rect area = graphics::BackdropArea(origin.x, origin.y, rect.Width(), rect.Height());
  backdrop_ =
      graphics::DarkenedBackdrop(display.Snapshot(area, this), display.HardwarePalette(), slot_);
}

// ---- fields ------------------------------------------------------------------

bool ToolkitWindow::HasField(int field) const {
  // The range is tested before the array is touched, so callers may pass any computed index.
  return field >= 0 && field < kMaxFields && fields_[field].has_value();
}

const TextField* ToolkitWindow::Field(int field) const {
  return HasField(field) ? &*fields_[field] : nullptr;
}

void ToolkitWindow::SetFieldText(int field, std::string_view text) {
  if (HasField(field)) {
    TextField& f = *fields_[field];
    // The new string is complete before it replaces the old one, so text may be a view of this
    // same field.
    f.text = std::string(FitToBuffer(text, f.capacity));
  }
  Invalidate();
}

// The view points into the field's own string and goes stale when that text is set again. A
// missing field reads as empty, which TryMoveCursor treats like a blank cell.
std::string_view ToolkitWindow::FieldText(int field) const {
  return HasField(field) ? std::string_view(fields_[field]->text) : std::string_view();
}

void ToolkitWindow::SetFieldDisabled(int field, bool on) {
  if (!HasField(field)) return;
  fields_[field]->disabled = on;
  Invalidate();
}

bool ToolkitWindow::FieldDisabled(int field) const {
  return HasField(field) && fields_[field]->disabled;
}

void ToolkitWindow::SetFieldFormat(int field, uint32_t format) {
  if (!HasField(field)) return;
  fields_[field]->format = format;
  Invalidate();
}

void ToolkitWindow::SetFieldColor(int field, Rgb color) {
  if (!HasField(field)) return;
  fields_[field]->color = color;
  Invalidate();
}

void ToolkitWindow::SetTranslucent(bool on) {
  translucent_ = on;
  if (on && !backdrop_ && IsCreated()) {
    // A window made opaque has no snapshot yet: take it now, and give its text
    // the colour a translucent window's text has.
    TakeBackdrop();
    // Only fields still in the default colour turn white; a colour set through SetFieldColor
    // stays. The loop compares with the old textColor_, so it must run before that changes.
    for (auto& field : fields_)
      if (field && field->color == textColor_) field->color = kWhite;
    textColor_ = kWhite;
  }
  Invalidate();
}

// ---- painting ------------------------------------------------------------------

void ToolkitWindow::DrawField(platform::Canvas& canvas, const TextField& field, Rgb color) const {
  if (field.text.empty() || !font_) return;
  Rect rect = field.rect;
  platform::DrawText(canvas, *font_, field.text, rect, field.format, color);
}

void ToolkitWindow::OnPaint(platform::Canvas& canvas, const Rect& /*invalid*/) {
  // From here on OnMouseMove accepts pointer moves.
  firstPaint_ = false;
  const Rect client = ClientRect();
  if (translucent_ && backdrop_) {
    canvas.Fill(client, platform::IndexPixel(0));
    canvas.CopyIndexed(0, 0, *backdrop_, backdrop_->Bounds());
  } else {
    canvas.FillRgb(client, platform::GetSysColor(platform::SysColor::Menu));
  }
  if (auto separator = SeparatorRect(slot_))
    canvas.FillRgb(*separator, translucent_ ? kWhite : kBlack);
  const Rgb grey = platform::GetSysColor(platform::SysColor::GrayText);
  for (const auto& field : fields_)
    if (field) DrawField(canvas, *field, field->disabled ? grey : field->color);
  // The cursor comes last because it inverts or paints over what the fields have drawn.
  if (IsList() && CursorValid()) DrawCursor(canvas);
}

Rect ToolkitWindow::CellRect(int col, int row) const {
  // With items 100 wide and rows 20 high, column 1 of row 2 starts at (100, 40).
  return Rect::FromSize(col * itemWidth_, row * rowHeight_, itemWidth_, rowHeight_);
}

bool ToolkitWindow::CursorValid() const {
  return style_ && cursorRow_ >= 0 && cursorRow_ < style_->rows && cursorCol_ >= 0 &&
         cursorCol_ < style_->columns;
}

void ToolkitWindow::DrawCursor(platform::Canvas& canvas) const {
  const Rect cell = CellRect(cursorCol_, cursorRow_);
  if (!translucent_) {
    canvas.Invert(cell);
    return;
  }
  // Inverting would also invert the backdrop, so a translucent window gets a black bar, which
  // wipes the row's text; the fields on it are then drawn again.
  canvas.FillRgb(cell, kBlack);
  auto drawHighlighted = [&](int index) {
    if (!HasField(index)) return;
    const TextField& field = *fields_[index];
    // A field in the default colour turns grey under the cursor, one with a colour of its own
    // turns blue.
    DrawField(canvas, field, field.color == textColor_ ? kCursorGrey : kCursorBlue);
  };
  const int rows = style_->rows;
  // Field numbers follow the layout: the rows come first, then the extra columns. With 10 rows and
  // the cursor on row 2 this is field 3, and field 13 in the two-column lists. With 4 rows and the
  // cursor on row 1, the four-part lists add fields 9 to 12.
  drawHighlighted(cursorRow_ + 1);
  if (slot_ == kMagicListSlot || slot_ == kItemListSlot || slot_ == kShopListSlot)
    drawHighlighted(rows + cursorRow_ + 1);
  if (slot_ == kChoiceSlot || slot_ == kMemberListSlot)
    for (int k = 0; k < 4; ++k) drawHighlighted(rows + 4 * cursorRow_ + k + 1);
}

bool ToolkitWindow::TryMoveCursor(int col, int row) {
  if (!style_) return false;
  // Fields run row by row from 1: with 2 columns, row 1 and column 1 give field 4. Whether that
  // field has text goes into CellAllowed's decision.
  const int field = row * style_->columns + col + 1;
  if (!CellAllowed(*style_, cursorCol_, cursorRow_, col, row, !FieldText(field).empty()))
    return false;
  Rect old = CellRect(cursorCol_, cursorRow_);
  // Both cells need repainting, and the old one can only be worked out before the cursor members
  // change.
  Invalidate(&old);
  cursorCol_ = col;
  cursorRow_ = row;
  Rect now = CellRect(cursorCol_, cursorRow_);
  Invalidate(&now);
  return true;
}

// ---- choosing ------------------------------------------------------------------

int ToolkitWindow::CurrentEntry() const {
  const int columns = style_ ? style_->columns : 1;
  // With ten rows to a page and one column, row 3 of page 2 is entry 23.
  return page_ * kRowsPerPage + cursorRow_ * columns + cursorCol_;
}

bool ToolkitWindow::EntrySelectable(int index) const {
  // The count keeps the blank rows after the last entry from being chosen.
  if (index < 0 || index >= entryCount_) return false;
  // The entry's own field on this page; for lists of up to ten rows this is
  // field (index mod 10) + 1, and longer lists check the row they are on.
  const int field = index - page_ * kRowsPerPage + 1;
  return HasField(field) && !fields_[field]->disabled;
}

void ToolkitWindow::Post(uint32_t msg, uintptr_t wparam, intptr_t lparam) const {
  platform::PostMessage(&toolkit_.GameWindow(), msg, wparam, lparam);
}

void ToolkitWindow::HandleKey(int vk) {
  // An inactive window ignores even Escape, whereas a locked one can still be cancelled.
  if (inactive_) return;
  const bool list = IsList();
  switch (vk) {
    case platform::VK_ESCAPE:
      Post(WM_TOOLKIT_CANCEL, slot_);
      break;
    case platform::VK_RETURN:
    case platform::VK_SPACE:
      if (!list) {
        Post(WM_TOOLKIT_SELECT, slot_, 0);
      } else {
        const int index = CurrentEntry();
        if (EntrySelectable(index)) {
          locked_ = true;
          chosenIndex_ = index;
          // Entry 5 goes out as 1005 from the keyboard and as 5 from the mouse.
          Post(WM_TOOLKIT_SELECT, slot_, index + kKeyboardSelection);
        }
      }
      break;
    case platform::VK_UP:
    case platform::VK_NUMPAD8:
      // IsList guarantees a style here. TryMoveCursor may still refuse the row, and then the
      // cursor stays.
      if (list && !locked_) TryMoveCursor(cursorCol_, RowAbove(cursorRow_, style_->rows));
      break;
    case platform::VK_DOWN:
    case platform::VK_NUMPAD2:
      if (list && !locked_) TryMoveCursor(cursorCol_, RowBelow(cursorRow_, style_->rows));
      break;
    case platform::VK_LEFT:
    case platform::VK_NUMPAD4:
      if (IsPagedSlot(slot_) && !locked_) PageBack();
      break;
    case platform::VK_RIGHT:
    case platform::VK_NUMPAD6:
      if (IsPagedSlot(slot_) && !locked_) PageForward();
      break;
    default:
      break;
  }
}

void ToolkitWindow::OnMouseMove(int x, int y) {
  if (inactive_ || !IsList() || firstPaint_ || locked_) return;
  // A direction the mode does not make selectable stays at 0 wherever the pointer is. With rows 20
  // high, y = 47 gives row 2; the size tests prevent a division by zero.
  const int col = (style_->mode & kColumnsSelectable) && itemWidth_ > 0 ? x / itemWidth_ : 0;
  const int row = (style_->mode & kRowsSelectable) && rowHeight_ > 0 ? y / rowHeight_ : 0;
  TryMoveCursor(col, row);
}

void ToolkitWindow::OnLeftButton(int y) {
  if (inactive_) return;
  if (!IsList()) {
    Post(WM_TOOLKIT_SELECT, slot_, 0);
    return;
  }
  // The entry under the cursor is chosen, not the one at the click: earlier mouse moves have
  // placed the cursor. The y test only keeps clicks in the page button row from choosing an entry.
  const int index = CurrentEntry();
  if (EntrySelectable(index) && CursorValid() && y < kPageButtonRowY) {
    locked_ = true;
    chosenIndex_ = index;
    Post(WM_TOOLKIT_SELECT, slot_, index);
  }
}

// ---- paging --------------------------------------------------------------------

void ToolkitWindow::PageBack() {
  if (page_ <= 0) return;
  if (pageForward_) pageForward_->Enable(true);
  --page_;
  // The message carries the new page number so that its receiver can fill the rows; only the page
  // texts are written here.
  Post(WM_TOOLKIT_PAGE_BACK, slot_, page_);
  if (page_ == 0 && pageBack_) pageBack_->Enable(false);
  // The page just left lies after this one, so this cannot be the last.
  lastPage_ = false;
  WritePageTexts();
}

void ToolkitWindow::PageForward() {
  // Two limits apply: the fixed last page, and the earlier end reported by WM_TOOLKIT_LAST_PAGE.
  if (page_ >= kLastPage || lastPage_) return;
  if (pageBack_) pageBack_->Enable(true);
  ++page_;
  Post(WM_TOOLKIT_PAGE_FORWARD, slot_, page_);
  if (page_ == kLastPage && pageForward_) pageForward_->Enable(false);
  WritePageTexts();
}

void ToolkitWindow::WritePageTexts() {
  SetFieldText(kPageNumberField, PageNumberText(page_));
  // The new text is made from what the field already holds, as the window keeps no page count.
  SetFieldText(kPageCountField, PageCountText(FieldText(kPageCountField)));
}

// ---- activation and messages ------------------------------------------------------

void ToolkitWindow::Activate() {
  Enable(true);
  inactive_ = false;
  // Releases the lock left by an earlier choice, so the list can be used again.
  locked_ = false;
  toolkit_.TopSlot = slot_;
}

void ToolkitWindow::Deactivate() {
  // Keys reach HandleKey from the game window by a direct call, so disabling the window alone
  // would not stop them.
  inactive_ = true;
  Enable(false);
}

intptr_t ToolkitWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  DepthGuard guard(handlerDepth_);
  switch (msg) {
    case platform::WM_MOUSEMOVE:
      OnMouseMove(platform::LParamX(lparam), platform::LParamY(lparam));
      return 0;
    case platform::WM_LBUTTONDOWN:
      OnLeftButton(platform::LParamY(lparam));
      return 0;
    case platform::WM_RBUTTONDOWN:
      // Cancels the top window, which need not be the one clicked, even while this one is
      // inactive.
      Post(WM_TOOLKIT_CANCEL, static_cast<uintptr_t>(toolkit_.TopSlot));
      return 0;
    case WM_TOOLKIT_ACTIVATE:
      Activate();
      return 0;
    case WM_TOOLKIT_DEACTIVATE:
      Deactivate();
      return 0;
    case WM_TOOLKIT_LAST_PAGE:
      if (pageForward_) pageForward_->Enable(false);
      // Stays set until PageBack, so the right arrow key is refused along with the disabled
      // button.
      lastPage_ = true;
      return 0;
    case platform::WM_COMMAND: {
      const int command = static_cast<int>(wparam & 0xFFFF);
      if (command != kPageBackCommand && command != kPageForwardCommand) break;
      // The game window hands out the keys, so it gets the focus back from the button even when
      // the click is then ignored.
      toolkit_.GameWindow().SetFocus();
      if (inactive_ || locked_ || !IsPagedSlot(slot_)) return 0;
      if (command == kPageBackCommand)
        PageBack();
      else
        PageForward();
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(msg, wparam, lparam);
}

}  // namespace ui
