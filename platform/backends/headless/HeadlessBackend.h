// The headless back end: no window and no sound device. Time is a virtual
// clock that starts at 0 and moves only when the program waits (BusyWait and
// IdleUntil jump, an empty wait for input advances 1 ms), so scripted runs
// are exact and fast. Input comes from the --input script at its virtual times.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/Backend.h"
#include "platform/backends/InputScript.h"

namespace platform::detail {

// Where a headless run delivers what its script asks for. The real host hands
// input to the window system and writes files through System.h; tests record.
class HeadlessHost {
 public:
  virtual ~HeadlessHost() = default;
  virtual void Key(int vk, bool down) = 0;
  // The auto-repeat of a held key.
  virtual void KeyRepeat(int vk) { Key(vk, true); }
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseButton(int button, bool down, int x, int y, bool doubleClick) = 0;
  // Typed characters ("text"); a host that takes no text ignores them.
  virtual void Text(const std::string& /*utf8*/) {}
  virtual void QuitRequest() = 0;  // "quit" and --until
  virtual void CloseRequest() {}   // "close": the window's close button
  virtual void PostQuit() = 0;     // the safety net for a run that does not end
  virtual void HardStop() = 0;     // a run that ignored even that
  virtual void Screenshot(const std::string& path) = 0;
  virtual void Dump(const std::string& path) = 0;
  virtual void Log(const std::string& line) = 0;
};

// The host of real runs: forwards to window/InputSink.h and System.h.
std::unique_ptr<HeadlessHost> CreateSystemHeadlessHost();

class HeadlessBackend : public Backend {
 public:
  // A run with an --input script or --until ends on its own; one that runs on
  // this long past its end is stopped: WM_QUIT first, then a hard stop.
  static constexpr uint32_t kOverrunMs = 60000;
  static constexpr uint32_t kUnscriptedLimitMs = 10 * 60 * 1000;

  // audio: the device to drive (nullptr: Start creates one through the factory).
  HeadlessBackend(std::unique_ptr<HeadlessHost> host, std::unique_ptr<AudioDevice> audio = nullptr);
  ~HeadlessBackend() override;

  bool Start(const Options& options, std::string* error) override;
  void Stop() override;
  // Starts with a script given as text (Start reads options.inputScript).
  bool StartWithScript(const Options& options, std::string_view script, std::string* error);

  uint32_t Ticks() override { return now_; }
  void BusyWait(uint32_t ms) override;
  void IdleUntil(uint32_t ticks) override;
  void PollInput() override;
  void WaitForEvent(uint32_t timeoutMs) override;
  void PresentDisplay() override { frameChanged_ = true; }

  // Scripted answers press the panel's buttons: "answer" the button of that
  // id (the first button without one due), "dialog PATH" types the path and
  // presses OK (and Yes when asked to replace a file), "dialog cancel" or no
  // answer due presses Cancel.
  bool AnswerMessageBox(const MessageBoxPanel& panel, int round) override;
  bool AnswerFileDialog(FileDialogPanel& panel, int round) override;

  AudioDevice& Audio() override;
  bool KeepsSound() const override { return keepSound_; }
  void KeepSound(bool keep) { keepSound_ = keep; }
  bool JoystickPresent() override { return joystickPresent_; }
  bool ReadJoystick(JoystickState& state) override;
  void SetFullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }

  // The stand-in back end of code that never called Initialize (unit tests)
  // has no run to end: no safety net.
  void DisableSafetyNet() { safetyNet_ = false; }

  // For tests and logs.
  bool FrameChanged() const { return frameChanged_; }
  void ClearFrameChanged() { frameChanged_ = false; }
  bool Fullscreen() const { return fullscreen_; }
  bool ShowsFullscreen() const override { return fullscreen_; }
  // Virtual time of the next scripted event still to deliver (nullopt: none).
  std::optional<uint32_t> NextEventTime() const;
  std::optional<uint64_t> ScriptSeed() const override { return seed_; }
  bool ScriptStartsInWindow() const override { return startsInWindow_; }

 private:
  void AdvanceTo(uint32_t ticks);
  // The script's clock: the virtual time of the run, which the game clock
  // (now_) outruns while fast-forward is on.
  uint32_t ScriptMs() const { return static_cast<uint32_t>(script_ / kUnitsPerMs); }
  // The game time at which the script's clock reaches ms.
  uint32_t GameTimeAtScript(uint32_t ms) const;
  void Deliver(const ScriptEvent& e);
  void RequestQuit();

  std::unique_ptr<HeadlessHost> host_;
  std::unique_ptr<AudioDevice> audio_;
  uint32_t now_ = 0;
  // Divisible by every fast-forward speed, so the script clock stays exact.
  static constexpr uint64_t kUnitsPerMs = 720720;
  uint64_t script_ = 0;
  std::vector<ScriptEvent> timeline_;  // input and actions, in time order
  size_t next_ = 0;
  std::deque<ScriptEvent> answers_;  // message box answers, in time order
  std::deque<ScriptEvent> dialogs_;  // file dialog answers, in time order
  std::optional<uint32_t> until_;
  std::optional<uint64_t> seed_;  // the script's "seed"
  bool startsInWindow_ = false;   // the script's "window"
  uint32_t NextStop() const;      // earliest time the clock must stop at

  bool safetyNet_ = true;
  // The safety net, on the script's clock as --until is: WM_QUIT at this
  // time, and the hard stop at the next.
  std::optional<uint32_t> deadline_;
  std::optional<uint32_t> hardStop_;
  bool overrunPosted_ = false;
  bool hardStopped_ = false;
  bool quitRequested_ = false;
  bool joystickPresent_ = false;
  JoystickState joystick_{};
  std::optional<Point> pointer_;  // where scripted input left the pointer
  bool frameChanged_ = false;
  bool fullscreen_ = false;
  bool keepSound_ = false;
  bool dialogAnswered_ = false;  // the open file dialog took its scripted answer
};

}  // namespace platform::detail
