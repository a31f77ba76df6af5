// Background music: one piece at a time, named by a text. A name containing
// ".mid" is a MIDI file and one containing ".wav" a wave file (both looked up
// in the game folder); any other name is a track of the game's CD, numbered
// from its ninth character on; "演奏停止" is silence. MIDI and CD music loop
// through their end notification, wave music loops as a looping sound.
// Jingles (the encounter and the inn fanfares) play once.
//
// The game window makes one at start-up (after the sound system and the
// mixer), gives it the project's system music table, calls ProbeCdAudio once,
// hands every MM_MCINOTIFY it receives to OnMciNotify, and stops the music
// when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/audio/SoundParameters.h"
#include "game/data/ProjectFile.h"

namespace platform {
class Window;
}

namespace audio {

class SoundSystem;
class MixerVolume;

// "演奏停止" (stop playing): the music name of silence.
inline constexpr std::string_view kMusicStop = "\x89\x89\x91\x74\x92\xe2\x8e\x7e";

// MCI device aliases.
inline constexpr const char* kMidiAlias = "MUSIC";
inline constexpr const char* kCdAlias = "CDMUSIC";

class Music {
 public:
  using MciSender = std::function<uint32_t(std::string_view command, std::string* answer,
                                           platform::Window* notify)>;

  // notifyWindow receives MM_MCINOTIFY (hand it to OnMciNotify). The sound
  // system and the mixer may be null (and be changed later).
  Music(std::string gameFolder, platform::Window* notifyWindow, SoundSystem* sounds,
        MixerVolume* mixer);

  void SetSoundSystem(SoundSystem* sounds) { sounds_ = sounds; }
  void SetMixer(MixerVolume* mixer) { mixer_ = mixer; }
  void SetSystemMusic(const std::array<data::SystemMusicEntry, data::kSystemMusicCount>& entries) {
    systemMusic_ = entries;
  }
  // The table as events have changed it (what a saved game keeps).
  const std::array<data::SystemMusicEntry, data::kSystemMusicCount>& SystemMusic() const {
    return systemMusic_;
  }
  // Replaces the media command interface (tests record the commands).
  void SetMciSender(MciSender sender) { mci_ = std::move(sender); }
  void SetDeviceIdLookup(std::function<uint32_t(std::string_view alias)> lookup) {
    deviceId_ = std::move(lookup);
  }
  // Asked first by OnMciNotify: true when an open movie took the notification.
  void SetMovieNotifyHandler(std::function<bool()> handler) { movieHandler_ = std::move(handler); }

  // Names are CP932. Returns false when the start failed (nothing changed
  // then but the old music being stopped).
  bool PlayMusic(std::string_view name, const SoundParameters* parameters, bool force);
  void StopMusic();
  // Entry 0..11 of the system music table; mode 0 plays it as music, mode 1
  // as a jingle (the caller sets JinglePlaying first).
  void PlaySystemMusic(int index, int mode);
  void SaveCurrentMusic();
  void ResumeSavedMusic();
  // The game window's MM_MCINOTIFY handler: wParam, lParam.
  void OnMciNotify(uintptr_t code, intptr_t deviceId);
  // Start-up test of the CD; sets and returns CdTrackCount.
  int ProbeCdAudio();
  void ApplySoundParameters(int soundNumber, const SoundParameters& parameters);

  // ---- state ----
  const std::string& CurrentMusicName() const { return currentName_; }
  void SetCurrentMusicName(std::string name) { currentName_ = std::move(name); }  // loading a game
  const SoundParameters& CurrentMusicParameters() const { return currentParameters_; }
  void SetCurrentMusicParameters(const SoundParameters& p) { currentParameters_ = p; }
  const std::string& LastMusicRequest() const { return lastRequest_; }
  int WaveMusicId() const { return waveMusicId_; }
  bool JinglePlaying() const { return jinglePlaying_; }
  void SetJinglePlaying(bool playing) { jinglePlaying_ = playing; }
  int CdTrackCount() const { return cdTrackCount_; }
  void SetCdTrackCount(int count) { cdTrackCount_ = count; }
  int CurrentCdTrack() const { return currentCdTrack_; }
  bool HasSavedMusic() const { return hasSaved_; }
  const std::string& SavedMusicName() const { return savedName_; }
  const SoundParameters& SavedMusicParameters() const { return savedParameters_; }

 private:
  bool StartMidiMusic(std::string_view name);
  bool StartWaveMusic(std::string_view name);
  bool PlayCdTrack(int track);
  uint32_t Send(const std::string& command, std::string* answer = nullptr);

  std::string gameFolder_;
  platform::Window* window_;
  SoundSystem* sounds_;
  MixerVolume* mixer_;
  std::array<data::SystemMusicEntry, data::kSystemMusicCount> systemMusic_{};
  MciSender mci_;
  std::function<uint32_t(std::string_view)> deviceId_;
  std::function<bool()> movieHandler_;

  std::string currentName_{kMusicStop};
  SoundParameters currentParameters_{};
  std::string lastRequest_;
  int waveMusicId_ = -1;
  bool jinglePlaying_ = false;
  int cdTrackCount_ = -2;
  int currentCdTrack_ = 0;
  bool hasSaved_ = false;
  std::string savedName_;
  SoundParameters savedParameters_{};
};

// The number a CD track name gives: the decimal number read from its ninth
// character on (leading blanks and a sign allowed); 0 when there is none.
int CdTrackNumberOf(std::string_view name);

}  // namespace audio
