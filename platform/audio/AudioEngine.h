// Inside the platform layer: how the audio devices, the mixer and the media
// devices meet. The device factories attach their device here; the mixer is
// the device's source and mixes the sound buffers and the two line streams.
#pragma once

#include <cstdint>

#include "platform/Audio.h"
#include "platform/AudioDevice.h"

namespace platform::detail {

// A stream that feeds one mixer line (the MIDI synthesizer, the CD tracks).
// Render runs with the device lock held (on the audio thread in the sdl back
// end): it must not block, allocate much or call back into the window side.
class LineStream {
 public:
  virtual ~LineStream() = default;
  // Writes (overwrites) frames stereo frames at the device rate.
  virtual void Render(float* interleaved, int frames) = 0;
};

// Called by the device factories' devices when they come and go.
void AttachAudioDevice(AudioDevice* device);
void DetachAudioDevice(AudioDevice* device);
AudioDevice* AttachedAudioDevice();
// The attached device's rate, 44100 without one.
int AudioSampleRate();

// Holds the device lock for a scope (nothing without a device).
class AudioLock {
 public:
  AudioLock();
  ~AudioLock();
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  AudioDevice* device_;
};

// Installs the stream of a line, nullptr removes it. Takes the lock itself.
void SetLineStream(MixerLine line, LineStream* stream);
LineStream* GetLineStream(MixerLine line);

// The player's music (both lines) and effect volumes in percent over the
// game's, and muting (focus lost). Take the lock themselves.
void SetPlayerVolumes(int musicPercent, int effectPercent);
void SetPlayerMuted(bool muted);

// The mixer as an audio source (for tests that render without a device).
AudioSource& MixerSource();

}  // namespace platform::detail
