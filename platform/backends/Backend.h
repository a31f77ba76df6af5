// What a back end supplies to the portable platform code. Exactly one back end
// runs; back ends register by name in one table (System.cpp), which chooses
// one from the options. Back ends feed input in through the Input* functions
// of window/InputSink.h and show what Display::Compose gives.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Dialogs.h"
#include "platform/System.h"

namespace platform::detail {

struct MessageBoxPanel;
class FileDialogPanel;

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

  // A modal panel of ours is up (DialogLoop.h) and no input waits for it;
  // round counts these calls for the panel, from 0. A back end with a user
  // returns false: the loop waits for the user's input. One without posts
  // the input of its answer (PostPanelClick) and returns true. By default
  // the first button is pressed, and dialogs are cancelled.
  virtual bool AnswerMessageBox(const MessageBoxPanel& panel, int round);
  virtual bool AnswerFileDialog(FileDialogPanel& panel, int round);
  // The panel closed with this answer (a recording back end writes it down).
  virtual void MessageBoxAnswered(int id) { (void)id; }
  virtual void FileDialogAnswered(const std::optional<std::string>& path) { (void)path; }

  // The seed an input script names for its run (a recording of play), and
  // whether it asks for the game's window mode ("window").
  virtual std::optional<uint64_t> ScriptSeed() const { return std::nullopt; }
  virtual bool ScriptStartsInWindow() const { return false; }
  // Signals are taken by the back end where it delivers input (recording).
  virtual bool DefersSignals() const { return false; }

  virtual AudioDevice& Audio() = 0;
  // Whether sound is heard or kept: without, music needs only its timing.
  virtual bool KeepsSound() const { return true; }

  virtual bool JoystickPresent() = 0;
  virtual bool ReadJoystick(JoystickState& state) = 0;

  // Toggles between window and full-screen presentation (the game rebuilds its
  // window for a screen-mode switch and tells the back end which mode it wants).
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool ShowsFullscreen() const { return false; }
  // A notice over the picture (ShowNotice); a back end without a window has
  // nowhere to show it.
  virtual void ShowNotice(const std::string& text) { (void)text; }
  // The game's settings changed under a running back end (ChangeGameSettings).
  virtual void SettingsChanged(const Options& options) { (void)options; }
};

// A back end as it registers: its name, its priority when none is named
// (0: only when named, as the null back end), whether it runs on the virtual
// clock, and how it is made.
struct BackendEntry {
  const char* name;
  int priority;
  bool virtualClock;
  std::unique_ptr<Backend> (*create)();
};
// Every back end built in, highest priority first.
const std::vector<BackendEntry>& RegisteredBackends();

std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateHeadlessBackend();

// Audio devices, one per back end (platform/backends/*/…Audio.cpp).
std::unique_ptr<AudioDevice> CreateSdlAudioDevice(const Options& options);
std::unique_ptr<AudioDevice> CreateHeadlessAudioDevice(const Options& options);

Backend& CurrentBackendObject();

}  // namespace platform::detail
