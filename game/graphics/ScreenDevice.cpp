// The screen device over the platform layer.
#include "game/graphics/ScreenDevice.h"

#include <cstdlib>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace graphics {

namespace {

// The setter and Random() share this one object. It is built on the first call, so a generator can
// be stored even while other globals are still being constructed, and it stays empty until one is.
std::function<int()>& RandomSource() {
  static std::function<int()> source;
  return source;
}

class PlatformDevice final : public ScreenDevice {
 public:
  platform::Surface& Primary() override { return platform::GetDisplay().Primary(); }
  void SetPalette(const platform::Palette& entries) override {
    // The display marks itself changed: new colours recolour every pixel.
    platform::GetDisplay().SetPalette(0, 256, entries.data());
  }
  void MarkDirty(const platform::Rect& rect) override { platform::GetDisplay().MarkDirty(rect); }
  void WaitVerticalBlank() override { platform::GetDisplay().WaitVerticalBlank(); }
  std::optional<bool> ShownFullScreen() override { return platform::ShowsFullscreen(); }
  void BusyWait(uint32_t ms) override { platform::BusyWait(ms); }
  void ShowEffectProgress(uint32_t sinceStartMs) override {
    platform::ShowEffectProgress(sinceStartMs);
  }
  int Random() override {
    const auto& source = RandomSource();
    const int value = source ? source() : std::rand();
    // The mask keeps the result in 0..32767 whatever the source returns: -1 becomes 32767. Callers
    // take remainders of it as array indexes, and a negative value would give a negative index.
    return static_cast<int>(static_cast<unsigned>(value) & 0x7FFFu);
  }
  int ShowMessage(platform::Window* owner, std::string_view text, std::string_view caption,
                  unsigned type) override {
    return platform::MessageBox(owner, text, caption, type);
  }
  void Log(const std::string& line) override { platform::Log(line); }
  void TakeFocus(platform::Window* window) override {
    // A null window, or one that is not created yet, is skipped without a word.
    if (window && window->IsCreated()) window->SetFocus();
  }
};

}  // namespace

ScreenDevice& PlatformScreenDevice() {
  // Each Screen holds a reference to its device, so the one object lives until the program ends.
  static PlatformDevice device;
  return device;
}

// Passing an empty function brings std::rand() back.
void SetGraphicsRandom(std::function<int()> random) { RandomSource() = std::move(random); }

}  // namespace graphics
