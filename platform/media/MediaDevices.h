// Inside the media layer: the devices behind the command strings.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::media {

struct PlayRange {
  std::optional<uint32_t> from;
  std::optional<uint32_t> to;
};

// One open device. Every call comes from the window thread; Ended() is set by
// the audio thread when a play reaches its end and taken on the window thread.
class MediaDevice {
 public:
  virtual ~MediaDevice() = default;
  virtual uint32_t Play(const PlayRange& range) = 0;
  virtual uint32_t Stop() = 0;
  // "status <alias> <item>": item in lower case, words joined by one space.
  virtual uint32_t Status(const std::string& item, std::string* answer) = 0;
  // "set <alias> <words>".
  virtual uint32_t Set(const std::vector<std::string>& words) = 0;
  // Any other command ("window", "put", "where" for movies); words in
  // lower case except quoted ones.
  virtual uint32_t Other(const std::string& verb, const std::vector<std::string>& words,
                         std::string* answer);
  // True once after a play has run to its end.
  bool TakeEnded() { return ended_.exchange(false); }

 protected:
  std::atomic<bool> ended_{false};
};

// Movies (avivideo) are played by a device the movie player registers here;
// until one is registered, opening a movie fails. openWords are the words
// of the open command after the file name ("style", "parent" and so on).
using VideoDeviceFactory = std::unique_ptr<MediaDevice> (*)(
    const std::string& path, const std::vector<std::string>& openWords, uint32_t* error);
void SetVideoDeviceFactory(VideoDeviceFactory factory);

// The sequencer on a Standard MIDI File; nullptr with an error number when
// the file is missing or not a MIDI file.
std::unique_ptr<MediaDevice> OpenSequencer(const std::string& path, uint32_t* error);
// The CD: the track files of the media folder.
std::unique_ptr<MediaDevice> OpenCdAudio(const std::string& mediaFolder, uint32_t* error);

// Track files of a folder and its "cd" folder: index = track number, empty
// path where a track has no file. Empty when there is no track at all.
std::vector<std::string> FindTrackFiles(const std::string& folder);

// Decodes an audio file to interleaved stereo float at a given rate.
class TrackDecoder {
 public:
  static std::unique_ptr<TrackDecoder> Open(const std::string& path, int rate, std::string* error);
  virtual ~TrackDecoder() = default;
  // Fills up to frames; fewer only at the end of the file.
  virtual int Read(float* interleaved, int frames) = 0;
};

// True when the bytes are a Standard MIDI File we can hand to the synthesizer
// (an "MThd" header with at least one "MTrk" chunk, or the same wrapped in a
// RIFF "RMID" file), read through: every chunk lies inside the file and
// every event inside its track, SysEx and meta lengths included; the time is
// counted in ticks per quarter note (the synthesizer takes no time code).
[[nodiscard]] bool LooksLikeMidi(const std::vector<uint8_t>& bytes);
// Where the Standard MIDI File lies in the bytes (begin, end): all of them,
// or the data chunk of a RIFF MIDI file; none when that chunk is missing or
// runs past the end.
[[nodiscard]] std::optional<std::pair<size_t, size_t>> MidiFileSpan(
    const std::vector<uint8_t>& bytes);
// True when one track's events (the bytes of an "MTrk" chunk) all lie inside it.
[[nodiscard]] bool MidiTrackReadable(const uint8_t* track, size_t size);

}  // namespace platform::media
