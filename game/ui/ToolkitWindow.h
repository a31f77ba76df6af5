// One of the game's framed windows: a child of the game window holding text
// fields at the places its slot prescribes, drawn over a flat background or a
// darkened snapshot of the screen behind it. List windows add a row cursor,
// keyboard and mouse selection and, for the paged kinds, "<<" and ">>".
// A window reports to the game window only by posted messages.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/ui/Layout.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace ui {

class Toolkit;

// Messages between the windows and the game window.
constexpr uint32_t WM_TOOLKIT_SELECT = platform::WM_USER + 1;         // (slot, value)
constexpr uint32_t WM_TOOLKIT_CANCEL = platform::WM_USER + 2;         // (slot)
constexpr uint32_t WM_TOOLKIT_ACTIVATE = platform::WM_USER + 3;       // to a window
constexpr uint32_t WM_TOOLKIT_DEACTIVATE = platform::WM_USER + 14;    // to a window
constexpr uint32_t WM_TOOLKIT_PAGE_BACK = platform::WM_USER + 15;     // (slot, new page)
constexpr uint32_t WM_TOOLKIT_PAGE_FORWARD = platform::WM_USER + 16;  // (slot, new page)
constexpr uint32_t WM_TOOLKIT_LAST_PAGE = platform::WM_USER + 17;     // to a window
// Keyboard selections carry the entry index plus this; mouse ones the plain index.
constexpr int kKeyboardSelection = 1000;

struct TextField {
  platform::Rect rect;
  uint32_t format = 0;
  int capacity = 0;  // buffer size in bytes, terminator included
  std::string text;
  platform::Rgb color;
  bool disabled = false;
};

class ToolkitWindow : public platform::Window {
 public:
  ToolkitWindow(Toolkit& toolkit, int slot);
  ~ToolkitWindow() override;

  // Creates the window (rect in game-window client coordinates, frame included)
  // with the fields of its slot; style and entryCount make it a list.
  bool Open(const platform::Rect& rect, const ListStyle* style, int entryCount);

  int Slot() const { return slot_; }
  bool IsList() const { return style_.has_value() && entryCount_ >= 0; }
  const std::optional<ListStyle>& Style() const { return style_; }
  int EntryCount() const { return entryCount_; }
  void SetEntryCount(int count) { entryCount_ = count; }

  // The keyboard, as the game window hands it over.
  void HandleKey(int vk);

  bool HasField(int field) const;
  // Stores the text (cut to the field's buffer) and repaints; nothing is
  // stored in a field the window does not have.
  void SetFieldText(int field, std::string_view text);
  std::string_view FieldText(int field) const;
  void SetFieldDisabled(int field, bool on);
  bool FieldDisabled(int field) const;
  void SetFieldFormat(int field, uint32_t format);
  void SetFieldColor(int field, platform::Rgb color);
  const TextField* Field(int field) const;

  bool Translucent() const { return translucent_; }
  void SetTranslucent(bool on);
  platform::Rgb TextColor() const { return textColor_; }

  int ItemWidth() const { return itemWidth_; }
  int RowHeight() const { return rowHeight_; }
  int CursorColumn() const { return cursorCol_; }
  int CursorRow() const { return cursorRow_; }
  int Page() const { return page_; }
  int ChosenIndex() const { return chosenIndex_; }  // the entry last sent, −1 before
  bool Locked() const { return locked_; }
  bool Inactive() const { return inactive_; }
  bool LastPageReached() const { return lastPage_; }
  bool Painted() const { return !firstPaint_; }
  platform::Button* PageBackButton() { return pageBack_.get(); }
  platform::Button* PageForwardButton() { return pageForward_.get(); }

  // Handlers are on the stack while this is above zero; the toolkit frees a
  // closed window only once it is zero again.
  int HandlerDepth() const { return handlerDepth_; }

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 protected:
  void OnPaint(platform::Canvas& canvas, const platform::Rect& invalid) override;

 private:
  platform::Rect CellRect(int col, int row) const;
  bool CursorValid() const;
  bool TryMoveCursor(int col, int row);
  int CurrentEntry() const;
  bool EntrySelectable(int index) const;
  void PageBack();
  void PageForward();
  void WritePageTexts();
  void Activate();
  void Deactivate();
  void OnMouseMove(int x, int y);
  void OnLeftButton(int y);
  void TakeBackdrop();
  void DrawField(platform::Canvas& canvas, const TextField& field, platform::Rgb color) const;
  void DrawCursor(platform::Canvas& canvas) const;
  void Post(uint32_t msg, uintptr_t wparam, intptr_t lparam = 0) const;

  Toolkit& toolkit_;
  int slot_;
  platform::Rgb textColor_{};
  bool translucent_ = false;
  std::optional<ListStyle> style_;
  int entryCount_ = -1;
  std::array<std::optional<TextField>, kMaxFields> fields_;
  int itemWidth_ = 0;
  int rowHeight_ = 0;
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  int page_ = 0;
  int chosenIndex_ = -1;
  bool locked_ = false;
  bool inactive_ = false;
  bool lastPage_ = false;
  bool firstPaint_ = true;
  std::unique_ptr<platform::Button> pageBack_;
  std::unique_ptr<platform::Button> pageForward_;
  std::optional<platform::Surface> backdrop_;
  std::shared_ptr<platform::Font> font_;
  int handlerDepth_ = 0;
};

}  // namespace ui
