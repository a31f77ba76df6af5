// What the screen code needs from the machine: the primary picture and the
// hardware palette of the virtual display, the vertical blank, busy waits, the
// game's random numbers and message boxes. The game passes the platform's
// device; tests pass one that records every call instead of waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Surface.h"
#include "platform/Types.h"

namespace platform {
class Window;
}

namespace graphics {

class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;

  // The visible 640x480 8-bit picture.
  virtual platform::Surface& Primary() = 0;
  // Loads all 256 entries into the hardware palette.
  virtual void SetPalette(const platform::Palette& entries) = 0;
  // A region of the primary picture changed.
  virtual void MarkDirty(const platform::Rect& rect) = 0;
  virtual void WaitVerticalBlank() = 0;
  // The mode the display shows now: true full-screen, false in a window;
  // none when the device cannot tell.
  virtual std::optional<bool> ShownFullScreen() { return std::nullopt; }
  // Waits without handling messages.
  virtual void BusyWait(uint32_t ms) = 0;
  // For effects that copy without waits of their own: shows the copies made
  // so far and, on a real clock, holds until sinceStartMs after the call that
  // passed 0. A virtual clock does not move (such effects take no time there).
  virtual void ShowEffectProgress(uint32_t sinceStartMs) = 0;
  // One draw of the game's pseudo-random generator, 0..32767.
  virtual int Random() = 0;
  // A modal message box (CP932 texts); returns the button chosen.
  virtual int ShowMessage(platform::Window* owner, std::string_view text, std::string_view caption,
                          unsigned type) = 0;
  // A line for the log.
  virtual void Log(const std::string& line) = 0;
  // Gives the window the keyboard focus.
  virtual void TakeFocus(platform::Window* window) = 0;
};

// The device over the platform layer: GetDisplay(), BusyWait(), MessageBox().
ScreenDevice& PlatformScreenDevice();

// The game's shared generator, used by the platform device for shakes and
// dissolves. Without one, std::rand() is used.
void SetGraphicsRandom(std::function<int()> random);

}  // namespace graphics
