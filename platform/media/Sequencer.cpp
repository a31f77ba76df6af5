// The MIDI sequencer device: FluidSynth with a General MIDI SoundFont,
// rendered inside our audio callback. FluidSynth runs no audio driver and no
// timer thread of its own: its MIDI player is timed by the samples we render,
// so it keeps step with the device (and with the virtual clock headless).
#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backends/Backend.h"
#include "platform/media/AlsaMidi.h"
#include "platform/media/MediaDevices.h"

namespace platform {

std::string FindSoundFont(const std::string& preferred) {
  if (!preferred.empty()) return FileExists(preferred) ? preferred : std::string();
  static const char* const kFolders[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
  static const char* const kNames[] = {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2"};
  for (const char* name : kNames)
    for (const char* folder : kFolders) {
      const std::string path = JoinPath(folder, name);
      if (FileExists(path)) return path;
    }
  return {};
}

namespace media {
namespace {

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t ReadVlq(const std::vector<uint8_t>& b, size_t& p, size_t end, bool& ok) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) {
      ok = false;
      return 0;
    }
    const uint8_t c = b[p++];
    v = (v << 7) | (c & 0x7F);
    if (!(c & 0x80)) return v;
  }
  ok = false;
  return 0;
}

// Where a Standard MIDI File ends: the tick of its last track's end, and
// that time in microseconds through the file's tempo changes. There the
// piece is over (the synthesizer's release tails are not part of it).
struct SongLength {
  uint32_t endTick = 0;
  uint64_t microseconds = 0;
};

SongLength MeasureSong(const std::vector<uint8_t>& b) {
  SongLength song;
  if (b.size() < 14) return song;
  const uint16_t division = static_cast<uint16_t>((b[12] << 8) | b[13]);
  std::vector<std::pair<uint32_t, uint32_t>> tempos;  // tick, microseconds per quarter
  size_t pos = 8 + ReadBe32(b.data() + 4);
  while (pos + 8 <= b.size()) {
    const uint32_t size = ReadBe32(b.data() + pos + 4);
    const size_t start = pos + 8;
    const size_t end = start + std::min<size_t>(size, b.size() - start);
    if (std::memcmp(b.data() + pos, "MTrk", 4) == 0) {
      size_t p = start;
      uint32_t now = 0;
      uint8_t running = 0;
      bool ok = true;
      while (p < end && ok) {
        now += ReadVlq(b, p, end, ok);
        if (!ok || p >= end) break;
        uint8_t status = b[p];
        if (status & 0x80) {
          ++p;
        } else {
          status = running;  // running status: the byte is data
        }
        if (status == 0xFF) {
          if (p >= end) break;
          const uint8_t type = b[p++];
          const uint32_t len = ReadVlq(b, p, end, ok);
          if (type == 0x2F) break;
          if (type == 0x51 && len == 3 && p + 3 <= end)
            tempos.emplace_back(now, (uint32_t{b[p]} << 16) | (uint32_t{b[p + 1]} << 8) | b[p + 2]);
          p += len;
        } else if (status == 0xF0 || status == 0xF7) {
          p += ReadVlq(b, p, end, ok);
        } else if (status >= 0x80) {
          running = status;
          const uint8_t kind = status & 0xF0;
          p += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        } else {
          break;  // data without a status: the rest of the track is unreadable
        }
      }
      song.endTick = std::max(song.endTick, now);
    }
    if (size > b.size() - start) break;
    pos = start + size;
  }
  if (division & 0x8000) {
    // Time code: frames per second and ticks per frame.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = division & 0xFF;
    if (fps > 0 && perFrame > 0)
      song.microseconds =
          static_cast<uint64_t>(song.endTick) * 1000000u / static_cast<uint64_t>(fps * perFrame);
    return song;
  }
  const uint64_t ticksPerQuarter = division ? division : 96;
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  uint64_t us = 0;
  uint32_t tick = 0;
  uint32_t tempo = 500000;  // 120 beats per minute until told otherwise
  for (const auto& [at, value] : tempos) {
    if (at >= song.endTick) break;
    us += static_cast<uint64_t>(at - tick) * tempo / ticksPerQuarter;
    tick = at;
    tempo = value;
  }
  song.microseconds = us + static_cast<uint64_t>(song.endTick - tick) * tempo / ticksPerQuarter;
  return song;
}

// The one synthesizer of the program, made at the first open: loading a
// SoundFont takes a while, so it is done once.
class Synth : public detail::LineStream {
 public:
  static Synth& Get() {
    static Synth* synth = new Synth;  // the audio thread may pull until the end of the run
    return *synth;
  }

  // Chooses how the next pieces play and makes the synthesizer when they
  // need it. A headless run that keeps no sound needs only the timing of
  // the pieces: they end and loop on the virtual clock without the cost of
  // synthesizing them.
  bool Ready() {
    const bool timingOnly = !detail::CurrentBackendObject().KeepsSound();
    if (!timingOnly && !synth_ && !tried_) Create();
    {
      detail::AudioLock lock;
      timingOnly_ = timingOnly;
    }
    if (!registered_) {
      detail::SetLineStream(MixerLine::Synthesizer, this);
      registered_ = true;
    }
    return timingOnly || synth_ != nullptr;
  }

  // Replaces the player by a new one on the file and starts it. Called with
  // the audio lock held.
  bool StartPlayer(const std::vector<uint8_t>& midi, const SongLength& song,
                   std::atomic<bool>* ended) {
    DropPlayer();
    if (timingOnly_) {
      timedFrames_ = static_cast<int64_t>(
          (song.microseconds * static_cast<uint64_t>(detail::AudioSampleRate()) + 999999) /
          1000000);
      timedPlaying_ = true;
      ended_ = ended;
      return true;
    }
    fluid_synth_system_reset(synth_);
    player_ = new_fluid_player(synth_);
    if (!player_) return false;
    // Sent out, the events still come from FluidSynth's player, on the
    // sample clock of our stream: the piece keeps its time and its end.
    if (alsa_) fluid_player_set_playback_callback(player_, &Synth::ToAlsa, this);
    if (fluid_player_add_mem(player_, midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK) {
      DropPlayer();
      return false;
    }
    ended_ = ended;
    endTick_ = song.endTick;
    return true;
  }

  // Called with the audio lock held.
  void StopPlayer(std::atomic<bool>* owner) {
    if (ended_ != owner) return;
    DropPlayer();
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
    if (alsa_) alsa_->Silence();
  }

  bool Playing(std::atomic<bool>* owner) const {
    return ended_ == owner && (player_ != nullptr || timedPlaying_);
  }

  void Render(float* out, int frames) override {
    if (timingOnly_) {
      std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
      if (timedPlaying_ && !reported_) {
        timedFrames_ -= frames;
        if (timedFrames_ <= 0) {
          if (ended_) ended_->store(true);
          reported_ = true;
        }
      }
      return;
    }
    // Nothing playing and every voice gone: silence without running the
    // synthesizer (only the last of its reverb tail is lost).
    if (!synth_ || (!player_ && fluid_synth_get_active_voice_count(synth_) == 0)) {
      std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
      return;
    }
    fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2);
    // FluidSynth's player only reports done once the last notes have died
    // away, seconds later: the piece ends at its last track's end.
    if (player_ && !reported_) {
      const bool done = fluid_player_get_status(player_) == FLUID_PLAYER_DONE;
      const uint32_t tick =
          static_cast<uint32_t>(std::max(0, fluid_player_get_current_tick(player_)));
      if (done || tick >= endTick_) {
        // A player done before its first tick refused the file: that is no
        // end to report, or the piece would be started again at once, as
        // often as blocks are rendered. It stays silent.
        const bool refused = done && tick == 0 && endTick_ > 0;
        // The player is deleted on the window thread; here we only report.
        if (ended_ && !refused) ended_->store(true);
        reported_ = true;
      }
    }
  }

 private:
  static int ToAlsa(void* data, fluid_midi_event_t* event) {
    auto* self = static_cast<Synth*>(data);
    const int type = fluid_midi_event_get_type(event);
    const int channel = fluid_midi_event_get_channel(event);
    if (type < 0x80 || type > 0xE0) return FLUID_OK;
    if (type == 0xE0) {
      self->alsa_->Pitch(channel, fluid_midi_event_get_pitch(event));
    } else {
      self->alsa_->Send(static_cast<uint8_t>(type | (channel & 0x0F)),
                        static_cast<uint8_t>(fluid_midi_event_get_key(event) & 0x7F),
                        static_cast<uint8_t>(fluid_midi_event_get_velocity(event) & 0x7F));
    }
    return FLUID_OK;
  }

  void DropPlayer() {
    timedPlaying_ = false;
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
      player_ = nullptr;
    }
    ended_ = nullptr;
    reported_ = false;
  }

  void Create() {
    tried_ = true;
    // FluidSynth's own messages go nowhere: a missing instrument is not worth a
    // line per note; what matters we log ourselves.
    fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) return;
    fluid_settings_setnum(settings_, "synth.sample-rate", detail::AudioSampleRate());
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings_, "synth.gain", 0.6);
    fluid_synth_t* synth = new_fluid_synth(settings_);
    if (!synth) {
      Log("music: the MIDI synthesizer could not be started; MIDI music is silent");
      return;
    }
    const std::string& out = CurrentOptions().comforts.midiOut;
    bool external = false;
    if (out.rfind("alsa:", 0) == 0) {
      const int client = std::atoi(out.c_str() + 5);
      const int port = std::atoi(out.c_str() + out.rfind(':') + 1);
      std::string why;
      alsa_ = media::AlsaMidiOut::Open(client, port, &why);
      if (alsa_)
        Log("music: MIDI goes to the ALSA port " + out.substr(5));
      else
        Log("music: " + why + "; playing MIDI with the built-in synthesizer");
      external = alsa_ != nullptr;
    } else if (out == "none") {
      Log("music: MIDI output is off (midi = none); MIDI music is silent");
      external = true;
    }
    const std::string font = external ? std::string() : FindSoundFont(CurrentOptions().soundfont);
    bool loaded = false;
    if (external) {
      // The synthesizer only keeps the time.
    } else if (font.empty()) {
      // "SoundFont がないので音楽は鳴りません (README を参照)"
      ShowNotice(TrUtf8(
          "SoundFont \xe3\x81\x8c\xe3\x81\xaa\xe3\x81\x84\xe3\x81\xae\xe3\x81\xa7\xe9\x9f\xb3"
          "\xe6\xa5\xbd\xe3\x81\xaf\xe9\xb3\xb4\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93 "
          "(README \xe3\x82\x92\xe5\x8f\x82\xe7\x85\xa7)"));
      Log(CurrentOptions().soundfont.empty()
              ? "music: no General MIDI SoundFont found, MIDI music is silent: install "
                "timgm6mb-soundfont or fluid-soundfont-gm, give --soundfont FILE, or send MIDI "
                "to a synthesizer with --midi alsa:CLIENT:PORT (kivora --midi list)"
              : "music: the SoundFont " + CurrentOptions().soundfont +
                    " does not exist; MIDI music is silent");
    } else if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
      Log("music: the SoundFont " + font + " could not be loaded; MIDI music is silent");
    } else {
      loaded = true;
    }
    // Without instruments nothing ever sounds: the effects would only work
    // through silence in every block.
    if (!loaded) {
      fluid_synth_reverb_on(synth, -1, 0);
      fluid_synth_chorus_on(synth, -1, 0);
    }
    // Without a SoundFont the synthesizer still keeps time, so pieces end
    // and loop as usual, only silently.
    detail::AudioLock lock;
    synth_ = synth;
  }

  std::unique_ptr<media::AlsaMidiOut> alsa_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  std::atomic<bool>* ended_ = nullptr;  // the device that owns the player
  uint32_t endTick_ = 0;
  bool reported_ = false;
  bool timingOnly_ = false;
  bool tried_ = false;
  bool registered_ = false;
  bool timedPlaying_ = false;
  int64_t timedFrames_ = 0;
};

class SequencerDevice : public MediaDevice {
 public:
  explicit SequencerDevice(std::vector<uint8_t> midi)
      : midi_(std::move(midi)), song_(MeasureSong(midi_)) {}
  ~SequencerDevice() override { Stop(); }

  uint32_t Play(const PlayRange& range) override {
    // Only "from 0" (or no position) is meaningful for our callers; other
    // positions start from the beginning as well.
    (void)range;
    Synth& s = Synth::Get();
    if (!s.Ready()) return MCIERR_HARDWARE;
    detail::AudioLock lock;
    ended_.store(false);
    return s.StartPlayer(midi_, song_, &ended_) ? 0 : MCIERR_INVALID_FILE;
  }

  uint32_t Stop() override {
    detail::AudioLock lock;
    Synth::Get().StopPlayer(&ended_);
    ended_.store(false);
    return 0;
  }

  uint32_t Status(const std::string& item, std::string* answer) override {
    std::string value;
    if (item == "mode") {
      detail::AudioLock lock;
      value = Synth::Get().Playing(&ended_) ? "playing" : "stopped";
    } else if (item == "ready" || item == "media present") {
      value = "true";
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    if (answer) *answer = value;
    return 0;
  }

  uint32_t Set(const std::vector<std::string>& words) override {
    // "set MUSIC time format milliseconds" and the like: accepted, positions
    // are not used.
    return words.empty() ? MCIERR_MISSING_PARAMETER : 0;
  }

 private:
  std::vector<uint8_t> midi_;
  SongLength song_;
};

}  // namespace

std::optional<std::pair<size_t, size_t>> MidiFileSpan(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "RMID", 4) != 0)
    return std::make_pair(size_t{0}, b.size());
  // RIFF MIDI: the file is the "data" chunk.
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint32_t size = ReadLe32(b.data() + pos + 4);
    if (size > b.size() - pos - 8) return std::nullopt;
    if (std::memcmp(b.data() + pos, "data", 4) == 0) return std::make_pair(pos + 8, pos + 8 + size);
    pos += 8 + size + (size & 1);
  }
  return std::nullopt;
}

bool MidiTrackReadable(const uint8_t* p, size_t size) {
  size_t i = 0;
  uint8_t running = 0;
  auto vlq = [&](uint32_t& v) {
    v = 0;
    for (int n = 0; n < 4; ++n) {
      if (i >= size) return false;
      const uint8_t c = p[i++];
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  };
  while (i < size) {
    uint32_t delta = 0;
    if (!vlq(delta) || i >= size) return false;
    uint8_t status = p[i];
    if (status & 0x80) {
      ++i;
    } else if (running != 0) {
      status = running;  // running status: the byte is data
    } else {
      return false;  // data without a status
    }
    uint32_t length = 0;
    if (status == 0xFF) {
      if (i >= size) return false;
      const uint8_t type = p[i++];
      if (!vlq(length) || length > size - i) return false;
      i += length;
      running = 0;
      if (type == 0x2F) return true;  // the end of the track: the rest is not read
    } else if (status == 0xF0 || status == 0xF7) {
      // A SysEx says how long it is: that must be inside the track, or the
      // synthesizer would take the claim at its word.
      if (!vlq(length) || length > size - i) return false;
      i += length;
      running = 0;
    } else if (status > 0xF0) {
      return false;  // system messages have no place in a file
    } else {
      running = status;
      const size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (data > size - i) return false;
      i += data;
    }
  }
  return true;  // no end event: the track ends with its chunk
}

bool LooksLikeMidi(const std::vector<uint8_t>& b) {
  const std::optional<std::pair<size_t, size_t>> span = MidiFileSpan(b);
  if (!span) return false;
  const auto [start, end] = *span;
  if (end - start < 14 || std::memcmp(b.data() + start, "MThd", 4) != 0) return false;
  const uint32_t headerSize = ReadBe32(b.data() + start + 4);
  if (headerSize < 6 || headerSize > end - start - 8) return false;
  const uint16_t division = static_cast<uint16_t>((b[start + 12] << 8) | b[start + 13]);
  if (division == 0) return false;  // no tick length: nothing could be timed
  // Time-code division (frames per second and ticks per frame): the
  // synthesizer's player does not take it and would end every play at once.
  if (division & 0x8000) return false;
  size_t pos = start + 8 + headerSize;
  int tracks = 0;
  // Every chunk must lie inside the file and every track must read to its
  // end; a few bytes after the last chunk are left alone.
  while (pos + 8 <= end) {
    const uint32_t size = ReadBe32(b.data() + pos + 4);
    if (size > end - pos - 8) return false;
    if (std::memcmp(b.data() + pos, "MTrk", 4) == 0) {
      if (!MidiTrackReadable(b.data() + pos + 8, size)) return false;
      ++tracks;
    }
    pos += 8 + size;
  }
  return tracks > 0;
}

std::unique_ptr<MediaDevice> OpenSequencer(const std::string& path, uint32_t* error) {
  std::optional<Bytes> bytes = ReadWholeFile(path, 16u << 20);
  if (!bytes) {
    *error = MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  // The synthesizer trusts what a file declares; a file it would refuse
  // or misread is refused here, as unreadable.
  if (!LooksLikeMidi(*bytes)) {
    *error = MCIERR_INVALID_FILE;
    return nullptr;
  }
  // A RIFF MIDI file is handed over as its inner Standard MIDI File.
  const auto [start, end] = *MidiFileSpan(*bytes);
  if (start != 0 || end != bytes->size())
    *bytes = Bytes(bytes->begin() + static_cast<std::ptrdiff_t>(start),
                   bytes->begin() + static_cast<std::ptrdiff_t>(end));
  // A piece without any length would end, and loop, at every block of
  // sound: there is nothing to play.
  if (MeasureSong(*bytes).microseconds == 0) {
    *error = MCIERR_INVALID_FILE;
    return nullptr;
  }
  if (!Synth::Get().Ready()) {
    *error = MCIERR_CANNOT_LOAD_DRIVER;
    return nullptr;
  }
  return std::make_unique<SequencerDevice>(std::move(*bytes));
}

}  // namespace media
}  // namespace platform
