// Sound buffers and the two music lines of our own mixer.
//
// A SoundBuffer is a static buffer of PCM sample data (8, 16, 24 or 32 bit
// integers or 32-bit floats, mono or stereo, any rate) with volume in hundredths of a decibel, pan
// and playback frequency, that plays once or looping and reports its position and whether it still
// plays. The mixer mixes every playing buffer together with the MIDI synthesizer line and the CD
// line; each line passes through a volume stage of 0..65535 per channel, which stands in for the
// sound card's mixer controls.
//
// All of this is used from the window thread only; the mixing itself runs in
// the audio device's callback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A wave format as a RIFF "fmt " chunk stores it.
struct WaveFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  std::vector<uint8_t> extra;  // the bytes after the 16-bit extra-size word
};

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;

// Limits a buffer accepts (outside them a setter refuses the value).
constexpr int32_t kVolumeMin = -10000;  // hundredths of a decibel; silence
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;

namespace detail {
struct Voice;
}

class SoundBuffer {
 public:
  // Creates a buffer holding a copy of the sample data. Fails (nullptr, with
  // a reason) without an audio device or for a format the mixer cannot play:
  // anything but 8-, 16-, 24- or 32-bit PCM or 32-bit float with one or two
  // channels at 100..200000 Hz and a block alignment of channels x bytes per
  // sample. Compressed formats (ADPCM and the like) are not played.
  static std::unique_ptr<SoundBuffer> Create(const WaveFormat& format, const uint8_t* data,
                                             size_t size, std::string* error);
  ~SoundBuffer();  // stops it
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Starts playing from the current position (once, or looping).
  bool Play(bool loop);
  bool Stop();
  bool IsPlaying() const;
  // Play position in bytes of the sample data.
  uint32_t Position() const;
  bool SetPosition(uint32_t byteOffset);
  uint32_t SizeBytes() const;

  // Volume in hundredths of a decibel (-10000..0), pan (-10000 left ..
  // 10000 right: the other side is attenuated by that many hundredths of a
  // decibel), frequency in Hz (0 = the recorded rate, else 100..200000).
  // A value outside these ranges is refused (false) and changes nothing.
  bool SetVolume(int32_t volume);
  bool SetPan(int32_t pan);
  bool SetFrequency(uint32_t hz);
  int32_t Volume() const;
  int32_t Pan() const;
  uint32_t Frequency() const;  // the rate in use

 private:
  explicit SoundBuffer(std::shared_ptr<detail::Voice> voice);
  std::shared_ptr<detail::Voice> voice_;
};

// True while an audio device is attached (buffers can be created).
bool AudioAvailable();

// ---- the two mixer lines ---------------------------------------------------
enum class MixerLine : int { Synthesizer = 1, CompactDisc = 2 };

constexpr uint32_t kLineVolumeMin = 0;
constexpr uint32_t kLineVolumeMax = 65535;
constexpr int kLineChannels = 2;

// Reads and writes the volume stage of a line: one value per channel, left
// then right. Values above the maximum are refused. Both lines start at full
// volume.
bool GetLineVolume(MixerLine line, uint32_t& left, uint32_t& right);
bool SetLineVolume(MixerLine line, uint32_t left, uint32_t right);

}  // namespace platform
