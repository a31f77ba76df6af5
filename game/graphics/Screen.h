// The game's one drawing target: a 640x480 back buffer of 8-bit pixels that
// every part of the game draws into, the palette and colour tone, presenting
// rectangles of the back buffer onto the display, and the palette effects
// (tints, fades, flashes) and shakes that events and battles ask for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/graphics/ScreenDevice.h"
#include "platform/Surface.h"
#include "platform/Types.h"

namespace platform {
class Window;
}

namespace graphics {

// How ApplyTint shows a new colour tone. The values are those of the game
// data; any other value does nothing.
enum class TintMode : int {
  Hidden = -1,     // becomes the shown palette, the hardware is not touched
  FlashOnce = 0,   // 20 ms flash of the tint
  FlashTwice = 1,  // the same two times
  SmallShake = 2,  // shake by 8 pixels, the palette unchanged
  LargeShake = 3,  // shake by 16 pixels
  Set = 4,         // at once
  Fade = 5,        // fade in 5 steps
  SoftFlash = 6,   // fade to the tint in 3 steps, then jump back
  Fade7 = 7,       // as Fade
};

// A colour tone: red, green and blue in percent (0..200, 100 = unchanged) and
// a grey flag (non-zero = grey picture).
struct Tint {
  uint8_t red = 100;
  uint8_t green = 100;
  uint8_t blue = 100;
  uint8_t grey = 0;
  friend bool operator==(const Tint&, const Tint&) = default;
};

enum class TransitionEffect : int;

class Screen {
 public:
  static constexpr int kWidth = platform::kDisplayWidth;
  static constexpr int kHeight = platform::kDisplayHeight;
  // Entries 0..9 and 246..255 are the system's static colours; tints never
  // touch them.
  static constexpr int kFirstFree = 10;
  static constexpr int kLastFree = 245;

  // CreateScreen: window is the game window (owner of message boxes), the
  // full-screen flag changes the fade timings. Ok() tells whether the screen
  // could be made.
  Screen(platform::Window* window, bool fullScreen, int width = kWidth, int height = kHeight)
      : Screen(window, fullScreen, width, height, PlatformScreenDevice()) {}
  Screen(platform::Window* window, bool fullScreen, int width, int height, ScreenDevice& device);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool Ok() const { return ok_; }
  // The mode shown now: a mode switch that keeps the running game changes
  // the presentation under a live screen, and the mode-dependent timings
  // (fade steps, dissolve blocks) follow it. A device that cannot tell
  // keeps the mode the screen was made with.
  bool FullScreen() const { return device_.ShownFullScreen().value_or(fullScreen_); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  platform::Window* GameWindow() const { return window_; }
  ScreenDevice& Device() { return device_; }

  platform::Surface& BackBuffer() { return backBuffer_; }
  const platform::Surface& BackBuffer() const { return backBuffer_; }
  platform::Surface& PrimarySurface() { return device_.Primary(); }
  // The palette object: what the hardware palette holds. Surfaces made from
  // bitmaps attach it, so their colour matching follows the palette.
  const std::shared_ptr<const platform::Palette> PaletteObject() const { return paletteObject_; }

  platform::Palette BasePalette{};
  platform::Palette ShownPalette{};
  Tint ScreenTint{};  // the current colour tone

  // Blits into the back buffer; false when a rectangle does not fit.
  bool BltToBack(const platform::Rect& dst, const platform::Surface& src,
                 const platform::Rect& srcRect, bool useSourceKey);
  bool BltFastToBack(int x, int y, const platform::Surface& src, const platform::Rect& srcRect,
                     bool useSourceKey = false);
  bool BltFastFromBack(platform::Surface& target, int x, int y, const platform::Rect& backRect,
                       bool useSourceKey = false);

  void PresentRect(const platform::Rect& rect);
  void PresentRectAt(const platform::Rect& source, platform::Point destination);
  // The whole surface (the back buffer when none is given) onto the window.
  void PresentAll(const platform::Surface* surface = nullptr);
  // Presents the back buffer when the caller knows it changed only inside
  // `areas` since the previous present of it: copies just those, or all of
  // it when the window no longer shows that present (something else was
  // drawn there meanwhile).
  void PresentAreas(const std::vector<platform::Rect>& areas);
  void WaitVerticalBlank();
  // A copy onto the window without waiting for the vertical blank, as the
  // transitions make them: src of surface (the back buffer when null) to the
  // point moved by the client origin. The rectangle is cut to both surfaces.
  void CopyToWindow(const platform::Rect& src, platform::Point destination,
                    const platform::Surface* surface = nullptr);
  void CopyToWindow(const platform::Rect& rect) { CopyToWindow(rect, {rect.left, rect.top}); }

  void ReadPalette(platform::Palette& out) const;
  // Writes the hardware palette; with makeShown the entries also become the
  // ShownPalette. nullptr writes the ShownPalette itself.
  void WritePalette(const platform::Palette* entries = nullptr, bool makeShown = false);
  void ReapplyPalette();
  void FadePalette(const platform::Palette& target, const platform::Palette& start, int steps,
                   bool makeShown);
  void ApplyTint(TintMode mode, std::optional<Tint> tint = std::nullopt, bool remember = false);
  void SetTintNow(const Tint& tint) { ApplyTint(TintMode::Set, tint, true); }
  // The flash and shake effects of events and battles, by name.
  void Flash(const Tint& tint, bool twice) {
    ApplyTint(twice ? TintMode::FlashTwice : TintMode::FlashOnce, tint, false);
  }
  void Shake(bool large) { ApplyTint(large ? TintMode::LargeShake : TintMode::SmallShake); }

  // The screen transitions (see Transitions.h).
  void ShowScreen(TransitionEffect effect, std::optional<platform::Rect> region = std::nullopt);
  void EraseScreen(TransitionEffect effect, bool blacken = true);

  // The window's client origin on the display: the game window always sits
  // at the display's top-left corner.
  platform::Point ClientOrigin() const { return {0, 0}; }

  // The tinted palette of a base palette (pure).
  static platform::Palette TintedPalette(const platform::Palette& base, const Tint& tint);

 private:
  void ShakePicture(int amplitude);
  bool ChangesPicture(const platform::Palette& next) const;

  ScreenDevice& device_;
  platform::Window* window_ = nullptr;
  bool fullScreen_ = false;
  int width_ = kWidth;
  int height_ = kHeight;
  bool ok_ = false;
  platform::Surface backBuffer_;
  std::shared_ptr<platform::Palette> paletteObject_;
  // The window picture right after the back buffer was last presented.
  std::optional<platform::Surface::Stamp> presentedBack_;
};

}  // namespace graphics
