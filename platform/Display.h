// The 640x480x8 virtual display: the primary picture and the hardware palette.
// The game presents by blitting its back buffer onto Primary(); the back end
// composes the picture through the palette with the child windows above it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "Surface.h"
#include "Types.h"

namespace platform {

class Window;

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
  bool Dirty() const;
  void ClearDirty() { dirty_.fill({}); }

  // The window system tells what it changed on top of the picture: window
  // pixels painted, or windows created, moved, shown, hidden or destroyed.
  // The area is in display coordinates; without one, everything.
  void MarkWindowsChanged(const Rect& area);
  void MarkWindowsChanged() { MarkWindowsChanged({0, 0, kDisplayWidth, kDisplayHeight}); }
  // Counts the window changes so far (each call above counts once).
  uint64_t WindowChanges() const { return windowChanges_; }

  // For a back end that keeps the composed picture between presents: the
  // area that may look different since the previous call (empty when nothing
  // does). Blits that left the primary picture's pixels as they were do not
  // count; a palette change or the first call gives the whole display.
  Rect TakeChanges();
  // The same as a few areas, one per band of rows at most: characters far
  // apart change two small areas, not the large one around both. Areas do
  // not overlap; their union is what TakeChanges gives.
  std::vector<Rect> TakeChangedAreas();
  // Makes the next TakeChanges report the whole display (the back end lost
  // what it kept).
  void ForgetPresented() { presentedValid_ = false; }

  // Waits for the start of the next 60 Hz frame period on the platform clock.
  void WaitVerticalBlank();

  // The picture as the user sees it: 640x480 pixels 0x00RRGGBB, the primary
  // picture through the palette with every visible window composited over it.
  void Compose(std::vector<uint32_t>& out) const;
  // The same for one area only: out must hold the whole frame (640x480);
  // pixels outside the area are left as they are.
  void ComposeArea(const Rect& area, std::vector<uint32_t>& out) const;
  // What the user sees in an area, as canvas pixels: the primary picture's
  // pixels (and windows' palette pixels) as palette indexes, window pixels
  // in true colour. leaveOut and its children are left out (the window that
  // takes the snapshot of what lies under it). Outside the display: index 0.
  Canvas Snapshot(const Rect& area, const Window* leaveOut = nullptr) const;

  // A modal panel of the player's own (a message box, the file dialog) shown
  // over everything: a whole 640x480 frame of 0x00RRGGBB pixels in which
  // kOverlayClear marks where the picture below shows. Setting or clearing
  // it marks what it covered and covers as changed.
  static constexpr uint32_t kOverlayClear = 0xFF000000u;
  void SetOverlay(std::vector<uint32_t> pixels);
  void ClearOverlay();
  bool HasOverlay() const { return !overlay_.empty(); }

 private:
  void PaintOverlay(const Rect& clip, std::vector<uint32_t>& out) const;

  // Changes are kept per band of rows, as the columns they span there.
  static constexpr int kBandRows = 16;
  static constexpr int kBands = (kDisplayHeight + kBandRows - 1) / kBandRows;
  using Bands = std::array<Rect, kBands>;
  static void AddToBands(Bands& bands, const Rect& rect);

  Surface primary_;
  Palette palette_{};
  Bands dirty_{};         // primary picture changes since the last TakeChanges
  Bands windowsDirty_{};  // window changes since the last TakeChanges
  uint64_t windowChanges_ = 0;
  bool paletteChanged_ = false;
  // The primary picture as of the last TakeChanges, to tell real changes
  // from blits of the same pixels.
  std::vector<uint8_t> presented_;
  bool presentedValid_ = false;
  std::vector<uint32_t> overlay_;
  Rect overlayArea_{};  // what the overlay covers
};

Display& GetDisplay();

}  // namespace platform
