// Layout and painting of the player's own message boxes.
#include "platform/backends/MessageBoxPanel.h"

#include <algorithm>

#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "platform/backends/PanelDrawing.h"

namespace platform::detail {

namespace {

// Builds a message box from its text, caption and type flags, paints it and finds the button under
// a point. Layout comes first: it measures the text, sizes and centres the box, and stores all
// rectangles in display coordinates in the panel. Painting draws those rectangles on a canvas the
// size of the box and copies it into the display frame, while the hit test reads the same button
// rectangles. Measuring and painting share one font and the same wrapping flags, so the text fits
// the space reserved for it.
constexpr int kMaxTextWidth = 520;
constexpr int kMinBoxWidth = 240;
constexpr int kMargin = 14;
constexpr int kButtonGap = 8;
constexpr int kIconSize = 32;

// The font is created on the first call and kept by the static pointer, so the returned reference
// stays valid between calls.
const Font& TextFont() {
  static std::shared_ptr<Font> font = Font::Create(FontSpec{-14, 400, ""});
  return *font;
}

// Button labels in CP932, with the mnemonic letter as the system showed it.
struct Label {
  int id;
  const char* text;
  char mnemonic;
};
constexpr char kCancelText[] = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";  // キャンセル
// A hex escape swallows every hex digit that follows it. The '(' ends the last escape here; a
// letter from A to F or a digit in its place would change the byte.
constexpr char kYesText[] = "\x82\xcd\x82\xa2(Y)";                          // はい(Y)
constexpr char kNoText[] = "\x82\xa2\x82\xa2\x82\xa6(N)";                   // いいえ(N)
constexpr char kRetryText[] = "\x8d\xc4\x8e\x8e\x8d\x73(R)";                // 再試行(R)
constexpr char kAbortText[] = "\x92\x86\x8e\x7e(A)";                        // 中止(A)
constexpr char kIgnoreText[] = "\x96\xb3\x8e\x8b(I)";                       // 無視(I)
// A mnemonic of 0 means the button has no letter.
constexpr Label kOk{IDOK, "OK", 0};
constexpr Label kCancel{IDCANCEL, kCancelText, 0};
constexpr Label kYes{IDYES, kYesText, 'Y'};
constexpr Label kNo{IDNO, kNoText, 'N'};
constexpr Label kRetry{IDRETRY, kRetryText, 'R'};
constexpr Label kAbort{IDABORT, kAbortText, 'A'};
constexpr Label kIgnore{IDIGNORE, kIgnoreText, 'I'};

// The low four bits choose the set, and an unknown value falls back to a lone OK. The order is the
// order on screen, and LayoutMessageBox relies on it: outside abort/retry/ignore, the last label
// must be the cancelling answer.
std::vector<Label> LabelsFor(unsigned type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
      return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL:
      return {kYes, kNo, kCancel};
    case MB_YESNO:
      return {kYes, kNo};
    case MB_RETRYCANCEL:
      return {kRetry, kCancel};
    default:
      return {kOk};
  }
}

// Gives the widest line as split at newlines, before any wrapping. Empty text still goes through
// the loop once and gives the width of an empty line.
int TextWidth(const std::string& text) {
  int widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest,
                      TextFont().MeasureWidth(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

// A simple round sign with a letter: red for stop, blue for questions and
// information, yellow for warnings.
void PaintIcon(Canvas& c, Rect r, unsigned icon) {
  // These defaults are the information sign; the branches below change just what differs.
  Rgb fill{0, 0, 192};
  Rgb ink{255, 255, 255};
  const char* glyph = "i";
  if (icon == MB_ICONSTOP) {
    fill = {192, 0, 0};
    glyph = "\x81\x7e";  // ×
  } else if (icon == MB_ICONQUESTION) {
    glyph = "?";
  } else if (icon == MB_ICONEXCLAMATION) {
    fill = {255, 224, 0};
    ink = {0, 0, 0};
    glyph = "!";
  }
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, rad = r.Width() / 2;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const int dx = x - cx, dy = y - cy;
      // Comparing squares avoids a root. In a 32 pixel square the radius is 16, so the corner at
      // (-16, -16) gives 512 against 256 and keeps the background.
      if (dx * dx + dy * dy <= rad * rad) c.Set(x, y, RgbPixel(fill));
    }
  Rect g = r;
  DrawText(c, PanelTitleFont(), glyph, g, DT_CENTER | DT_VCENTER | DT_SINGLELINE, ink);
}

}  // namespace

MessageBoxPanel LayoutMessageBox(const std::string& cp932Text, const std::string& cp932Caption,
                                 unsigned type) {
  MessageBoxPanel p;
  p.caption = cp932Caption;
  p.text = cp932Text;
  // The second hex digit of the type holds the icon and the first the buttons, so MB_YESNO |
  // MB_ICONQUESTION yields both.
  p.icon = type & 0xF0;
  const std::vector<Label> labels = LabelsFor(type);
  const bool withIcon = p.icon != 0;

  // At least 1, so that empty text still gives a usable rectangle; text wider than 520 is wrapped.
  const int textWidth = std::clamp(TextWidth(cp932Text), 1, kMaxTextWidth);
  Rect measure{0, 0, textWidth, 0};
  // DT_CALCRECT only grows the rectangle and draws nothing, so a canvas of one pixel will do.
  Canvas scratch(1, 1);
  DrawText(scratch, TextFont(), cp932Text, measure, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX,
           {0, 0, 0});
  // Empty text keeps the height of one line.
  const int textHeight = std::max(measure.Height(), TextFont().Height());

  // LabelsFor never returns an empty list, so size() - 1 cannot wrap.
  const int buttonsWidth = static_cast<int>(labels.size()) * kPanelButtonWidth +
                           static_cast<int>(labels.size() - 1) * kButtonGap;
  const int contentWidth = (withIcon ? kIconSize + kMargin : 0) + textWidth;
  // The widest need wins: the minimum, the content or the button row. The 6 is the 3 pixel border
  // on both sides, so a 300 pixel text with an icon needs 32 + 14 + 300 + 28 + 6 = 380.
  const int width = std::min(
      kDisplayWidth - 8,
      std::max({kMinBoxWidth, contentWidth + 2 * kMargin + 6, buttonsWidth + 2 * kMargin + 6}));
  const int bodyHeight = std::max(textHeight, withIcon ? kIconSize : 0);
  const int height = std::min(kDisplayHeight - 8, 3 + kPanelTitleHeight + kMargin + bodyHeight +
                                                      kMargin + kPanelButtonHeight + kMargin + 3);
  const int left = (kDisplayWidth - width) / 2, top = (kDisplayHeight - height) / 2;
  p.frame = {left, top, left + width, top + height};
  p.titleBar = {left + 3, top + 3, left + width - 3, top + 3 + kPanelTitleHeight};

  int x = left + 3 + kMargin;
  const int bodyTop = p.titleBar.bottom + kMargin;
  if (withIcon) {
    p.iconRect = Rect::FromSize(x, bodyTop, kIconSize, kIconSize);
    x += kIconSize + kMargin;
  }
  // The shorter of text and icon decides the offset: a 16 pixel line beside the 32 pixel icon
  // starts 8 pixels down.
  p.textRect = {x, bodyTop + (bodyHeight - textHeight) / 2,
                std::min(x + textWidth, p.frame.right - 3 - kMargin),
                bodyTop + (bodyHeight - textHeight) / 2 + textHeight};

  // Counted up from the bottom edge, so the row keeps its margin whatever the body's height.
  const int buttonTop = p.frame.bottom - 3 - kMargin - kPanelButtonHeight;
  int bx = left + (width - buttonsWidth) / 2;
  for (const Label& l : labels) {
    // The labels in the player's language (their texts are in the catalogue).
    p.buttons.push_back({l.id, Tr(l.text),
                         Rect::FromSize(bx, buttonTop, kPanelButtonWidth, kPanelButtonHeight),
                         l.mnemonic});
    bx += kPanelButtonWidth + kButtonGap;
  }
  // Escape is the box's cancelling answer: Cancel or No, Abort, else its only button.
  p.escapeIndex = (type & 0xF) == MB_ABORTRETRYIGNORE ? 0 : static_cast<int>(labels.size()) - 1;
  // The focus and pressed members keep their defaults here; PaintMessageBox reads them at each
  // paint.
  return p;
}

void PaintMessageBox(const MessageBoxPanel& p, std::vector<uint32_t>& frame) {
  const Rect f = p.frame;
  Canvas c(f.Width(), f.Height(), RgbPixel(GetSysColor(SysColor::ButtonFace)));
  // The panel's rectangles are in display coordinates while the canvas starts at the box's corner,
  // so each one is shifted before drawing.
  auto local = [&](Rect r) { return r.Offset(-f.left, -f.top); };
  // The raised dialog frame.
  Raised(c, {0, 0, f.Width(), f.Height()}, false);
  c.FillRgb({2, 2, f.Width() - 2, f.Height() - 2}, GetSysColor(SysColor::ButtonFace));
  PaintTitleBar(c, local(p.titleBar), p.caption);
  if (!p.iconRect.Empty()) PaintIcon(c, local(p.iconRect), p.icon);
  Rect text = local(p.textRect);
  // DT_NOPREFIX keeps an '&' in the message as a plain character, as it was when measured.
  DrawText(c, TextFont(), p.text, text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX,
           GetSysColor(SysColor::ButtonText));
  for (size_t i = 0; i < p.buttons.size(); ++i) {
    // The focused button is the default one: outlined and with the focus.
    const bool focused = static_cast<int>(i) == p.focus;
    PaintPushButton(c, local(p.buttons[i].rect), TextFont(), p.buttons[i].label, focused,
                    static_cast<int>(i) == p.pressed, focused);
  }
  CopyPanelToFrame(c, {f.left, f.top}, frame);
}

// Returns an index into buttons, not the answer's id. The gaps between buttons give -1.
int MessageBoxButtonAt(const MessageBoxPanel& panel, Point p) {
  for (size_t i = 0; i < panel.buttons.size(); ++i)
    if (panel.buttons[i].rect.Contains(p)) return static_cast<int>(i);
  return -1;
}

}  // namespace platform::detail
