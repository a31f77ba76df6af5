// What a back end supplies to the portable platform code. Exactly one back end
// runs; System.cpp chooses it from the options. Back ends feed input in through
// the Input* functions of window/InputSink.h and show what Display::Compose gives.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/Dialogs.h"
#include "platform/System.h"

namespace platform::detail {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual bool Start(const Options& options, std::string* error) = 0;
  virtual void Stop() = 0;

  virtual uint32_t Ticks() = 0;
  // The clock the game's runs on, without fast-forward or pause.
  virtual uint32_t RealTicks() { return Ticks(); }
  // Real: sleeps. Virtual: advances the clock by ms.
  virtual void BusyWait(uint32_t ms) = 0;
  // Real: waits for an event, at most until ticks. Virtual: jumps to ticks
  // (or to the next scripted input, whichever comes first).
  virtual void IdleUntil(uint32_t ticks) = 0;
  // Moves pending input (desktop events or due script actions) into the queue.
  virtual void PollInput() = 0;
  // Nothing waits in the queue: real waits for an event up to timeoutMs,
  // virtual advances the clock by 1 ms.
  virtual void WaitForEvent(uint32_t timeoutMs) = 0;

  // The display or a window changed: compose and show it (a back end may
  // throttle to the refresh rate).
  virtual void PresentDisplay() = 0;
  // Shows the display now and holds until sinceStartMs after the call that
  // passed 0 (see platform::ShowEffectProgress). Without a real display there
  // is nothing to show and no time to keep.
  virtual void ShowEffectProgress(uint32_t sinceStartMs) { (void)sinceStartMs; }

  virtual int ShowMessageBox(const std::string& utf8Text, const std::string& utf8Caption,
                             unsigned type) = 0;
  virtual std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) = 0;

  virtual AudioDevice& Audio() = 0;

  virtual bool JoystickPresent() = 0;
  virtual bool ReadJoystick(JoystickState& state) = 0;

  // Toggles between window and full-screen presentation (the game rebuilds its
  // window for a screen-mode switch and tells the back end which mode it wants).
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool ShowsFullscreen() const { return false; }
};

std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateHeadlessBackend();

// Audio devices, one per back end (platform/backends/*/…Audio.cpp).
std::unique_ptr<AudioDevice> CreateSdlAudioDevice(const Options& options);
std::unique_ptr<AudioDevice> CreateHeadlessAudioDevice(const Options& options);

Backend& CurrentBackendObject();

}  // namespace platform::detail
