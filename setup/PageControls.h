// The controls of the installer page that the platform's window set has no
// class for: a one-line edit box, a check box, and a push button that hands
// the dialog keys (Tab, Enter, Escape) on to the page.
#pragma once

#include <memory>
#include <string>

#include "platform/Text.h"
#include "platform/Window.h"

namespace setup {

// Asks the parent to move the focus or press its default or cancel button.
void ForwardDialogKey(platform::Window& from, int vk);

class PageButton : public platform::Button {
 public:
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;
};

// Sent to the parent (WM_COMMAND, id in the low word) when the text changes
// or the box is ticked or cleared.
class EditBox : public platform::Window {
 public:
  bool CreateEditBox(platform::Window* parent, const platform::Rect& rect, int commandId,
                     std::shared_ptr<platform::Font> font, size_t maxChars);
  const std::string& Text() const { return text_; }  // UTF-8
  void SetText(const std::string& utf8);
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 protected:
  void OnPaint(platform::Canvas& canvas, const platform::Rect& invalid) override;

 private:
  void Insert(const std::string& utf8);
  void Changed();
  int commandId_ = 0;
  std::shared_ptr<platform::Font> font_;
  size_t maxChars_ = 255;
  std::string text_;
  size_t caret_ = 0;         // byte offset, always at a character boundary
  bool typedByKey_ = false;  // letters come from key codes until text input arrives
  bool sawCharMessages_ = false;
  char lastKeyChar_ = 0;
};

class CheckBox : public platform::Window {
 public:
  bool CreateCheckBox(platform::Window* parent, const platform::Rect& rect,
                      std::string_view cp932Caption, int commandId,
                      std::shared_ptr<platform::Font> font);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 protected:
  void OnPaint(platform::Canvas& canvas, const platform::Rect& invalid) override;

 private:
  void Toggle();
  int commandId_ = 0;
  std::shared_ptr<platform::Font> font_;
  bool checked_ = false;
};

// Page messages a control sends to its parent for dialog keys.
constexpr uint32_t kMsgDialogKey = platform::WM_USER + 40;

}  // namespace setup
