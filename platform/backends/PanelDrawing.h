// The classic desktop look the player's own panels (message boxes, the file
// dialog) are drawn in: raised frames, the blue title bar, push buttons, and
// putting a finished panel into the composed frame.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace platform::detail {

constexpr int kPanelTitleHeight = 20;
constexpr int kPanelButtonWidth = 88;
constexpr int kPanelButtonHeight = 24;

// The bold font of title bars.
const Font& PanelTitleFont();

Rect Inset(Rect r, int d);
// One ring of a frame: tl on the top and left edges, br on the others.
void Ring(Canvas& c, Rect q, Rgb tl, Rgb br);
// A raised button face, or a pressed one.
void Raised(Canvas& c, Rect r, bool pressed);
// The focus rectangle: every other pixel.
void Dotted(Canvas& c, Rect r, Rgb color);
// The title bar in the active-caption blue with its caption.
void PaintTitleBar(Canvas& c, Rect bar, std::string_view caption);
// A push button: the default one has an extra black outline, a focused one
// the dotted focus rectangle.
void PaintPushButton(Canvas& c, Rect r, const Font& font, std::string_view label, bool isDefault,
                     bool down, bool focused);
// Puts the panel's canvas at `at` into a 640x480 frame, cut to the display.
void CopyPanelToFrame(const Canvas& c, Point at, std::vector<uint32_t>& frame);

}  // namespace platform::detail
