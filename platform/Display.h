// The 640x480x8 virtual display: the primary picture and the hardware palette.
// The game presents by blitting its back buffer onto Primary(); the back end
// composes the picture through the palette with the child windows above it.
#pragma once

#include <vector>

#include "Surface.h"
#include "Types.h"

namespace platform {

class Display {
 public:
  Display();
  Surface& Primary() { return primary_; }
  const Surface& Primary() const { return primary_; }

  const Palette& HardwarePalette() const { return palette_; }
  void SetPalette(int first, int count, const PaletteEntry* entries);

  // Windowed and full-screen alike behave like a 256-colour display.
  int BitsPerPixel() const { return 8; }

  // Tells the back end that a region of the primary picture changed.
  void MarkDirty(const Rect& rect);
  void MarkAllDirty() { MarkDirty({0, 0, kDisplayWidth, kDisplayHeight}); }
  bool Dirty() const { return !dirty_.Empty(); }
  void ClearDirty() { dirty_ = {}; }

  // Waits for the start of the next 60 Hz frame period on the platform clock.
  void WaitVerticalBlank();

  // The picture as the user sees it: 640x480 pixels 0x00RRGGBB, the primary
  // picture through the palette with every visible window composited over it.
  void Compose(std::vector<uint32_t>& out) const;

 private:
  Surface primary_;
  Palette palette_{};
  Rect dirty_{};
};

Display& GetDisplay();

}  // namespace platform
