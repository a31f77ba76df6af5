// A screen device that records what the screen does instead of waiting: every
// copy onto the display, palette write, vertical-blank wait, busy wait and
// message box, in order, on a virtual clock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/graphics/ScreenDevice.h"

namespace graphics::testing {

struct DeviceEvent {
  enum Kind { Copy, Palette, VBlank, Wait, Message, Progress } kind;
  platform::Rect rect{};        // Copy: the destination on the display
  uint32_t ms = 0;              // Wait; Progress: since the effect began
  platform::Palette palette{};  // Palette
  std::string text;             // Message
};

class FakeDevice final : public ScreenDevice {
 public:
  FakeDevice() : primary(platform::kDisplayWidth, platform::kDisplayHeight) {}

  platform::Surface& Primary() override { return primary; }
  void SetPalette(const platform::Palette& entries) override {
    hardware = entries;
    events.push_back({DeviceEvent::Palette, {}, 0, entries, {}});
  }
  void MarkDirty(const platform::Rect& rect) override {
    events.push_back({DeviceEvent::Copy, rect, 0, {}, {}});
  }
  void WaitVerticalBlank() override { events.push_back({DeviceEvent::VBlank, {}, 0, {}, {}}); }
  void ShowEffectProgress(uint32_t sinceStartMs) override {
    events.push_back({DeviceEvent::Progress, {}, sinceStartMs, {}, {}});
  }
  std::optional<bool> ShownFullScreen() override { return shownFullScreen; }
  void BusyWait(uint32_t ms) override {
    clock += ms;
    events.push_back({DeviceEvent::Wait, {}, ms, {}, {}});
    if (onWait) onWait();
  }
  int Random() override {
    if (randoms.empty()) return 0;
    const int r = randoms.front();
    randoms.pop_front();
    if (cycleRandoms) randoms.push_back(r);
    return r;
  }
  int ShowMessage(platform::Window*, std::string_view text, std::string_view, unsigned) override {
    events.push_back({DeviceEvent::Message, {}, 0, {}, std::string(text)});
    return 1;
  }
  void Log(const std::string&) override {}
  void TakeFocus(platform::Window*) override { ++focusCalls; }

  int Count(DeviceEvent::Kind kind) const {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
  }
  std::vector<DeviceEvent> Of(DeviceEvent::Kind kind) const {
    std::vector<DeviceEvent> out;
    for (const auto& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<uint32_t> Waits() const {
    std::vector<uint32_t> out;
    for (const auto& e : events)
      if (e.kind == DeviceEvent::Wait) out.push_back(e.ms);
    return out;
  }
  void Clear() { events.clear(); }

  platform::Surface primary;
  platform::Palette hardware{};
  std::vector<DeviceEvent> events;
  std::deque<int> randoms;
  bool cycleRandoms = false;
  std::optional<bool> shownFullScreen;  // none: the screen keeps its own mode
  uint32_t clock = 0;
  int focusCalls = 0;
  // Called at every busy wait, when the frame before it is on the display.
  std::function<void()> onWait;
};

// A base palette with distinct colours in every entry.
inline platform::Palette RampPalette() {
  platform::Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
            static_cast<uint8_t>((i * 7) & 0xFF), 0};
  return p;
}

}  // namespace graphics::testing
