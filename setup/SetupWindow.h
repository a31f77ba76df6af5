// The installer page as a window: the page's controls drawn with our text
// layer, usable with the keyboard (Tab, Enter, Escape, Space) and the mouse.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Text.h"
#include "platform/Window.h"
#include "setup/PageControls.h"
#include "setup/SetupDialog.h"

namespace setup {

class SetupWindow : public platform::Window, public SetupHost {
 public:
  explicit SetupWindow(SetupEnvironment env);
  ~SetupWindow() override;

  // Creates the page and runs its set-up; false when Setup must end at once.
  bool Open();
  bool Closed() const { return closed_; }
  const SetupDialog& Page() const { return dialog_; }
  // Fills in the page from the command line, as if typed and ticked.
  void Preset(const std::string& destination, bool registerOnly);

  // SetupHost
  int ShowMessage(std::string_view cp932Text, std::string_view cp932Caption,
                  unsigned type) override;
  void ControlChanged(int id) override;
  void SetWaitCursor(bool wait) override;
  void WaitHandlingMessages(uint32_t ms) override;
  std::optional<std::string> PickFolder(const std::string& initial) override;
  void ClosePage() override;

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 protected:
  void OnPaint(platform::Canvas& canvas, const platform::Rect& invalid) override;

 private:
  platform::Window* ControlWindow(int id);
  void SyncControl(int id);
  void Command(int id);
  void DialogKey(int vk);
  void MoveFocus(bool backwards);

  // The program window (the desktop root); the page is its one child.
  class Frame : public platform::Window {
   public:
    explicit Frame(SetupWindow& page) : page_(page) {}
    intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

   protected:
    bool OnClose() override;

   private:
    SetupWindow& page_;
  };

  Frame frame_{*this};
  SetupDialog dialog_;
  std::shared_ptr<platform::Font> font_;
  std::shared_ptr<platform::Font> bigFont_;
  EditBox destBox_;
  CheckBox registerOnly_;
  PageButton browse_, back_, next_, cancel_, ok_;
  bool closed_ = false;
  bool ready_ = false;  // the child controls exist
};

}  // namespace setup
