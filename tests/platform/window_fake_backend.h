// A back end for unit tests of the window system: a virtual clock that moves
// only when told (or by 1 ms per empty wait), input queued by the test, and a
// count of presents.
#pragma once

#include <functional>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/backends/Backend.h"
#include "platform/window/TestHooks.h"

namespace kvtest {

class FakeAudio : public platform::AudioDevice {
 public:
  int SampleRate() const override { return 44100; }
  int FramesPerCallback() const override { return 512; }
  void SetSource(platform::AudioSource*) override {}
  void Lock() override {}
  void Unlock() override {}
};

class FakeBackend : public platform::detail::Backend {
 public:
  FakeBackend() {
    platform::detail::ResetWindowSystemForTesting();
    platform::detail::SetBackendForTesting(this);
  }
  ~FakeBackend() override {
    platform::detail::ResetWindowSystemForTesting();
    platform::detail::SetBackendForTesting(nullptr);
  }

  bool Start(const platform::Options&, std::string*) override { return true; }
  void Stop() override {}
  uint32_t Ticks() override { return now; }
  void BusyWait(uint32_t ms) override { now += ms; }
  void IdleUntil(uint32_t ticks) override {
    if (static_cast<int32_t>(ticks - now) > 0) now = ticks;
  }
  void PollInput() override {
    ++polls;
    std::vector<std::function<void()>> due;
    due.swap(pending);
    for (auto& f : due) f();
  }
  void WaitForEvent(uint32_t timeoutMs) override {
    ++waits;
    now += timeoutMs == 0 ? 1 : timeoutMs;
  }
  void PresentDisplay() override { ++presents; }
  platform::AudioDevice& Audio() override { return audio; }
  bool JoystickPresent() override { return false; }
  bool ReadJoystick(platform::JoystickState&) override { return false; }
  void SetFullscreen(bool) override {}

  // Input handed to the window system at the next PollInput.
  void Later(std::function<void()> f) { pending.push_back(std::move(f)); }

  uint32_t now = 1000;
  int polls = 0;
  int waits = 0;
  int presents = 0;
  std::vector<std::function<void()>> pending;
  FakeAudio audio;
};

}  // namespace kvtest
