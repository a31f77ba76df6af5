// Helpers of the audio tests: temporary folders, wave and MIDI fixtures, a
// headless run whose clock the test moves, a window that records MM_MCINOTIFY.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Window.h"

namespace audiotest {

std::string MakeTempFolder(const std::string& tag);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A 16-bit PCM wave file of frames frames: a sine of the given amplitude
// (or a constant when hz is 0) on every channel.
std::vector<uint8_t> SineWave(int rate, int channels, int frames, double hz = 440,
                              double amplitude = 0.5);
// A format-1 MIDI file: one piano note of the given length at 120 bpm.
std::vector<uint8_t> OneNoteMidi(int quarterNotes = 1);

// platform::Initialize with the headless back end (and a capture file), and
// Shutdown at the end.
class HeadlessRun {
 public:
  explicit HeadlessRun(const std::string& capture = "");
  ~HeadlessRun();
  void Advance(uint32_t ms);  // moves the virtual clock (and the audio) on
  bool ok = false;
};

// A 16-bit stereo capture: frames as (left, right) pairs.
std::vector<std::pair<int16_t, int16_t>> ReadCapture(const std::string& path);
// Root-mean-square level of one channel (0 = left) over [from, to) frames.
double Rms(const std::vector<std::pair<int16_t, int16_t>>& frames, int channel, size_t from = 0,
           size_t to = SIZE_MAX);

struct Notification {
  uintptr_t code;
  intptr_t device;
};

class NotifyWindow : public platform::Window {
 public:
  NotifyWindow();
  ~NotifyWindow() override;
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;
  // Dispatches waiting messages and returns the notifications seen so far.
  const std::vector<Notification>& Pump();
  std::vector<Notification> seen;
};

}  // namespace audiotest
