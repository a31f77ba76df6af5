/*
 * Plays one piece of background music at a time, sending MIDI and CD music as MCI command strings
 * and handing wave music to the sound system. PlayMusic stops the old piece, picks the kind from
 * the name and records the name only once the start has succeeded. MIDI and CD pieces are started
 * with "notify", and OnMciNotify starts them again when they end. Jingles go round PlayMusic, so
 * the current name and parameters outlast them.
 */
#include "game/audio/Music.h"

#include <cctype>
#include <cstdlib>

#include "game/audio/AudioLog.h"
#include "game/audio/GameFiles.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/SoundSystem.h"
#include "platform/Media.h"
#include "platform/Messages.h"

namespace audio {

// A name of eight bytes or fewer gives 0; "12345678 05" gives 5.
int CdTrackNumberOf(std::string_view name) {
  if (name.size() <= 8) return 0;
  std::string_view s = name.substr(8);
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long value = 0;
  // The bound stops the reading before the number can overflow: the result stays below 1000000 and
  // further digits are ignored.
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && value < 100000)
    value = value * 10 + (s[i++] - '0');
  return static_cast<int>(negative ? -value : value);
}

Music::Music(std::string gameFolder, platform::Window* notifyWindow, SoundSystem* sounds,
             MixerVolume* mixer)
    : gameFolder_(std::move(gameFolder)), window_(notifyWindow), sounds_(sounds), mixer_(mixer) {
  mci_ = [](std::string_view command, std::string* answer, platform::Window* notify) {
    return platform::MciSendString(command, answer, notify);
  };
  deviceId_ = [](std::string_view alias) { return platform::MciGetDeviceID(alias); };
  platform::SetMediaFolder(gameFolder_);
}

uint32_t Music::Send(const std::string& command, std::string* answer) {
  return mci_(command, answer, window_);
}

bool Music::PlayMusic(std::string_view name, const SoundParameters* parameters, bool force) {
  platform::PollMedia();
  // The same name without force does not restart the piece; only the parameters below are applied.
  if (currentName_.empty() || currentName_ != name || force) {
    if (name == kMusicStop) {
      StopMusic();
      lastRequest_ = std::string(name.substr(0, 255));
      // Silence takes no parameters.
      if (currentName_ != name) currentName_ = std::string(name);
      return true;
    }
    // Must come before the start: StartWaveMusic overwrites waveMusicId_, and the old sound could
    // then no longer be freed.
    StopMusic();
    const bool midi = name.find(".mid") != std::string_view::npos;
    const bool wave = !midi && name.find(".wav") != std::string_view::npos;
    bool ok = false;
    if (midi) {
      ok = StartMidiMusic(name);
    } else if (wave) {
      ok = StartWaveMusic(name);
    } else {
      ok = PlayCdTrack(CdTrackNumberOf(name));
    }
    // The old piece is already silent here, but currentName_ still names it.
    if (!ok) return false;
    if (midi || wave) lastRequest_ = std::string(name.substr(0, 255));
    LogMusicStarted(name);
  }
  if (parameters) {
    ApplySoundParameters(waveMusicId_, *parameters);
    currentParameters_ = *parameters;
  }
  if (currentName_ != name) currentName_ = std::string(name);
  return true;
}

void Music::StopMusic() {
  Send("stop all");
  Send("close all");
  if (waveMusicId_ != -1) {
    if (sounds_) sounds_->FreeSound(waveMusicId_);
    waveMusicId_ = -1;
  }
}

bool Music::StartMidiMusic(std::string_view name) {
  const std::string path = ResolveGameFile(gameFolder_, name);
  // A quote would end the file name inside the command string.
  if (!FileExists(path) || path.find('"') != std::string::npos) return false;
  // Frees the alias for the open below. This also ends a CD track, but not wave music, which the
  // sound system plays.
  Send("close all");
  // A file the sequencer refuses or cannot read counts as a missing one:
  // silent, the music name unchanged, and nothing left playing whose end
  // would start it again.
  if (Send("open \"" + path + "\" type sequencer alias " + kMidiAlias) != 0) return false;
  if (Send(std::string("play ") + kMidiAlias + " from 0 notify") != 0) {
    Send(std::string("close ") + kMidiAlias);
    return false;
  }
  return true;
}

bool Music::StartWaveMusic(std::string_view name) {
  if (!sounds_) return false;
  const std::string path = ResolveGameFile(gameFolder_, name);
  if (!FileExists(path)) return false;
  waveMusicId_ = sounds_->LoadSound(path, true, false);
  return true;
}

bool Music::PlayCdTrack(int track) {
  // Only -1, no disc, is refused at once; after a failed probe (-2) the drive is still tried.
  if (cdTrackCount_ == -1) return false;
  const std::string cd = kCdAlias;
  Send("stop " + cd);
  Send("close " + cd);
  if (Send("open cdaudio alias " + cd) != 0) return false;
  if (Send("set " + cd + " time format tmsf") != 0) {
    Send("close " + cd);
    return false;
  }
  // In this time format a bare number is a track. Of 10 tracks, track 9 plays "from 9 to 10",
  // while track 10 has no next one to stop at and plays to the end of the disc.
  const std::string command = track == cdTrackCount_
                                  ? "play " + cd + " from " + std::to_string(track) + " notify"
                                  : "play " + cd + " from " + std::to_string(track) + " to " +
                                        std::to_string(track + 1) + " notify";
  if (Send(command) != 0) return false;
  // Kept for OnMciNotify, which plays this track again when it ends.
  currentCdTrack_ = track;
  return true;
}

void Music::PlaySystemMusic(int index, int mode) {
  if (index < 0 || index >= static_cast<int>(systemMusic_.size())) return;
  const data::SystemMusicEntry& e = systemMusic_[static_cast<size_t>(index)];
  const std::string& name = e.name.text;
  if (name.empty()) return;
  const SoundParameters p{e.param1, e.param2};
  // Mode 0 goes through PlayMusic and loops; any other mode is a jingle. For a MIDI jingle
  // JinglePlaying must already be set, or its end would start it again.
  if (mode == 0) {
    PlayMusic(name, &p, false);
    return;
  }
  if (name.find(".mid") != std::string::npos) {
    if ((p.Target() == kTargetSynthesizerLine || p.Target() == kTargetCdLine) && mixer_)
      mixer_->SetLineVolume(p.Target() - 1, p.Balance(), p.Reduction());
    // A missing or refused file never ends: leave no wait for it hanging.
    if (!StartMidiMusic(name)) {
      jinglePlaying_ = false;
      return;
    }
    LogMusicStarted(name);
    return;
  }
  if (sounds_) sounds_->PlaySoundEffect(name, &p);
}

void Music::SaveCurrentMusic() {
  // With no current name an earlier save stays as it is.
  if (currentName_.empty()) return;
  savedName_ = currentName_;
  savedParameters_ = currentParameters_;
  hasSaved_ = true;
}

void Music::ResumeSavedMusic() {
  if (!hasSaved_) return;
  const std::string name = savedName_;
  const SoundParameters p = savedParameters_;
  PlayMusic(name, &p, false);
  // One resume uses up the save, even when the start failed.
  hasSaved_ = false;
  savedName_.clear();
}

void Music::OnMciNotify(uintptr_t code, intptr_t deviceId) {
  if (movieHandler_ && movieHandler_()) return;
  // Music that was stopped or replaced reports another code and must not be started again.
  if (code != platform::MCI_NOTIFY_SUCCESSFUL) return;
  const auto id = static_cast<uint32_t>(deviceId);
  // The lookup gives 0 for an alias that is not open, so 0 must not count as a match.
  if (id != 0 && id == deviceId_(kCdAlias)) {
    PlayCdTrack(currentCdTrack_);
  } else if (id != 0 && id == deviceId_(kMidiAlias)) {
    if (!jinglePlaying_) {
      Send(std::string("play ") + kMidiAlias + " from 0 notify");
    } else {
      // The jingle's end only clears the flag, which is how a waiting caller learns of it.
      jinglePlaying_ = false;
    }
  }
}

// Gives the number of tracks, -1 without a disc, or -2 when a command fails. It closes every open
// device first, so it would cut off MIDI or CD music. The "wait" in each command makes the answer
// complete before it is read.
int Music::ProbeCdAudio() {
  Send("stop all wait");
  Send("close all wait");
  std::string answer;
  if (Send("open cdaudio shareable wait") != 0) return cdTrackCount_ = -2;
  if (Send("status cdaudio media present wait", &answer) != 0) return cdTrackCount_ = -2;
  if (answer != "true") return cdTrackCount_ = -1;  // no disc; the device stays open
  if (Send("status cdaudio number of tracks wait", &answer) != 0) return cdTrackCount_ = -2;
  const int tracks = std::atoi(answer.c_str());
  if (Send("close cdaudio wait") != 0) return cdTrackCount_ = -2;
  return cdTrackCount_ = tracks;
}

void Music::ApplySoundParameters(int number, const SoundParameters& p) {
  // The qualifier is needed because this method hides the namespace's function of the same name.
  audio::ApplySoundParameters(sounds_, mixer_, number, p);
}

}  // namespace audio
