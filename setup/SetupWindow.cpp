// The window front end of the installer page.
#include "setup/SetupWindow.h"

#include <algorithm>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "setup/SetupTexts.h"

namespace setup {

namespace {

using platform::Rect;

// Page layout on the 640x480 display.
const Rect kMessageRect{20, 40, 620, 100};
const Rect kLabelRect{60, 140, 580, 164};
const Rect kDestRect{60, 166, 468, 194};
const Rect kBrowseRect{476, 166, 580, 194};
const Rect kCheckRect{60, 214, 600, 240};
const Rect kStatusRect{20, 270, 620, 330};
const Rect kFolderRect{20, 334, 620, 400};
// This area overlaps the destination label, the destination box, the browse button and the check
// box, so its text can be read only while those are hidden. In the same way the OK button overlaps
// Back and Next.
const Rect kNoticeRect{40, 150, 600, 262};
const Rect kBackRect{238, 410, 338, 442};
const Rect kNextRect{346, 410, 446, 442};
const Rect kCancelRect{480, 410, 580, 442};
const Rect kOkRect{270, 410, 370, 442};

}  // namespace

SetupWindow::SetupWindow(SetupEnvironment env) : dialog_(std::move(env), *this) {
  // The page font; faces we do not have fall back to the Japanese gothic.
  font_ = platform::Font::Create(platform::FontSpec{-15, 400, text::kPageFont});
  bigFont_ = platform::Font::Create(platform::FontSpec{-18, 400, text::kPageFont});
}

SetupWindow::~SetupWindow() {
  // The page goes first, while it is still whole, then the program window.
  if (IsCreated()) Destroy();
  frame_.Destroy();
}

intptr_t SetupWindow::Frame::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  // Keys that reach the program window while nothing has the focus.
  if (msg == platform::WM_KEYDOWN) return platform::SendMessage(&page_, kMsgDialogKey, wparam, 0);
  return DefWindowProc(msg, wparam, lparam);
}

bool SetupWindow::Frame::OnClose() {
  // The page ends the program; the windows stay until it has finished its
  // run (the exit screenshot shows the page, not an empty desktop).
  page_.ClosePage();
  return false;
}

// The order matters: the frame and the page come first, then the child controls, then ready_, and
// only then the dialog's own search for game data. By that time a change or message from the
// dialog has real windows to act on. False means that a window could not be created or that the
// dialog found no data.
bool SetupWindow::Open() {
  const Rect all{0, 0, platform::kDisplayWidth, platform::kDisplayHeight};
  const uint32_t frameStyle = platform::WS_PICTURE | platform::WS_CAPTION | platform::WS_SYSMENU |
                              platform::WS_CLIPCHILDREN | platform::WS_VISIBLE;
  if (!frame_.Create(nullptr, all, frameStyle, text::kAppName)) return false;
  if (!Create(&frame_, all, platform::WS_CHILD | platform::WS_CLIPCHILDREN | platform::WS_VISIBLE))
    return false;
  destBox_.CreateEditBox(this, kDestRect, kDestBox, font_, 255);
  browse_.CreateButton(this, kBrowseRect, platform::Tr(text::kBrowse).c_str(), kBrowseButton);
  registerOnly_.CreateCheckBox(this, kCheckRect, platform::Tr(text::kRegisterOnly).c_str(),
                               kRegisterOnlyBox, font_);
  back_.CreateButton(this, kBackRect, platform::Tr(text::kBack).c_str(), kBackButton);
  next_.CreateButton(this, kNextRect, platform::Tr(text::kNext).c_str(), kNextButton);
  cancel_.CreateButton(this, kCancelRect, platform::Tr(text::kCancel).c_str(), kCancelButton);
  ok_.CreateButton(this, kOkRect, platform::Tr(text::kOk).c_str(), kOkButton);
  // Until this is set ControlChanged drops what the dialog reports, so the loop below copies the
  // state of every control across once. It must come before FindSourceData, or changes made there
  // would not reach the windows.
  ready_ = true;
  for (int id : {kMessageLine, kDestLabel, kDestBox, kBrowseButton, kRegisterOnlyBox, kBackButton,
                 kNextButton, kCancelButton, kStatusLine, kOkButton, kFolderLine, kNoticeLine})
    SyncControl(id);
  // The callback reads dialog_ each time it is called, so it reports the page as it is then and
  // not as it was when Open ran.
  platform::SetStateProvider([this](platform::Json& state) {
    platform::Json controls = platform::Json::MakeObject();
    for (int id : {kMessageLine, kDestLabel, kDestBox, kBrowseButton, kRegisterOnlyBox, kBackButton,
                   kNextButton, kCancelButton, kStatusLine, kOkButton, kFolderLine, kNoticeLine}) {
      const ControlState& c = dialog_.Control(id);
      platform::Json j = platform::Json::MakeObject();
      // The destination box already holds UTF-8, and running it through the CP932 conversion would
      // garble a path with Japanese characters.
      j.Set("text", id == kDestBox ? c.text : platform::Cp932ToUtf8(c.text));
      j.Set("visible", c.visible);
      j.Set("enabled", c.enabled);
      j.Set("checked", c.checked);
      controls.Set(std::to_string(id), std::move(j));
    }
    platform::Json setup = platform::Json::MakeObject();
    setup.Set("game_name", platform::Cp932ToUtf8(dialog_.GameName()));
    setup.Set("source_kind", static_cast<int>(dialog_.Kind()));
    setup.Set("disk_number", dialog_.DiskNumber());
    setup.Set("destination", dialog_.Destination());
    setup.Set("menu_entry", dialog_.MenuEntryPath());
    setup.Set("controls", std::move(controls));
    state.Set("setup", std::move(setup));
  });
  if (!dialog_.FindSourceData()) return false;
  next_.SetFocus();
  return true;
}

// An empty destination or a false registerOnly leaves the dialog's present value alone. The
// setters are the same ones Command uses for edits made by hand.
void SetupWindow::Preset(const std::string& destination, bool registerOnly) {
  if (!destination.empty()) dialog_.SetDestinationText(destination);
  if (registerOnly) dialog_.SetRegisterOnly(true);
}

// Null stands for a line of text that has no window of its own. SyncControl takes it as the sign
// to repaint part of the page instead.
platform::Window* SetupWindow::ControlWindow(int id) {
  switch (id) {
    case kDestBox:
      return &destBox_;
    case kBrowseButton:
      return &browse_;
    case kRegisterOnlyBox:
      return &registerOnly_;
    case kBackButton:
      return &back_;
    case kNextButton:
      return &next_;
    case kCancelButton:
      return &cancel_;
    case kOkButton:
      return &ok_;
    default:
      return nullptr;
  }
}

// Carries state one way, from the dialog to the screen. The opposite way, from an edit to the
// dialog, runs through Command.
void SetupWindow::SyncControl(int id) {
  const ControlState& c = dialog_.Control(id);
  platform::Window* w = ControlWindow(id);
  if (!w) {
    // Texts are painted by the page itself.
    const Rect r = id == kMessageLine  ? kMessageRect
                   : id == kDestLabel  ? kLabelRect
                   : id == kFolderLine ? kFolderRect
                   : id == kNoticeLine ? kNoticeRect
                                       : kStatusRect;
    // An id that matches none of the cases above, kStatusLine among them, repaints the status
    // area.
    Invalidate(&r);
    return;
  }
  if (!w->IsCreated()) return;
  if (id == kDestBox) destBox_.SetText(c.text);
  if (id == kRegisterOnlyBox) registerOnly_.SetChecked(c.checked);
  // Asked before the control is disabled or hidden, so the answer does not depend on what those
  // calls do to the focus.
  const bool hadFocus = w->HasFocus();
  w->Enable(c.enabled);
  w->Show(c.visible);
  // Keeps the keyboard working when the focused control goes away, for example when Next is hidden
  // during its own press.
  if (hadFocus && (!c.visible || !c.enabled)) MoveFocus(false);
}

void SetupWindow::ControlChanged(int id) {
  if (!ready_) return;
  SyncControl(id);
  // The page is not repainted while a press works, except for what changed.
  Update();
}

int SetupWindow::ShowMessage(std::string_view text, std::string_view caption, unsigned type) {
  return platform::MessageBox(this, text, caption, type);
}

// The children get the cursor too, because the pointer may be resting on one of them and not on
// the page.
void SetupWindow::SetWaitCursor(bool wait) {
  SetCursor(wait ? platform::Cursor::Wait : platform::Cursor::Arrow);
  for (platform::Window* child : Children())
    child->SetCursor(wait ? platform::Cursor::Wait : platform::Cursor::Arrow);
}

// Messages dispatched here can run Command while the caller of this wait is still on the stack.
// The wait ends early once ClosePage has set closed_.
void SetupWindow::WaitHandlingMessages(uint32_t ms) {
  const uint32_t end = platform::Ticks() + ms;
  platform::Message message;
  // The signed difference keeps the test right when the tick counter wraps. With ticks at
  // 0xFFFFFFF0 and ms 32, end is 0x10; the difference is 32, so the wait goes on, while a plain
  // end > now would stop at once. This holds for waits below 2^31 ms.
  while (!closed_ && static_cast<int32_t>(end - platform::Ticks()) > 0) {
    if (platform::PeekMessage(message, nullptr, 0, 0, true)) {
      if (message.id == platform::WM_QUIT) {
        // The quit message has been taken off the queue here, so it is posted again with its exit
        // code for the outer message loop to see.
        platform::PostQuitMessage(platform::QuitExitCode());
        return;
      }
      platform::DispatchMessage(message);
    } else {
      platform::IdleUntil(end);
    }
  }
}

std::optional<std::string> SetupWindow::PickFolder(const std::string& initial) {
  platform::FileDialogRequest request;
  request.folder = true;
  request.initialFolder = initial;
  request.title = platform::Tr(text::kChooseFolder);
  return platform::FileDialog(this, request);
}

void SetupWindow::ClosePage() {
  // Closing the frame and the dialog's own request both end here, and only the first call posts
  // the quit message. The windows are not destroyed at this point.
  if (closed_) return;
  closed_ = true;
  platform::PostQuitMessage(0);
}

void SetupWindow::Command(int id) {
  switch (id) {
    case kNextButton:
      // Enter reaches this case through DialogKey without the button being involved, so a hidden
      // or disabled Next has to be turned away here.
      if (dialog_.Control(kNextButton).enabled && dialog_.Control(kNextButton).visible) {
        dialog_.OnNext();
        // OK takes precedence once the page is finished. If neither button can be used, the focus
        // stays where SyncControl left it.
        if (ok_.IsVisible())
          ok_.SetFocus();
        else if (next_.IsVisible() && next_.IsEnabled())
          next_.SetFocus();
      }
      break;
    case kBackButton:
      dialog_.OnBack();
      break;
    case kBrowseButton:
      dialog_.OnBrowse();
      break;
    case kOkButton:
      dialog_.OnOk();
      break;
    case kCancelButton:
      dialog_.OnCancel();
      break;
    case kDestBox:
      dialog_.SetDestinationText(destBox_.Text());
      break;
    case kRegisterOnlyBox:
      dialog_.SetRegisterOnly(registerOnly_.Checked());
      break;
    default:
      break;
  }
}

// The list is the Tab order; going backwards reverses it and then searches in the same way. From
// Next, Shift+Tab thus tries Back first.
void SetupWindow::MoveFocus(bool backwards) {
  std::vector<platform::Window*> order = {&destBox_, &browse_, &registerOnly_, &back_, &next_,
                                          &cancel_,  &ok_};
  if (backwards) std::reverse(order.begin(), order.end());
  // With no control focused the search starts from the last entry, so step 1 wraps round to the
  // first: (6 + 1) % 7 = 0.
  size_t at = order.size() - 1;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i]->HasFocus()) at = i;
  // The last step comes back to the starting control, which therefore keeps the focus when it is
  // the only usable one.
  for (size_t step = 1; step <= order.size(); ++step) {
    platform::Window* w = order[(at + step) % order.size()];
    if (w->IsCreated() && w->IsVisible() && w->IsEnabled()) {
      w->SetFocus();
      return;
    }
  }
  // With no usable control the page takes the focus itself, and key presses then arrive as
  // WM_KEYDOWN in its WindowProc.
  SetFocus();
}

void SetupWindow::DialogKey(int vk) {
  switch (vk) {
    case platform::VK_TAB:
      MoveFocus(platform::IsKeyDown(platform::VK_SHIFT));
      break;
    case platform::VK_RETURN:
      // The default button: "Next>", or "OK" once the page is done; a
      // focused button other than those is pressed itself.
      if (platform::Window* f = platform::FocusWindow();
          f == &back_ || f == &browse_ || f == &cancel_) {
        // The cast holds because f was just compared with three PageButton members.
        Command(static_cast<PageButton*>(f)->CommandId());
      } else if (ok_.IsVisible()) {
        Command(kOkButton);
      } else {
        Command(kNextButton);
      }
      break;
    case platform::VK_ESCAPE:
      // Escape means Cancel as long as that button is shown, and OK on a page where only OK is
      // left. With neither visible it does nothing.
      if (cancel_.IsVisible())
        Command(kCancelButton);
      else if (ok_.IsVisible())
        Command(kOkButton);
      break;
    default:
      break;
  }
}

intptr_t SetupWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case platform::WM_COMMAND:
      // The control id is in the low 16 bits; the mask drops whatever the upper bits carry. A
      // wparam of 0x10067 gives 0x67, which is 103, kNextButton.
      Command(static_cast<int>(wparam & 0xFFFF));
      return 0;
    case kMsgDialogKey:
      DialogKey(static_cast<int>(wparam));
      return 0;
    case platform::WM_KEYDOWN:
      DialogKey(static_cast<int>(wparam));
      return 0;
    default:
      return DefWindowProc(msg, wparam, lparam);
  }
}

void SetupWindow::OnPaint(platform::Canvas& canvas, const Rect&) {
  // Repaints the whole background whatever part was invalid, which wipes the previous text before
  // the new is drawn. WS_CLIPCHILDREN, set in Open, keeps the fill off the child controls.
  canvas.FillRgb(ClientRect(), platform::GetSysColor(platform::SysColor::ButtonFace));
  const platform::Rgb ink = platform::GetSysColor(platform::SysColor::ButtonText);
  const platform::Rgb grey = platform::GetSysColor(platform::SysColor::GrayText);
  auto text = [&](int id, const Rect& where, uint32_t format, const platform::Font& font) {
    const ControlState& c = dialog_.Control(id);
    if (!c.visible || c.text.empty()) return;
    Rect r = where;
    // DT_NOPREFIX makes an ampersand in a name or path appear as typed instead of underlining the
    // next character.
    platform::DrawText(canvas, font, c.text, r, format | platform::DT_NOPREFIX,
                       c.enabled ? ink : grey);
  };
  text(kMessageLine, kMessageRect,
       platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE, *bigFont_);
  text(kDestLabel, kLabelRect, platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE,
       *font_);
  // This line and the two below it may wrap, so they start at the top of their areas; vertical
  // centring is used only for the single-line texts.
  text(kStatusLine, kStatusRect, platform::DT_CENTER | platform::DT_WORDBREAK, *bigFont_);
  text(kFolderLine, kFolderRect, platform::DT_CENTER | platform::DT_WORDBREAK, *font_);
  text(kNoticeLine, kNoticeRect, platform::DT_CENTER | platform::DT_WORDBREAK, *font_);
}

}  // namespace setup
