// The headless audio device: no sound card. The mix is rendered as the virtual
// clock advances, exactly the frames of the elapsed time, so play positions and
// "still playing" follow the virtual clock. With --audio-capture the mix is
// written to a 16-bit stereo WAV file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Media.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backends/Backend.h"

namespace platform::detail {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

class HeadlessDevice : public AudioDevice {
 public:
  explicit HeadlessDevice(const Options& options) {
    if (!options.audioCapture.empty()) {
      capture_ = std::fopen(options.audioCapture.c_str(), "wb");
      if (capture_) {
        WriteHeader();
      } else {
        Log("audio: cannot write the audio capture " + options.audioCapture);
      }
    }
    AttachAudioDevice(this);
  }
  ~HeadlessDevice() override {
    DetachAudioDevice(this);
    if (capture_) {
      WriteHeader();
      std::fclose(capture_);
    }
  }

  int SampleRate() const override { return kRate; }
  int FramesPerCallback() const override { return kBlock; }
  void SetSource(AudioSource* source) override { source_ = source; }
  void Lock() override {}
  void Unlock() override {}

  void AdvanceTo(uint32_t ticks) override {
    const uint64_t target = static_cast<uint64_t>(ticks) * kRate / 1000;
    while (rendered_ < target) {
      const int n = static_cast<int>(std::min<uint64_t>(kBlock, target - rendered_));
      if (capture_) {
        block_.assign(2 * static_cast<size_t>(n), 0.0f);
        if (source_) source_->Render(block_.data(), n);
        Capture(n);
      } else if (source_) {
        source_->Skip(n);  // nobody hears it: only the play positions move on
      }
      rendered_ += static_cast<uint64_t>(n);
    }
    // The clock only moves on the window thread: a good moment to turn ended
    // plays into their notifications.
    PollMedia();
  }

 private:
  void Capture(int frames) {
    pcm_.resize(4 * static_cast<size_t>(frames));
    for (int i = 0; i < 2 * frames; ++i) {
      const float s = std::clamp(block_[static_cast<size_t>(i)], -1.0f, 1.0f);
      const int16_t v = static_cast<int16_t>(std::lround(s * 32767.0f));
      pcm_[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
      pcm_[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    // Keep the file valid: past 4 GiB the sizes would wrap, so stop there.
    if (dataBytes_ + pcm_.size() > 0xFFFFFF00u) return;
    std::fwrite(pcm_.data(), 1, pcm_.size(), capture_);
    const uint32_t before = dataBytes_;
    dataBytes_ += static_cast<uint32_t>(pcm_.size());
    // The header follows every second of sound, so a run that is cut short
    // still leaves a file that reads back.
    if (dataBytes_ / (kRate * 4) != before / (kRate * 4)) WriteHeader();
  }

  void WriteHeader() {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V', 'E', 'f', 'm',
                     't', ' ', 16,  0,   0, 0, 1,  0, 2,   0,   0,   0,   0,   0,
                     0,   0,   0,   0,   4, 0, 16, 0, 'd', 'a', 't', 'a'};
    PutLe32(h + 4, 36 + dataBytes_);
    PutLe32(h + 24, kRate);
    PutLe32(h + 28, kRate * 4);
    PutLe32(h + 40, dataBytes_);
    std::fseek(capture_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, capture_);
    std::fseek(capture_, 0, SEEK_END);
    std::fflush(capture_);
  }

  AudioSource* source_ = nullptr;
  uint64_t rendered_ = 0;
  std::vector<float> block_;
  std::vector<uint8_t> pcm_;
  std::FILE* capture_ = nullptr;
  uint32_t dataBytes_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateHeadlessAudioDevice(const Options& options) {
  return std::make_unique<HeadlessDevice>(options);
}

}  // namespace platform::detail
