#include "game/audio/AudioLog.h"

#include "platform/Cp932.h"

namespace audio {
namespace {

// A long run plays a lot of sounds; the dump keeps the most recent ones.
constexpr size_t kMaxEntries = 100000;

std::vector<std::string>& Music() {
  static std::vector<std::string> log;
  return log;
}
std::vector<std::string>& Sound() {
  static std::vector<std::string> log;
  return log;
}
void Append(std::vector<std::string>& log, std::string_view name) {
  if (log.size() >= kMaxEntries) log.erase(log.begin(), log.begin() + kMaxEntries / 10);
  log.push_back(platform::Cp932ToUtf8(name));
}

}  // namespace

const std::vector<std::string>& MusicLog() { return Music(); }
const std::vector<std::string>& SoundLog() { return Sound(); }
void LogMusicStarted(std::string_view name) { Append(Music(), name); }
void LogSoundStarted(std::string_view name) { Append(Sound(), name); }
void ClearAudioLogs() {
  Music().clear();
  Sound().clear();
}

}  // namespace audio
