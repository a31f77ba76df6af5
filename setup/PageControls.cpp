// Edit box, check box and page button of the installer page.
#include "setup/PageControls.h"

#include "platform/Cp932.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Utf8.h"

namespace setup {

namespace {

using platform::Rect;
using platform::Rgb;

// Bytes of the UTF-8 character that ends at pos (pos > 0).
size_t PreviousCharStart(const std::string& s, size_t pos) {
  size_t p = pos - 1;
  while (p > 0 && (static_cast<uint8_t>(s[p]) & 0xC0) == 0x80) --p;
  return p;
}
size_t NextCharEnd(const std::string& s, size_t pos) {
  size_t p = pos + 1;
  while (p < s.size() && (static_cast<uint8_t>(s[p]) & 0xC0) == 0x80) ++p;
  return p;
}
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The character a key code types when no text input reaches us.
char KeyChar(int vk) {
  const bool shift = platform::IsKeyDown(platform::VK_SHIFT);
  if (vk >= 'A' && vk <= 'Z')
    return shift ? static_cast<char>(vk) : static_cast<char>(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  if (vk == platform::VK_SPACE) return ' ';
  return 0;
}

void Sunken(platform::Canvas& c, const Rect& r) {
  const Rgb shadow = platform::GetSysColor(platform::SysColor::ButtonShadow);
  const Rgb light = platform::GetSysColor(platform::SysColor::ButtonHighlight);
  c.FillRgb({r.left, r.top, r.right, r.top + 1}, shadow);
  c.FillRgb({r.left, r.top, r.left + 1, r.bottom}, shadow);
  c.FillRgb({r.left, r.bottom - 1, r.right, r.bottom}, light);
  c.FillRgb({r.right - 1, r.top, r.right, r.bottom}, light);
}

}  // namespace

void ForwardDialogKey(platform::Window& from, int vk) {
  if (platform::Window* parent = from.Parent())
    platform::SendMessage(parent, kMsgDialogKey, static_cast<uintptr_t>(vk), 0);
}

intptr_t PageButton::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (msg == platform::WM_KEYDOWN && (wparam == platform::VK_TAB || wparam == platform::VK_RETURN ||
                                      wparam == platform::VK_ESCAPE)) {
    ForwardDialogKey(*this, static_cast<int>(wparam));
    return 0;
  }
  return Button::WindowProc(msg, wparam, lparam);
}

// ---- edit box ----------------------------------------------------------------

bool EditBox::CreateEditBox(platform::Window* parent, const Rect& rect, int commandId,
                            std::shared_ptr<platform::Font> font, size_t maxChars) {
  commandId_ = commandId;
  font_ = std::move(font);
  maxChars_ = maxChars;
  return Create(parent, rect, platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP);
}

void EditBox::SetText(const std::string& utf8) {
  if (utf8 == text_) return;
  text_ = utf8;
  caret_ = text_.size();
  Invalidate();
}

void EditBox::Changed() {
  Invalidate();
  if (Parent())
    platform::SendMessage(Parent(), platform::WM_COMMAND,
                          static_cast<uintptr_t>(commandId_ & 0xFFFF),
                          reinterpret_cast<intptr_t>(this));
}

void EditBox::Insert(const std::string& utf8) {
  if (CharCount(text_) + CharCount(utf8) > maxChars_) return;
  text_.insert(caret_, utf8);
  caret_ += utf8.size();
  Changed();
}

intptr_t EditBox::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case platform::WM_LBUTTONDOWN:
      if (IsEnabled()) {
        SetFocus();
        caret_ = text_.size();
        Invalidate();
      }
      return 0;
    case platform::WM_SETFOCUS:
    case platform::WM_KILLFOCUS:
      Invalidate();
      return 0;
    case platform::WM_CHAR: {
      const auto cp = static_cast<uint32_t>(wparam);
      if (!sawCharMessages_) {
        sawCharMessages_ = true;
        // The key that brought this character already typed it.
        if (typedByKey_ && caret_ > 0 && cp < 0x80 && text_[caret_ - 1] == static_cast<char>(cp) &&
            lastKeyChar_ == static_cast<char>(cp))
          return 0;
      }
      if (cp >= 0x20 && cp != 0x7F && IsEnabled()) Insert(platform::Utf8Of(cp));
      return 0;
    }
    case platform::WM_KEYDOWN: {
      const int vk = static_cast<int>(wparam);
      if (vk == platform::VK_TAB || vk == platform::VK_RETURN || vk == platform::VK_ESCAPE) {
        ForwardDialogKey(*this, vk);
        return 0;
      }
      if (!IsEnabled()) return 0;
      switch (vk) {
        case platform::VK_LEFT:
          if (caret_ > 0) caret_ = PreviousCharStart(text_, caret_);
          Invalidate();
          return 0;
        case platform::VK_RIGHT:
          if (caret_ < text_.size()) caret_ = NextCharEnd(text_, caret_);
          Invalidate();
          return 0;
        case platform::VK_HOME:
          caret_ = 0;
          Invalidate();
          return 0;
        case platform::VK_END:
          caret_ = text_.size();
          Invalidate();
          return 0;
        case platform::VK_BACK:
          if (caret_ > 0) {
            const size_t start = PreviousCharStart(text_, caret_);
            text_.erase(start, caret_ - start);
            caret_ = start;
            Changed();
          }
          return 0;
        case platform::VK_DELETE:
          if (caret_ < text_.size()) {
            text_.erase(caret_, NextCharEnd(text_, caret_) - caret_);
            Changed();
          }
          return 0;
        default:
          break;
      }
      if (!sawCharMessages_ && !platform::IsKeyDown(platform::VK_CONTROL)) {
        if (const char c = KeyChar(vk)) {
          typedByKey_ = true;
          lastKeyChar_ = c;
          Insert(std::string(1, c));
        }
      }
      return 0;
    }
    default:
      return Window::WindowProc(msg, wparam, lparam);
  }
}

void EditBox::OnPaint(platform::Canvas& canvas, const Rect&) {
  const Rect r = ClientRect();
  canvas.FillRgb(
      r, IsEnabled() ? Rgb{255, 255, 255} : platform::GetSysColor(platform::SysColor::ButtonFace));
  Sunken(canvas, r);
  const std::string shown = platform::Utf8ToCp932(text_);
  const std::string beforeCaret = platform::Utf8ToCp932(text_.substr(0, caret_));
  const int inner = r.Width() - 8;
  // Scroll so that the caret stays in view.
  const int caretX = font_->MeasureWidth(beforeCaret);
  const int scroll = caretX > inner ? caretX - inner : 0;
  Rect textRect{r.left + 4 - scroll, r.top, r.right + 4096, r.bottom};
  const Rgb color = IsEnabled() ? platform::GetSysColor(platform::SysColor::ButtonText)
                                : platform::GetSysColor(platform::SysColor::GrayText);
  canvas.SetClip({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
  platform::DrawText(
      canvas, *font_, shown, textRect,
      platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
      color);
  if (HasFocus() && IsEnabled()) {
    const int x = r.left + 4 - scroll + caretX;
    const int h = font_->Height();
    const int top = r.top + (r.Height() - h) / 2;
    canvas.FillRgb({x, top, x + 1, top + h}, Rgb{0, 0, 0});
  }
  canvas.ResetClip();
}

// ---- check box ---------------------------------------------------------------

bool CheckBox::CreateCheckBox(platform::Window* parent, const Rect& rect,
                              std::string_view cp932Caption, int commandId,
                              std::shared_ptr<platform::Font> font) {
  commandId_ = commandId;
  font_ = std::move(font);
  return Create(parent, rect, platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP,
                cp932Caption);
}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Invalidate();
}

void CheckBox::Toggle() {
  if (!IsEnabled()) return;
  checked_ = !checked_;
  Invalidate();
  if (Parent())
    platform::SendMessage(Parent(), platform::WM_COMMAND,
                          static_cast<uintptr_t>(commandId_ & 0xFFFF),
                          reinterpret_cast<intptr_t>(this));
}

intptr_t CheckBox::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case platform::WM_LBUTTONDOWN:
      if (IsEnabled()) SetFocus();
      return 0;
    case platform::WM_LBUTTONUP:
      if (ClientRect().Contains({platform::LParamX(lparam), platform::LParamY(lparam)})) Toggle();
      return 0;
    case platform::WM_SETFOCUS:
    case platform::WM_KILLFOCUS:
      Invalidate();
      return 0;
    case platform::WM_KEYDOWN:
      if (wparam == platform::VK_SPACE)
        Toggle();
      else if (wparam == platform::VK_TAB || wparam == platform::VK_RETURN ||
               wparam == platform::VK_ESCAPE)
        ForwardDialogKey(*this, static_cast<int>(wparam));
      return 0;
    default:
      return Window::WindowProc(msg, wparam, lparam);
  }
}

void CheckBox::OnPaint(platform::Canvas& canvas, const Rect&) {
  const Rect r = ClientRect();
  canvas.FillRgb(r, platform::GetSysColor(platform::SysColor::ButtonFace));
  const int size = 13;
  const int top = r.top + (r.Height() - size) / 2;
  const Rect box{r.left, top, r.left + size, top + size};
  canvas.FillRgb(box, IsEnabled() ? Rgb{255, 255, 255}
                                  : platform::GetSysColor(platform::SysColor::ButtonFace));
  Sunken(canvas, box);
  if (checked_) {
    const Rgb ink =
        IsEnabled() ? Rgb{0, 0, 0} : platform::GetSysColor(platform::SysColor::GrayText);
    // A tick: down from the left, then up to the right.
    for (int i = 0; i < 7; ++i) {
      const int x = box.left + 3 + i;
      const int y = i < 3 ? box.top + 5 + i : box.top + 7 - (i - 2);
      canvas.FillRgb({x, y, x + 1, y + 3}, ink);
    }
  }
  Rect text{box.right + 6, r.top, r.right, r.bottom};
  const Rgb color = IsEnabled() ? platform::GetSysColor(platform::SysColor::ButtonText)
                                : platform::GetSysColor(platform::SysColor::GrayText);
  platform::DrawText(
      canvas, *font_, Caption(), text,
      platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
      color);
  if (HasFocus()) {
    const int w = font_->MeasureWidth(Caption());
    const Rect f{text.left - 2, r.top + 1, std::min(r.right, text.left + w + 2), r.bottom - 1};
    for (int x = f.left; x < f.right; x += 2) {
      canvas.Set(x, f.top, platform::RgbPixel({0, 0, 0}));
      canvas.Set(x, f.bottom - 1, platform::RgbPixel({0, 0, 0}));
    }
  }
}

}  // namespace setup
