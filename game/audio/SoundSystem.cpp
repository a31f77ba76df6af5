#include "game/audio/SoundSystem.h"

#include <algorithm>

#include "game/audio/AudioLog.h"
#include "game/audio/GameFiles.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/WaveFile.h"
#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/System.h"

namespace audio {

const std::array<const char*, kSoundEffectCount> SoundEffectNames = {
    "flamer.wav",   "sword.wav",    "metal.wav",    "sword3.wav",   "arrowhit.wav", "ropewhip.wav",
    "fastarw.wav",  "kyudo.wav",    "ninjahit.wav", "shot1.wav",    "knock.wav",    "punch.wav",
    "whack.wav",    "banger.wav",   "boom.wav",     "noizehit.wav", "snarehit.wav", "powerup.wav",
    "electro.wav",  "bomb.wav",     "explos3.wav",  "electrix.wav", "thunder.wav",  "thunder2.wav",
    "monster.wav",  "monster2.wav", "crunch.wav",   "magic.wav",    "paku.wav",     "sludge.wav",
    "arrrg.wav",    "monster3.wav", "swordhai.wav", "glsmash.wav",  "mizu.wav",     "close.wav",
    "creak.wav",    "creak2.wav",   "creakdoa.wav", "doashut3.wav", "doorshut.wav", "footstep.wav",
    "footstp3.wav", "latch.wav",    "obakedoa.wav", "warpout.wav",  "wibble.wav",   "hitpoint.wav",
    "healer.wav",   "refresh1.wav", "zap64.wav",    "zapper.wav",   "error.wav",
};

SoundSystem::SoundSystem(std::string gameFolder, platform::Window* window, MixerVolume* mixer)
    : gameFolder_(std::move(gameFolder)), window_(window), mixer_(mixer) {
  available_ = platform::AudioAvailable();
}

SoundSystem::~SoundSystem() { FreeAllSounds(); }

LoadedSound* SoundSystem::Find(int number) {
  for (auto& s : sounds_)
    if (s->number == number) return s.get();
  return nullptr;
}
const LoadedSound* SoundSystem::Find(int number) const {
  for (const auto& s : sounds_)
    if (s->number == number) return s.get();
  return nullptr;
}

int SoundSystem::LoadSound(const std::string& path, bool loop, bool doNotStart) {
  if (!available_) return -1;
  auto sound = std::make_unique<LoadedSound>();
  sound->fileName = path;
  WaveData wave;
  std::string error;
  // A file that is there but cannot be played is named in the log, not
  // passed over in silence.
  if (!ReadWaveFile(path, wave, &error)) {
    if (platform::FileExists(path)) platform::Log("kivora: " + path + " is not played: " + error);
    return -1;
  }
  sound->format = std::move(wave.format);
  sound->sampleData = std::move(wave.data);
  sound->buffer = platform::SoundBuffer::Create(sound->format, sound->sampleData.data(),
                                                sound->sampleData.size(), &error);
  if (!sound->buffer) {
    if (available_) platform::Log("kivora: " + path + " is not played: " + error);
    return -1;
  }
  sound->buffer->SetVolume(0);
  sound->buffer->SetPan(0);
  sound->loop = loop;

  // The smallest number no other sound holds (the new one counts as 0).
  int number = 1;
  while (number <= kMaxSoundNumber && Find(number)) ++number;
  if (number > kMaxSoundNumber) {
    // All 255 taken: a sound without a number could never be stopped or
    // freed by its caller, so it is not kept.
    return -1;
  }
  sound->number = number;
  sounds_.push_back(std::move(sound));
  if (!doNotStart) StartSound(*sounds_.back());
  return number;
}

bool SoundSystem::StartSound(LoadedSound& s) {
  if (!s.buffer) return false;
  if (s.buffer->IsPlaying()) return s.buffer->SetPosition(0);  // starts over, no second copy
  const bool ok = s.buffer->Play(s.loop);
  if (ok) s.started = true;
  return ok;
}

bool SoundSystem::StopSound(LoadedSound& s) {
  if (!s.started || !s.buffer) return true;
  const bool ok = s.buffer->Stop();
  if (ok) s.started = false;
  return ok;
}

void SoundSystem::FreeSound(int number) {
  auto it =
      std::find_if(sounds_.begin(), sounds_.end(),
                   [number](const std::unique_ptr<LoadedSound>& s) { return s->number == number; });
  if (it == sounds_.end()) return;
  StopSound(**it);
  sounds_.erase(it);
}

void SoundSystem::FreeAllSounds() {
  for (auto& s : sounds_) StopSound(*s);
  sounds_.clear();
}

bool SoundSystem::IsSoundPlaying(int number) const {
  // Waits for a sound pump messages around this call: let ended media
  // report too.
  platform::PollMedia();
  const LoadedSound* s = Find(number);
  return s && s->buffer && s->buffer->IsPlaying();
}

int SoundSystem::SetSoundVolume(int number, int volume) {
  LoadedSound* s = Find(number);
  if (!s || !s->buffer) return volume;
  return s->buffer->SetVolume(volume) ? volume : -1;
}

int SoundSystem::SetSoundPan(int number, int pan) {
  LoadedSound* s = Find(number);
  if (!s || !s->buffer) return pan;
  return s->buffer->SetPan(pan) ? pan : -1;
}

int SoundSystem::SetSoundFrequency(int number, int hz) {
  LoadedSound* s = Find(number);
  if (!s || !s->buffer) return hz;
  if (hz < 0) return -1;
  return s->buffer->SetFrequency(static_cast<uint32_t>(hz)) ? hz : -1;
}

namespace {

void PlayOnChannels(SoundSystem& sys, MixerVolume* mixer, const std::string& path,
                    std::string_view logName, const SoundParameters* p) {
  auto& ch = sys.EffectChannels();
  if (p && p->StopEffectsFirst()) {
    for (int& c : ch)
      if (c != -1) {
        sys.FreeSound(c);
        c = -1;
      }
  }
  for (int& c : ch)
    if (c != -1 && !sys.IsSoundPlaying(c)) {
      sys.FreeSound(c);
      c = -1;
    }
  auto load = [&](int& slot) {
    slot = sys.LoadSound(path, false, false);
    if (slot != -1) {
      LogSoundStarted(logName);
      if (p) ApplySoundParameters(&sys, mixer, slot, *p);
    }
  };
  for (int& c : ch)
    if (c == -1) {
      load(c);
      return;
    }
  // All three still play: the oldest channel makes room.
  sys.FreeSound(ch[0]);
  load(ch[0]);
}

}  // namespace

void SoundSystem::PlaySoundEffect(std::string_view name, const SoundParameters* p) {
  const std::string path = ResolveGameFile(gameFolder_, name);
  if (!FileExists(path) || !available_) return;
  PlayOnChannels(*this, mixer_, path, name, p);
}

void SoundSystem::PlaySystemSound(std::string_view name) {
  // The built-in effects are named as "SYS\SE\<name>" below the game, but the
  // lookup takes the part after the last backslash, so the file is found in
  // the game folder itself. Games that keep them only in SYS\SE would then
  // be silent: look there when the game folder has no such file.
  const std::string full = "SYS\\SE\\" + std::string(name);
  std::string path = ResolveGameFile(gameFolder_, full);
  if (!FileExists(path)) {
    std::optional<std::string> inSe = platform::ResolveInFolder(gameFolder_, full, true);
    if (!inSe || !FileExists(*inSe)) return;
    path = *inSe;
  }
  if (!available_) return;
  PlayOnChannels(*this, mixer_, path, full, nullptr);
}

void ApplySoundParameters(SoundSystem* sounds, MixerVolume* mixer, int number,
                          const SoundParameters& p) {
  const int balance = static_cast<int>(p.Balance());
  const int reduction = static_cast<int>(p.Reduction());
  switch (p.Target()) {
    case kTargetWavePlayer:
      if (sounds) {
        sounds->SetSoundVolume(number, -40 * reduction);
        sounds->SetSoundPan(number, 20 * (balance - 50));
      }
      break;
    case kTargetSynthesizerLine:
    case kTargetCdLine:
      if (mixer) mixer->SetLineVolume(p.Target() - 1, p.Balance(), p.Reduction());
      break;
    default:
      break;
  }
  if (sounds) sounds->SetSoundFrequency(number, static_cast<int>(70 * p.RateSteps()));
}

}  // namespace audio
