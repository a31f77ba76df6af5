// The portable mixer: sound buffers converted to float once, mixed with
// linear-interpolation resampling at their playback frequency, plus the two
// line streams through their volume stages.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/audio/AudioEngine.h"

namespace platform {
namespace detail {

// One buffer's data and play state. Everything but the data is guarded by the
// device lock: the window thread changes it, the audio thread mixes it.
struct Voice {
  // Create fills this before the voice is shared, and the length stays fixed afterwards, so the
  // raw pointer MixVoice takes into it stays valid. Values lie between -1 and 1.
  std::vector<float> samples;  // interleaved, `channels` per frame
  int channels = 1;
  uint32_t frames = 0;
  uint32_t recordedRate = 0;
  uint32_t blockAlign = 1;
  // Counts the bytes as handed in, a partial last frame included, so it can exceed frames *
  // blockAlign.
  uint32_t sizeBytes = 0;

  bool playing = false;
  bool looping = false;
  // Must agree with membership in voices_: a voice listed twice would be mixed twice per block and
  // run at double speed.
  bool queued = false;    // in the mixer's list
  // The upper half is the frame index and the lower half the fraction: frame 1.5 is 0x180000000.
  uint64_t position = 0;  // frames, 32.32 fixed point
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;  // 0 = recorded rate
};

namespace {

// Turns hundredths of a decibel into an amplitude factor: -2000 gives 10^-1 = 0.1, and -600 gives
// about 0.5. At kVolumeMin and below the result is exact silence, not merely a very small factor.
float DecibelGain(int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Mixes the queued voices and the two line streams into one stereo block. Its methods take no lock
// themselves: whoever calls them or touches the public fields must hold the device lock, because
// the audio thread walks the same list.
class Mixer : public AudioSource {
 public:
  void Render(float* out, int frames) override;
  void Skip(int frames) override;

  void Queue(const std::shared_ptr<Voice>& v) {
    if (!v->queued) {
      v->queued = true;
      voices_.push_back(v);
    }
  }
  // Does nothing for a voice that DropStopped has already taken out, so Stop and the destructor
  // may call it at any time.
  void Unqueue(Voice* v) {
    if (!v->queued) return;
    v->queued = false;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [v](const std::shared_ptr<Voice>& p) { return p.get() == v; }),
                  voices_.end());
  }

  AudioDevice* device = nullptr;
  // Not owned. The index comes from LineIndex, as it does for the two volume arrays below.
  LineStream* streams[2] = {nullptr, nullptr};
  uint32_t lineLeft[2] = {kLineVolumeMax, kLineVolumeMax};
  uint32_t lineRight[2] = {kLineVolumeMax, kLineVolumeMax};
  // The player's own volumes, over what the game sets.
  float musicGain = 1.0f;
  float effectGain = 1.0f;
  bool muted = false;

 private:
  void MixVoice(Voice& v, float* out, int frames, int rate);
  // Where MixVoice would leave the voice, without mixing.
  static void SkipVoice(Voice& v, int frames, int rate);
  // Drops the voices that stopped from the list.
  void DropStopped();
  std::vector<std::shared_ptr<Voice>> voices_;
  // Kept between blocks so that the audio thread allocates only when a block is larger than those
  // before it.
  std::vector<float> scratch_;
};

Mixer& TheMixer() {
  static Mixer* mixer = new Mixer;  // lives for the whole run: the audio thread may still pull
  return *mixer;
}

// The cursor's step per output frame at the device rate, 32.32 fixed point.
// Rounded up, so that a sound never lasts a frame longer than its length.
uint64_t StepOf(const Voice& v, int rate) {
  const uint32_t freq = v.frequency ? v.frequency : v.recordedRate;
  // At 1 Hz on a 3 Hz device the step is 1431655766, and three steps just pass one frame (2^32).
  // Rounded down, three steps would end one unit short and a fourth output frame would be mixed.
  return ((static_cast<uint64_t>(freq) << 32) + static_cast<uint64_t>(rate) - 1) /
         static_cast<uint64_t>(rate);
}

void Mixer::SkipVoice(Voice& v, int frames, int rate) {
  const uint64_t length = static_cast<uint64_t>(v.frames) << 32;
  // Mixing steps the cursor once a frame and wraps it (looping) or stops
  // (played out) when it reaches the end: the same in one step.
  const uint64_t end = v.position + StepOf(v, rate) * static_cast<uint64_t>(std::max(frames, 0));
  // Landing exactly on the end counts as played out, matching the >= tests in MixVoice.
  if (end < length) {
    v.position = end;
  } else if (v.looping && length > 0) {
    // A 100-frame loop at frame 90, skipped by 256 frames at step 1, ends at 346 and so goes on
    // from frame 46.
    v.position = end % length;
  } else {
    v.playing = false;
    v.position = 0;
  }
}

// Adds the voice to what out already holds, so the caller must have cleared the block first.
void Mixer::MixVoice(Voice& v, float* out, int frames, int rate) {
  const uint64_t step = StepOf(v, rate);
  const float gain = DecibelGain(v.volume) * effectGain;
  // Pan only weakens the far side and never boosts the near one: a pan of 600 leaves the right at
  // full gain and halves the left, roughly.
  const float gl = gain * (v.pan > 0 ? DecibelGain(-v.pan) : 1.0f);
  const float gr = gain * (v.pan < 0 ? DecibelGain(v.pan) : 1.0f);
  const float* s = v.samples.data();
  const int ch = v.channels;
  const uint64_t length = static_cast<uint64_t>(v.frames) << 32;
  for (int i = 0; i < frames; ++i) {
    // Tested before reading, since SetPosition accepts an offset at the very end and a step may
    // pass the end in mid-block; either would index beyond the samples.
    if (v.position >= length) {
      if (v.looping && length > 0) {
        // A remainder rather than one subtraction, because with a very short loop a single step
        // can span several rounds.
        v.position %= length;
      } else {
        // A buffer that played out stops with its cursor back at the start.
        v.playing = false;
        v.position = 0;
        return;
      }
    }
    const uint64_t idx = v.position >> 32;
    // Scales the lower 32 bits to 0..1, so 0x80000000 lies halfway between the two frames.
    const float frac = static_cast<float>(v.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    uint64_t next = idx + 1;
    // The last frame has no successor. A loop blends into frame 0 so that the seam is smooth; a
    // single play blends the frame with itself.
    if (next >= v.frames) next = v.looping ? 0 : idx;
    const float* a = s + idx * ch;
    const float* b = s + next * ch;
    const float l = a[0] + (b[0] - a[0]) * frac;
    const float r = ch == 2 ? a[1] + (b[1] - a[1]) * frac : l;
    out[2 * i] += l * gl;
    out[2 * i + 1] += r * gr;
    v.position += step;
  }
  // Report the end (or the wrap) as soon as the last frame has been mixed.
  if (v.position >= length) {
    if (v.looping && length > 0) {
      v.position %= length;
    } else {
      v.playing = false;
      v.position = 0;
    }
  }
}

// Has to run after the loops over voices_, not inside them, since erasing invalidates their
// iterators. The index stays put after an erase because the next voice has moved into that slot.
void Mixer::DropStopped() {
  for (size_t k = 0; k < voices_.size();) {
    if (!voices_[k]->playing) {
      voices_[k]->queued = false;
      voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
      ++k;
    }
  }
}

// Moves everything on by the given number of frames without producing sound, so that positions,
// loops and ends come out as if Render had run.
void Mixer::Skip(int frames) {
  if (frames <= 0) return;
  const int rate = device ? device->SampleRate() : 44100;
  for (const std::shared_ptr<Voice>& v : voices_)
    if (v->playing) SkipVoice(*v, frames, rate);
  DropStopped();
  // The lines keep their own time (a piece's end, a track's end): they still
  // render, into a block nobody hears.
  scratch_.resize(2 * static_cast<size_t>(frames));
  for (LineStream* stream : streams)
    if (stream) stream->Render(scratch_.data(), frames);
}

void Mixer::Render(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  const int rate = device ? device->SampleRate() : 44100;
  for (const std::shared_ptr<Voice>& v : voices_)
    if (v->playing) MixVoice(*v, out, frames, rate);
  DropStopped();
  scratch_.resize(2 * static_cast<size_t>(frames));
  for (int line = 0; line < 2; ++line) {
    if (!streams[line]) continue;
    streams[line]->Render(scratch_.data(), frames);
    // The line volume is a linear factor, unlike the decibel scale of the voices: half of
    // kLineVolumeMax is half the amplitude, before the player's music volume.
    const float gl = static_cast<float>(lineLeft[line]) / kLineVolumeMax * musicGain;
    const float gr = static_cast<float>(lineRight[line]) / kLineVolumeMax * musicGain;
    for (int i = 0; i < frames; ++i) {
      out[2 * i] += scratch_[2 * i] * gl;
      out[2 * i + 1] += scratch_[2 * i + 1] * gr;
    }
  }
  // Muted, everything still plays on (ends and loops come on time), unheard.
  if (muted) std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
}

int LineIndex(MixerLine line) {
  switch (line) {
    case MixerLine::Synthesizer:
      return 0;
    case MixerLine::CompactDisc:
      return 1;
  }
  // Reached for a value outside the enumeration; callers take a negative index as a refusal and
  // must test it before using the arrays.
  return -1;
}

}  // namespace

void SetPlayerVolumes(int musicPercent, int effectPercent) {
  AudioLock lock;
  Mixer& m = TheMixer();
  m.musicGain = static_cast<float>(std::clamp(musicPercent, 0, 100)) / 100.0f;
  m.effectGain = static_cast<float>(std::clamp(effectPercent, 0, 100)) / 100.0f;
}

void SetPlayerMuted(bool muted) {
  AudioLock lock;
  TheMixer().muted = muted;
}

void AttachAudioDevice(AudioDevice* device) {
  Mixer& m = TheMixer();
  // The earlier device is released first, so that two devices do not pull from the one mixer.
  if (m.device && m.device != device) DetachAudioDevice(m.device);
  // Set before the source is handed over, so that the first block is already mixed at this
  // device's rate and not at the 44100 fallback.
  m.device = device;
  if (device) device->SetSource(&m);
}

void DetachAudioDevice(AudioDevice* device) {
  Mixer& m = TheMixer();
  // A device that was replaced may detach late; without this test it would cut off its successor.
  if (!device || m.device != device) return;
  device->SetSource(nullptr);
  m.device = nullptr;
}

AudioDevice* AttachedAudioDevice() { return TheMixer().device; }

int AudioSampleRate() {
  AudioDevice* d = TheMixer().device;
  return d ? d->SampleRate() : 44100;
}

// Remembers the device it locked, so that the destructor unlocks that same one even if another has
// been attached meanwhile.
AudioLock::AudioLock() : device_(TheMixer().device) {
  if (device_) device_->Lock();
}
AudioLock::~AudioLock() {
  if (device_) device_->Unlock();
}

void SetLineStream(MixerLine line, LineStream* stream) {
  const int i = LineIndex(line);
  if (i < 0) return;
  // Rendering holds this lock too, so once the call returns the previous stream is no longer in
  // use and its owner may destroy it.
  AudioLock lock;
  TheMixer().streams[i] = stream;
}

LineStream* GetLineStream(MixerLine line) {
  const int i = LineIndex(line);
  if (i < 0) return nullptr;
  AudioLock lock;
  return TheMixer().streams[i];
}

AudioSource& MixerSource() { return TheMixer(); }

}  // namespace detail

// ---- SoundBuffer -------------------------------------------------------------

std::unique_ptr<SoundBuffer> SoundBuffer::Create(const WaveFormat& f, const uint8_t* data,
                                                 size_t size, std::string* error) {
  auto fail = [&](const char* why) -> std::unique_ptr<SoundBuffer> {
    if (error) *error = why;
    return nullptr;
  };
  if (!detail::AttachedAudioDevice()) return fail("no audio device");
  const bool isFloat = f.formatTag == kWaveFormatIeeeFloat;
  if (f.formatTag != kWaveFormatPcm && !isFloat) return fail("neither PCM nor float sample data");
  if (f.channels != 1 && f.channels != 2) return fail("only mono and stereo are played");
  if (isFloat ? f.bitsPerSample != 32
              : (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 &&
                 f.bitsPerSample != 32))
    return fail("a sample size the mixer does not play");
  if (f.samplesPerSec < kFrequencyMin || f.samplesPerSec > kFrequencyMax)
    return fail("sample rate out of range");
  const uint32_t bytesPerSample = f.bitsPerSample / 8u;
  // 16-bit stereo, for example, must say 2 * 2 = 4; the conversion below steps through the data on
  // that assumption.
  if (f.blockAlign != f.channels * bytesPerSample)
    return fail("block alignment does not match the format");
  if (size > 0xFFFFFFFFu) return fail("sample data too large");

  auto v = std::make_shared<detail::Voice>();
  v->channels = f.channels;
  v->blockAlign = f.blockAlign;
  v->recordedRate = f.samplesPerSec;
  v->sizeBytes = static_cast<uint32_t>(size);
  v->frames = static_cast<uint32_t>(size / f.blockAlign);  // a partial last frame is not played
  const size_t count = static_cast<size_t>(v->frames) * f.channels;
  v->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * bytesPerSample;
    float value = 0;
    switch (bytesPerSample) {
      case 1:
        value = (static_cast<int>(p[0]) - 128) / 128.0f;
        break;  // 8-bit is unsigned
      case 2:
        // The cast brings back the sign: bytes 00 80 form 0x8000, which is -32768 and becomes
        // -1.0.
        value = static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
        break;
      case 3: {
        // The three bytes go into the upper part of the word so that their top bit becomes the
        // sign. The division by 256 then undoes the shift exactly: FF FF FF gives -256 and then
        // -1.
        const int32_t s24 = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) |
                                                 (uint32_t{p[2]} << 24));
        value = static_cast<float>(s24 / 256) / 8388608.0f;
        break;
      }
      default: {
        const uint32_t bits = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                              (uint32_t{p[3]} << 24);
        if (isFloat) {
          std::memcpy(&value, &bits, sizeof value);
          // A NaN would pass through clamp and spoil every sum it is mixed into.
          if (!std::isfinite(value)) value = 0;
          value = std::clamp(value, -1.0f, 1.0f);
        } else {
          // Keeps just the upper 16 bits' worth of precision: 0x40000000 becomes 16384 and then
          // 0.5.
          value = static_cast<float>(static_cast<int32_t>(bits) / 65536) / 32768.0f;
        }
      }
    }
    v->samples[i] = value;
  }
  return std::unique_ptr<SoundBuffer>(new SoundBuffer(std::move(v)));
}

SoundBuffer::SoundBuffer(std::shared_ptr<detail::Voice> voice) : voice_(std::move(voice)) {}

SoundBuffer::~SoundBuffer() {
  detail::AudioLock lock;
  // Done under the lock, so the audio thread is not in the middle of this voice and does not meet
  // it again.
  voice_->playing = false;
  detail::TheMixer().Unqueue(voice_.get());
}

// Starts from the current cursor, so it resumes after Stop. On a buffer that is already playing it
// changes nothing but the looping.
bool SoundBuffer::Play(bool loop) {
  if (!detail::AttachedAudioDevice()) return false;
  detail::AudioLock lock;
  voice_->looping = loop;
  if (voice_->frames == 0) return true;  // nothing to hear: it has ended at once
  voice_->playing = true;
  detail::TheMixer().Queue(voice_);
  return true;
}

// Leaves the cursor where it is, unlike playing out, which returns it to the start.
bool SoundBuffer::Stop() {
  detail::AudioLock lock;
  voice_->playing = false;
  detail::TheMixer().Unqueue(voice_.get());
  return true;
}

bool SoundBuffer::IsPlaying() const {
  detail::AudioLock lock;
  return voice_->playing;
}

uint32_t SoundBuffer::Position() const {
  detail::AudioLock lock;
  // Given in bytes of the original data, at a whole frame: frame 100 of 16-bit stereo reports 400.
  const uint64_t frame = std::min<uint64_t>(voice_->position >> 32, voice_->frames);
  return static_cast<uint32_t>(frame * voice_->blockAlign);
}

bool SoundBuffer::SetPosition(uint32_t byteOffset) {
  if (byteOffset > voice_->sizeBytes) return false;
  detail::AudioLock lock;
  // Rounds down to a whole frame: offset 7 with 4-byte frames gives frame 1. The fraction is
  // cleared as well.
  voice_->position = static_cast<uint64_t>(byteOffset / voice_->blockAlign) << 32;
  return true;
}

uint32_t SoundBuffer::SizeBytes() const { return voice_->sizeBytes; }

bool SoundBuffer::SetVolume(int32_t volume) {
  // A value out of range is refused and the old one stays; nothing is clamped.
  if (volume < kVolumeMin || volume > kVolumeMax) return false;
  detail::AudioLock lock;
  voice_->volume = volume;
  return true;
}

bool SoundBuffer::SetPan(int32_t pan) {
  if (pan < kPanLeft || pan > kPanRight) return false;
  detail::AudioLock lock;
  voice_->pan = pan;
  return true;
}

bool SoundBuffer::SetFrequency(uint32_t hz) {
  if (hz != kFrequencyOriginal && (hz < kFrequencyMin || hz > kFrequencyMax)) return false;
  detail::AudioLock lock;
  // The cursor counts recorded frames, not output frames, so the pitch can change during play
  // without a jump.
  voice_->frequency = hz;
  return true;
}

int32_t SoundBuffer::Volume() const {
  detail::AudioLock lock;
  return voice_->volume;
}
int32_t SoundBuffer::Pan() const {
  detail::AudioLock lock;
  return voice_->pan;
}
uint32_t SoundBuffer::Frequency() const {
  detail::AudioLock lock;
  // Reports the rate in effect, so a buffer left at its original frequency gives the recorded rate
  // and not 0.
  return voice_->frequency ? voice_->frequency : voice_->recordedRate;
}

bool AudioAvailable() { return detail::AttachedAudioDevice() != nullptr; }

bool GetLineVolume(MixerLine line, uint32_t& left, uint32_t& right) {
  const int i = detail::LineIndex(line);
  if (i < 0) return false;
  detail::AudioLock lock;
  // The value as set through SetLineVolume; the player's own volume and muting do not show here.
  left = detail::TheMixer().lineLeft[i];
  right = detail::TheMixer().lineRight[i];
  return true;
}

bool SetLineVolume(MixerLine line, uint32_t left, uint32_t right) {
  const int i = detail::LineIndex(line);
  // Both sides are checked before either is stored, so a refused call leaves the line as it was.
  if (i < 0 || left > kLineVolumeMax || right > kLineVolumeMax) return false;
  detail::AudioLock lock;
  detail::TheMixer().lineLeft[i] = left;
  detail::TheMixer().lineRight[i] = right;
  return true;
}

}  // namespace platform
