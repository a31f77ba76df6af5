// What the game has played, for the state dump: every music name started
// (MIDI, wave, CD track, jingle) and every sound file started, as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace audio {

const std::vector<std::string>& MusicLog();
const std::vector<std::string>& SoundLog();
void LogMusicStarted(std::string_view cp932Name);
void LogSoundStarted(std::string_view cp932Name);
void ClearAudioLogs();

}  // namespace audio
