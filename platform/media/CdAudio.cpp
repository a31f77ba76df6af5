// The CD audio device. There are no audio CDs any more: a game's "disc" is
// the set of track files in its folder or its "cd" folder (track02.ogg,
// Track03.FLAC, ...). Track 1 of such a disc is usually the data track and
// has no file; playing a track without a file fails like a data track does.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/audio/AudioEngine.h"
#include "platform/media/MediaDevices.h"

namespace platform::media {
namespace {

constexpr int kMaxTrack = 99;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "trackNN.ext" with a known extension gives NN (1..99), else 0.
int TrackNumberOf(const std::string& name) {
  const std::string n = Lower(name);
  if (n.rfind("track", 0) != 0) return 0;
  size_t i = 5;
  int number = 0;
  size_t digits = 0;
  // At most three digits are read. "track002.ogg" is track 2 and "track100.ogg" is over the limit;
  // in "track0021.ogg" the fourth digit becomes part of the extension, which then matches nothing.
  while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i])) && digits < 3) {
    number = number * 10 + (n[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || number < 1 || number > kMaxTrack) return 0;
  // The extension has to follow the digits directly, so "track02 intro.ogg" is not a track.
  const std::string ext = n.substr(i);
  if (ext != ".ogg" && ext != ".flac" && ext != ".wav" && ext != ".mp3") return 0;
  return number;
}

// Adds to what tracks already holds: the index is the track number, slot 0 stays unused, and an
// empty path means no file. A folder that cannot be opened changes nothing.
void ScanFolder(const std::string& folder, std::vector<std::string>& tracks) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());  // a stable choice when two files claim one track
  for (const std::string& name : names) {
    const int t = TrackNumberOf(name);
    if (t == 0) continue;
    const std::string path = JoinPath(folder, name);
    if (!FileExists(path)) continue;
    // The list grows only as far as the highest track found. If that is track 3, it has four
    // slots, and those of tracks 1 and 2 stay empty unless they have files.
    if (tracks.size() <= static_cast<size_t>(t)) tracks.resize(static_cast<size_t>(t) + 1);
    // A slot already filled is kept. Of "track02.flac" and "track02.ogg" the first in sorted order
    // wins, and a folder scanned earlier wins over a later one.
    if (tracks[static_cast<size_t>(t)].empty()) tracks[static_cast<size_t>(t)] = path;
  }
}

// The CD line's stream: the tracks of one play, one after the other.
class CdStream : public detail::LineStream {
 public:
  // The first call creates the stream and registers it for the CD line. All CD devices share this
  // one stream.
  static CdStream& Get() {
    static CdStream* stream = [] {
      auto* s = new CdStream;  // lives for the whole run, like the mixer
      detail::SetLineStream(MixerLine::CompactDisc, s);
      return s;
    }();
    return *stream;
  }

  // With the audio lock held.
  // Both hand back the decoders they replace, to be closed outside the lock.
  std::vector<std::unique_ptr<TrackDecoder>> Start(std::vector<std::unique_ptr<TrackDecoder>> queue,
                                                   std::atomic<bool>* ended) {
    // After the swap queue holds the decoders of the earlier play, which go back to the caller.
    std::swap(queue_, queue);
    current_ = 0;
    // The address of a device's ended flag serves two ends: Render reports the end through it, and
    // Stop and Playing recognise the owner by it.
    owner_ = ended;
    return queue;
  }
  std::vector<std::unique_ptr<TrackDecoder>> Stop(std::atomic<bool>* owner) {
    std::vector<std::unique_ptr<TrackDecoder>> old;
    // A device that no longer owns the stream must not stop it: another device may have started
    // its own play since.
    if (owner_ != owner) return old;
    std::swap(queue_, old);
    current_ = 0;
    owner_ = nullptr;
    return old;
  }
  bool Playing(std::atomic<bool>* owner) const {
    return owner_ == owner && current_ < queue_.size();
  }

  void Render(float* out, int frames) override {
    int done = 0;
    while (done < frames && current_ < queue_.size()) {
      // The samples are stereo pairs, hence the factor 2. If 512 frames are wanted and a track
      // yields its last 200, the next track fills the other 312 from out + 400, with no gap
      // between them.
      const int got = queue_[current_]->Read(out + 2 * done, frames - done);
      done += got;
      // Fewer frames than asked for count as the end of the track. A track that ends exactly with
      // the buffer is found out on the next call, when it yields nothing.
      if (done < frames) {
        ++current_;
        // Reached once for each play, since the loop does not run again once current_ has passed
        // the last track. The flag is only set here; the device's owner picks it up later from
        // outside the mixing.
        if (current_ == queue_.size() && owner_) owner_->store(true);
      }
    }
    // Whatever the tracks did not fill becomes silence, which also covers a stream with nothing to
    // play.
    std::fill(out + 2 * done, out + 2 * frames, 0.0f);
  }

 private:
  std::vector<std::unique_ptr<TrackDecoder>> queue_;
  size_t current_ = 0;
  std::atomic<bool>* owner_ = nullptr;
};

class CdDevice : public MediaDevice {
 public:
  explicit CdDevice(std::vector<std::string> tracks) : tracks_(std::move(tracks)) {}
  // The stream may still hold the address of ended_. Stopping takes it back, or Render would later
  // write into a destroyed device.
  ~CdDevice() override { Stop(); }

  // The highest track number, not the number of files: a disc with only track05.ogg has 5 tracks.
  int TrackCount() const { return tracks_.empty() ? 0 : static_cast<int>(tracks_.size()) - 1; }

  uint32_t Play(const PlayRange& range) override {
    if (TrackCount() == 0) return MCIERR_DEVICE_NOT_READY;
    // Positions are in tracks/minutes/seconds/frames, the track in the low
    // byte; only whole tracks are played.
    if (!tmsf_ && (range.from || range.to)) return MCIERR_UNSUPPORTED_FUNCTION;
    // The minutes, seconds and frames above the low byte are ignored. "to" is exclusive: from 2 to
    // 4 plays tracks 2 and 3. The default, one past the last track, plays through to the end.
    const int from = range.from ? static_cast<int>(*range.from & 0xFF) : 1;
    const int to = range.to ? static_cast<int>(*range.to & 0xFF) : TrackCount() + 1;
    if (from < 1 || from > TrackCount() || to <= from || to > TrackCount() + 1)
      return MCIERR_OUTOFRANGE;
    if (tracks_[static_cast<size_t>(from)].empty()) return MCIERR_HARDWARE;  // a data track
    std::vector<std::unique_ptr<TrackDecoder>> queue;
    for (int t = from; t < to; ++t) {
      const std::string& path = tracks_[static_cast<size_t>(t)];
      // Only the first track has to be playable. Later ones that have no file or fail to open are
      // left out, and the play goes on with the next.
      if (path.empty()) continue;
      std::string why;
      // The decoders are opened before the lock is taken, so slow file access does not hold up the
      // mixing. An error here also leaves a play already running untouched.
      std::unique_ptr<TrackDecoder> d = TrackDecoder::Open(path, detail::AudioSampleRate(), &why);
      if (!d) {
        Log("cd audio: " + path + " cannot be played (" + why + ")");
        if (t == from) return MCIERR_HARDWARE;
        continue;
      }
      queue.push_back(std::move(d));
    }
    CdStream& s = CdStream::Get();
    std::vector<std::unique_ptr<TrackDecoder>> old;
    {
      detail::AudioLock lock;
      // The flag is cleared under the same lock that swaps the queue, so an end of the earlier
      // play cannot be mistaken for the end of this one. old is declared outside the block, so its
      // decoders close after the lock is released.
      ended_.store(false);
      old = s.Start(std::move(queue), &ended_);
    }
    return 0;
  }

  uint32_t Stop() override {
    std::vector<std::unique_ptr<TrackDecoder>> old;
    {
      detail::AudioLock lock;
      old = CdStream::Get().Stop(&ended_);
      // Clears an end that was reported but not yet picked up; otherwise the stopped play would
      // later pass as finished.
      ended_.store(false);
    }
    return 0;
  }

  uint32_t Status(const std::string& item, std::string* answer) override {
    std::string value;
    if (item == "media present") {
      value = TrackCount() > 0 ? "true" : "false";
    } else if (item == "number of tracks") {
      if (TrackCount() == 0) return MCIERR_DEVICE_NOT_READY;
      value = std::to_string(TrackCount());
    } else if (item == "ready") {
      value = TrackCount() > 0 ? "true" : "false";
    } else if (item == "mode") {
      // The lock is needed because Render moves the stream's position while the audio runs.
      detail::AudioLock lock;
      value = TrackCount() == 0                  ? "not ready"
              : CdStream::Get().Playing(&ended_) ? "playing"
                                                 : "stopped";
    } else if (item == "time format") {
      value = tmsf_ ? "tmsf" : "msf";
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    if (answer) *answer = value;
    return 0;
  }

  uint32_t Set(const std::vector<std::string>& words) override {
    if (words.size() == 3 && words[0] == "time" && words[1] == "format") {
      if (words[2] == "tmsf") {
        tmsf_ = true;
        return 0;
      }
      if (words[2] == "msf" || words[2] == "milliseconds" || words[2] == "ms") {
        // These formats are accepted, but Play then refuses any from or to.
        tmsf_ = false;
        return 0;
      }
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    // Taken without effect, so that games which open the door or switch the sound channels do not
    // see an error.
    if (!words.empty() && (words[0] == "door" || words[0] == "audio")) return 0;
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }

 private:
  std::vector<std::string> tracks_;
  bool tmsf_ = false;
};

}  // namespace

// The paths are indexed by track number. The folder itself is scanned first, so its files win over
// those of the same track in a "cd" folder.
std::vector<std::string> FindTrackFiles(const std::string& folder) {
  std::vector<std::string> tracks;
  if (folder.empty()) return tracks;
  ScanFolder(folder, tracks);
  // The "cd" folder, in any case.
  DIR* dir = opendir(folder.c_str());
  std::vector<std::string> subfolders;
  if (dir) {
    while (dirent* e = readdir(dir))
      if (Lower(e->d_name) == "cd") subfolders.emplace_back(e->d_name);
    closedir(dir);
  }
  // Several spellings can exist side by side where file names are case-sensitive. Sorting puts
  // "CD" before "cd", whatever order the directory gives them in.
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& sub : subfolders)
    if (IsDirectory(JoinPath(folder, sub))) ScanFolder(JoinPath(folder, sub), tracks);
  return tracks;
}

std::unique_ptr<MediaDevice> OpenCdAudio(const std::string& mediaFolder, uint32_t*) {
  // The device opens even when no track is found; the lack of a disc shows in "media present" and
  // in the error from Play.
  return std::make_unique<CdDevice>(FindTrackFiles(mediaFolder));
}

}  // namespace platform::media
