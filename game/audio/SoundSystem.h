// Wave sounds addressed by number 1..255: each file read whole into memory
// and given a buffer of its own; sound effects on three effect channels, so
// that at most three sound at once. Wave music is a looping sound outside the
// channels.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/audio/SoundParameters.h"
#include "platform/Audio.h"

namespace platform {
class Window;
}

namespace audio {

class MixerVolume;

// Names of the built-in effects; battle actions and animations name an
// effect by its index here and play it with PlaySystemSound.
constexpr size_t kSoundEffectCount = 53;
extern const std::array<const char*, kSoundEffectCount> SoundEffectNames;

constexpr int kEffectChannelCount = 3;
constexpr int kMaxSoundNumber = 255;

struct LoadedSound {
  std::vector<uint8_t> sampleData;
  platform::WaveFormat format;
  bool loop = false;
  bool started = false;
  bool hardware = false;  // never: our buffers live in the mixer
  int number = 0;
  std::unique_ptr<platform::SoundBuffer> buffer;
  std::string fileName;  // the native path it was loaded from
};

class SoundSystem {
 public:
  // CreateSoundSystem: silent (every load fails) without an audio device.
  // The mixer, when given, receives the line settings of sound parameters.
  SoundSystem(std::string gameFolder, platform::Window* window, MixerVolume* mixer = nullptr);
  ~SoundSystem();  // DestroySoundSystem
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  bool Available() const { return available_; }

  // Loads a wave file (native path); its number, or -1.
  int LoadSound(const std::string& path, bool loop, bool doNotStart);
  bool StartSound(LoadedSound& sound);
  bool StopSound(LoadedSound& sound);
  void FreeSound(int number);
  void FreeAllSounds();
  bool IsSoundPlaying(int number) const;
  // Each returns the value set, -1 when it was refused; a number without a
  // sound changes nothing (and gives the value back).
  int SetSoundVolume(int number, int volume);
  int SetSoundPan(int number, int pan);
  int SetSoundFrequency(int number, int hz);

  // Plays a game file (CP932 name, resolved in the game folder) on the
  // effect channels.
  void PlaySoundEffect(std::string_view cp932Name, const SoundParameters* parameters);
  // A built-in effect, from the game's SYS\SE folder.
  void PlaySystemSound(std::string_view cp932Name);

  // The effect channels' sound numbers, -1 when free.
  std::array<int, kEffectChannelCount>& EffectChannels() { return channels_; }
  void ClearEffectChannels() { channels_.fill(-1); }

  LoadedSound* Find(int number);
  const LoadedSound* Find(int number) const;
  const std::vector<std::unique_ptr<LoadedSound>>& Sounds() const { return sounds_; }
  const std::string& GameFolder() const { return gameFolder_; }
  void SetMixer(MixerVolume* mixer) { mixer_ = mixer; }
  platform::Window* GetWindow() const { return window_; }

 private:
  std::string gameFolder_;
  platform::Window* window_;
  MixerVolume* mixer_;
  bool available_ = false;
  std::vector<std::unique_ptr<LoadedSound>> sounds_;  // oldest first
  std::array<int, kEffectChannelCount> channels_{-1, -1, -1};
};

// Applies the sound parameters to a sound (target 1: its volume and pan) or
// to a mixer line (targets 2 and 3), and the rate word to the sound's
// frequency. Either pointer may be null.
void ApplySoundParameters(SoundSystem* sounds, MixerVolume* mixer, int number,
                          const SoundParameters& p);

}  // namespace audio
