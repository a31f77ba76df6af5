// Placeholder until the headless audio device is written: a silent device.
#include <memory>

#include "platform/backends/Backend.h"

namespace platform::detail {
namespace {
class SilentDevice : public AudioDevice {
 public:
  int SampleRate() const override { return 44100; }
  int FramesPerCallback() const override { return 1024; }
  void SetSource(AudioSource*) override {}
  void Lock() override {}
  void Unlock() override {}
};
}  // namespace

std::unique_ptr<AudioDevice> CreateHeadlessAudioDevice(const Options&) {
  return std::make_unique<SilentDevice>();
}
}  // namespace platform::detail
