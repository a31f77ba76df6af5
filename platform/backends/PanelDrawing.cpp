// Drawing the player's own panels in the classic desktop look.
#include "platform/backends/PanelDrawing.h"

#include <memory>

#include "platform/Window.h"

namespace platform::detail {

// Builds panel parts on a canvas from the outside in. PaintPushButton may spend the outermost
// pixel on the default outline, then Raised fills the face and lays two Ring calls over its edge,
// and the label and focus dots come on top. Rectangles are half open: right and bottom lie one
// past the last pixel. CopyPanelToFrame comes last, once the canvas is finished. The title font is
// made on the first call and shared afterwards.
const Font& PanelTitleFont() {
  static std::shared_ptr<Font> font = Font::Create(FontSpec{-12, 700, ""});
  return *font;
}

Rect Inset(Rect r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// br owns the top right and bottom left corners: for {0, 0, 10, 10} tl covers x 0 to 8 of the top
// row and br the whole column x = 9.
void Ring(Canvas& c, Rect q, Rgb tl, Rgb br) {
  c.FillRgb({q.left, q.top, q.right - 1, q.top + 1}, tl);
  c.FillRgb({q.left, q.top, q.left + 1, q.bottom - 1}, tl);
  c.FillRgb({q.left, q.bottom - 1, q.right, q.bottom}, br);
  c.FillRgb({q.right - 1, q.top, q.right, q.bottom}, br);
}

void Raised(Canvas& c, Rect r, bool pressed) {
  const Rgb face = GetSysColor(SysColor::ButtonFace);
  const Rgb light = GetSysColor(SysColor::ButtonHighlight);
  const Rgb shadow = GetSysColor(SysColor::ButtonShadow);
  const Rgb dark = GetSysColor(SysColor::WindowFrame);
  c.FillRgb(r, face);
  if (pressed) {
    Ring(c, r, dark, dark);
    Ring(c, Inset(r, 1), shadow, shadow);
  } else {
    Ring(c, r, light, dark);
    Ring(c, Inset(r, 1), face, shadow);
  }
}

void Dotted(Canvas& c, Rect r, Rgb color) {
  for (int x = r.left; x < r.right; x += 2) {
    c.Set(x, r.top, RgbPixel(color));
    c.Set(x, r.bottom - 1, RgbPixel(color));
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    c.Set(r.left, y, RgbPixel(color));
    c.Set(r.right - 1, y, RgbPixel(color));
  }
}

void PaintTitleBar(Canvas& c, Rect bar, std::string_view caption) {
  c.FillRgb(bar, {0, 0, 128});
  bar.left += 4;
  DrawText(c, PanelTitleFont(), caption, bar, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
           {255, 255, 255});
}

void PaintPushButton(Canvas& c, Rect r, const Font& font, std::string_view label, bool isDefault,
                     bool down, bool focused) {
  if (isDefault) {
    c.FillRgb(r, GetSysColor(SysColor::WindowFrame));
    r = Inset(r, 1);
  }
  Raised(c, r, down);
  // Only the label moves while the button is down; the focus dots below still use r and stay put.
  Rect text = r.Offset(down ? 1 : 0, down ? 1 : 0);
  DrawText(c, font, label, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
           GetSysColor(SysColor::ButtonText));
  if (focused) Dotted(c, Inset(r, 3), {0, 0, 0});
}

void CopyPanelToFrame(const Canvas& c, Point at, std::vector<uint32_t>& frame) {
  // A frame that already has this size keeps its pixels, so the picture remains around the panel.
  frame.resize(static_cast<size_t>(kDisplayWidth) * kDisplayHeight);
  for (int y = 0; y < c.Height(); ++y) {
    const int dy = at.y + y;
    if (dy < 0 || dy >= kDisplayHeight) continue;
    for (int x = 0; x < c.Width(); ++x) {
      const int dx = at.x + x;
      if (dx < 0 || dx >= kDisplayWidth) continue;
      frame[static_cast<size_t>(dy) * kDisplayWidth + dx] = c.At(x, y) & 0x00FFFFFFu;
    }
  }
}

}  // namespace platform::detail
