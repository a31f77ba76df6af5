// A screen device without a display for benchmarks: presents land in a plain
// surface; presents, frames (vertical blanks waited for) and boxes are
// counted, and boxes answer at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/common/Random.h"
#include "game/graphics/ScreenDevice.h"
#include "platform/Surface.h"

namespace bench {

class NullScreenDevice final : public graphics::ScreenDevice {
 public:
  platform::Surface& Primary() override { return primary_; }
  void SetPalette(const platform::Palette&) override {}
  void MarkDirty(const platform::Rect&) override { ++presents; }
  void WaitVerticalBlank() override { ++frames; }
  void BusyWait(uint32_t) override {}
  void ShowEffectProgress(uint32_t) override {}
  int Random() override { return game::Random::Next(); }
  int ShowMessage(platform::Window*, std::string_view, std::string_view, unsigned) override {
    ++messages;
    return 1;
  }
  void Log(const std::string&) override {}
  void TakeFocus(platform::Window*) override {}

  int64_t presents = 0;
  int64_t frames = 0;
  int messages = 0;

 private:
  platform::Surface primary_{640, 480};
};

}  // namespace bench
