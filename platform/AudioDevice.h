// The audio output of the back end: one stereo float stream pulled from a
// source that portable code mixes. The sdl back end pulls from its audio
// thread; the headless one pulls as the virtual clock advances (and can
// capture the mix to a WAV file).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills frames stereo frames (interleaved L, R) in -1..1. Runs on the audio
  // thread in the sdl back end: take the device lock for shared state.
  virtual void Render(float* interleaved, int frames) = 0;
  // Moves on by frames that nobody hears (the blocks fast-forward leaves
  // out, a run without a sound device): the state Render would leave, with
  // as little of its work as the source can spare.
  virtual void Skip(int frames) {
    std::vector<float> unheard(2 * static_cast<size_t>(frames > 0 ? frames : 0));
    Render(unheard.data(), frames);
  }
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int SampleRate() const = 0;         // the device's real rate
  virtual int FramesPerCallback() const = 0;  // at most 1024 at 44.1 kHz
  virtual void SetSource(AudioSource* source) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Headless: render the stream up to this virtual time.
  virtual void AdvanceTo(uint32_t /*ticks*/) {}
};

AudioDevice& GetAudioDevice();

}  // namespace platform
