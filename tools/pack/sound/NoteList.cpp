// Note lists to Standard MIDI Files.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tools/pack/sound/SoundSources.h"

namespace pack {

// Turns the text of a note list into the bytes of a MIDI file. CompileNoteList reads line by line:
// a track line opens a new Voice, and a line of notes goes to a NoteParser, which appends to the
// newest Voice and moves its time forward. Octave, default length, velocity and time live in the
// Voice, so they carry over from one line to the next. At the end MakeMidiFile turns the collected
// tracks into chunks, with TrackBody sorting the events and writing the gaps between them.
std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

namespace {

// A whole note is 1920 ticks, and a note length must divide that without remainder: 64 gives 30
// ticks and 12 gives 160, while 7 is refused.
constexpr int kTicksPerQuarter = 480;

// Seven bits go in each byte, lowest group first into buf, then out in reverse so the highest
// comes first. The top bit marks that more bytes follow: 480 becomes 0x83 0x60. Five bytes are
// enough for 32 bits.
void PutVlq(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = static_cast<uint8_t>(v & 0x7F);
  while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n) out.push_back(buf[--n]);
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The id must have four characters. The size written is that of the body alone, without the eight
// bytes of id and size.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  out.insert(out.end(), id, id + 4);
  PutBe32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

struct Event {
  // Ticks from the start of the track; TrackBody turns them into gaps.
  uint32_t time;
  int order;  // note-offs before note-ons at the same time
  std::vector<uint8_t> bytes;
};

// Takes its own copy of the events in order to sort them. The sort is stable, so events with equal
// time and order stay as they were added.
std::vector<uint8_t> TrackBody(std::vector<Event> events, uint32_t length = 0) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : a.order < b.order;
  });
  std::vector<uint8_t> body;
  uint32_t now = 0;
  for (const Event& e : events) {
    // After the sort e.time is at least now, so this unsigned difference cannot wrap.
    PutVlq(body, e.time - now);
    now = e.time;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // The end of the track keeps a closing rest: pieces loop in time.
  PutVlq(body, length > now ? length - now : 0);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  return body;
}

std::string Trim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// The limit of nine characters keeps v within an int, as 999999999 still fits. The sign counts as
// a character, and out is left alone on failure.
bool ToInt(const std::string& s, int& out) {
  if (s.empty() || s.size() > 9) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '-') {
    neg = true;
    i = 1;
  }
  if (i >= s.size()) return false;
  int v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = neg ? -v : v;
  return true;
}

struct Voice {
  MidiTrack track;
  int octave = 4;
  int length = kTicksPerQuarter;
  int velocity = 100;
  uint32_t time = 0;
};

// Parses one line by recursive descent, writing straight into the Voice it refers to. Notes added
// before an error stay there, so the caller must drop the whole result when Run fails.
class NoteParser {
 public:
  NoteParser(Voice& v, std::string where) : v_(v), where_(std::move(where)) {}

  bool Run(const std::string& s, std::string* error) {
    s_ = s;
    pos_ = 0;
    if (!Sequence(false)) {
      if (error) *error = where_ + ": " + message_;
      return false;
    }
    return true;
  }

 private:
  bool Fail(const std::string& m) {
    message_ = m;
    return false;
  }
  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  void Blanks() {
    while (pos_ < s_.size() &&
           (std::isspace(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '|'))
      ++pos_;
  }
  // Stops after six digits, so std::stoi cannot overflow. Without a digit it leaves out unchanged,
  // which the repeat count relies on for its default. A sign is not accepted.
  bool Number(int& out) {
    size_t start = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) &&
           pos_ - start < 6)
      ++pos_;
    if (start == pos_) return false;
    out = std::stoi(s_.substr(start, pos_ - start));
    return true;
  }
  // An optional length (and dots); the default length without one.
  bool Length(int& ticks) {
    int len = 0;
    if (Number(len)) {
      if (len < 1 || len > 64 || (kTicksPerQuarter * 4) % len != 0)
        return Fail("bad note length " + std::to_string(len));
      ticks = kTicksPerQuarter * 4 / len;
    } else {
      ticks = v_.length;
    }
    // Each dot adds half of what was added before: a quarter note of 480 ticks becomes 720 with
    // one dot and 840 with two.
    int add = ticks / 2;
    while (Peek('.')) {
      ++pos_;
      ticks += add;
      add /= 2;
    }
    return true;
  }
  // Expects a lower-case letter from a to g. Octave 4 puts c at 12 * 5 + 0 = 60 and a at 69. Signs
  // add up, so c++ is 62. In octave 9 the plain g is 127, the highest key, and a is refused.
  bool Key(char name, int& key) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    int k = 12 * (v_.octave + 1) + kSemitone[name - 'a'];
    while (Peek('+') || Peek('#') || Peek('-')) k += s_[pos_++] == '-' ? -1 : 1;
    if (k < 0 || k > 127) return Fail("note out of range");
    key = k;
    return true;
  }
  void Emit(int key, int ticks) {
    // The note sounds for about seven eighths of its length, 420 of 480 ticks, which leaves a gap
    // before the next one. Time is not moved here: the caller does that once, so the notes of a
    // chord share their start.
    const uint32_t gate = static_cast<uint32_t>(std::max(1, ticks - ticks / 8));
    v_.track.notes.push_back(
        {v_.time, gate, static_cast<uint8_t>(key), static_cast<uint8_t>(v_.velocity)});
  }

  // Parses up to the end of the line, or inside a repeat up to its ']'. In the latter case pos_ is
  // left on the bracket, and the caller steps over it.
  bool Sequence(bool inRepeat) {
    for (;;) {
      Blanks();
      if (pos_ >= s_.size()) return inRepeat ? Fail("'[' without ']'") : true;
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_])));
      if (c == ']') {
        if (!inRepeat) return Fail("']' without '['");
        return true;
      }
      ++pos_;
      if (c >= 'a' && c <= 'g') {
        int key = 0;
        int ticks = 0;
        if (!Key(c, key) || !Length(ticks)) return false;
        Emit(key, ticks);
        v_.time += static_cast<uint32_t>(ticks);
      } else if (c == 'r') {
        int ticks = 0;
        if (!Length(ticks)) return false;
        v_.time += static_cast<uint32_t>(ticks);
      } else if (c == 'n') {
        int key = 0;
        // Number yields no negative values, so the upper limit is the one left to check.
        if (!Number(key) || key > 127) return Fail("'n' needs a MIDI note 0..127");
        int ticks = v_.length;
        // The colon keeps the digits of the key apart from those of the length: n36:8 is key 36 as
        // an eighth, and n36 alone takes the default length.
        if (Peek(':')) {
          ++pos_;
          if (!Length(ticks)) return false;
        }
        Emit(key, ticks);
        v_.time += static_cast<uint32_t>(ticks);
      } else if (c == 'o') {
        int o = 0;
        if (!Number(o) || o > 9) return Fail("'o' needs an octave 0..9");
        v_.octave = o;
      } else if (c == '<' || c == '>') {
        v_.octave += c == '>' ? 1 : -1;
        if (v_.octave < 0 || v_.octave > 9) return Fail("octave out of range");
      } else if (c == 'l') {
        int len = 0;
        if (!Number(len) || len < 1 || len > 64 || (kTicksPerQuarter * 4) % len != 0)
          return Fail("'l' needs a length");
        v_.length = kTicksPerQuarter * 4 / len;
      } else if (c == 'v') {
        int vel = 0;
        if (!Number(vel) || vel < 1 || vel > 127) return Fail("'v' needs a velocity 1..127");
        v_.velocity = vel;
      } else if (c == '{') {
        // Octave steps inside a chord only voice the chord.
        const int octave = v_.octave;
        std::vector<int> keys;
        for (;;) {
          Blanks();
          if (pos_ >= s_.size()) return Fail("'{' without '}'");
          const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_++])));
          if (k == '}') break;
          if (k == '<' || k == '>') {
            v_.octave += k == '>' ? 1 : -1;
            if (v_.octave < 0 || v_.octave > 9) return Fail("octave out of range");
            continue;
          }
          if (k < 'a' || k > 'g') return Fail(std::string("unexpected '") + k + "' in a chord");
          int key = 0;
          if (!Key(k, key)) return false;
          keys.push_back(key);
        }
        v_.octave = octave;
        if (keys.empty()) return Fail("empty chord");
        int ticks = 0;
        if (!Length(ticks)) return false;
        for (int key : keys) Emit(key, ticks);
        v_.time += static_cast<uint32_t>(ticks);
      } else if (c == '[') {
        // The first pass has to run before the count is known, since the count stands after the
        // ']'. For [c d]3 the body is parsed once, the 3 is read, and the body is parsed twice
        // more from here. Changes to the octave or other settings carry from pass to pass, so [c
        // >]3 climbs an octave each time.
        const size_t body = pos_;
        if (!Sequence(true)) return false;
        ++pos_;  // the ']'
        int times = 2;
        Number(times);
        if (times < 1 || times > 64) return Fail("bad repeat count");
        const size_t after = pos_;
        for (int t = 1; t < times; ++t) {
          pos_ = body;
          if (!Sequence(true)) return false;
        }
        // The last replay stops on the ']', so the position must go back behind the count.
        pos_ = after;
      } else {
        return Fail(std::string("unexpected '") + s_[pos_ - 1] + "'");
      }
    }
  }

  Voice& v_;
  std::string where_;
  std::string s_;
  size_t pos_ = 0;
  std::string message_;
};

}  // namespace

std::vector<uint8_t> MakeMidiFile(int ticksPerQuarter, int bpm,
                                  const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> header;
  header.insert(header.end(), {0, 1});
  // The count includes the tempo track that is written before the others.
  header.push_back(static_cast<uint8_t>((tracks.size() + 1) >> 8));
  header.push_back(static_cast<uint8_t>(tracks.size() + 1));
  header.push_back(static_cast<uint8_t>(ticksPerQuarter >> 8));
  header.push_back(static_cast<uint8_t>(ticksPerQuarter));
  PutChunk(out, "MThd", header);

  // MIDI gives the tempo as microseconds per quarter note: 120 beats per minute is 500000. The
  // slowest tempo a note list allows, 20, gives 3000000, which fits the three bytes below.
  const uint32_t usPerQuarter = static_cast<uint32_t>(60000000 / std::max(1, bpm));
  std::vector<Event> tempo;
  tempo.push_back({0,
                   0,
                   {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                    static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)}});
  PutChunk(out, "MTrk", TrackBody(tempo));

  for (const MidiTrack& t : tracks) {
    std::vector<Event> ev;
    const uint8_t ch = t.channel & 0x0F;
    // These settings have order 0 and time 0, so they come before the first note even if it starts
    // at once. A negative value leaves the event out.
    if (t.program >= 0)
      ev.push_back(
          {0, 0, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(t.program & 0x7F)}});
    if (t.volume >= 0)
      ev.push_back(
          {0, 0, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(t.volume & 0x7F)}});
    if (t.pan >= 0)
      ev.push_back(
          {0, 0, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(t.pan & 0x7F)}});
    for (const MidiNote& n : t.notes) {
      ev.push_back({n.start, 2, {static_cast<uint8_t>(0x90 | ch), n.key, n.velocity}});
      // Order 1 puts the end of a note before a new start at the same tick; otherwise a repeated
      // key would be switched off as soon as it began.
      ev.push_back({n.start + n.length, 1, {static_cast<uint8_t>(0x80 | ch), n.key, 0}});
    }
    PutChunk(out, "MTrk", TrackBody(std::move(ev), t.length));
  }
  return out;
}

// The output midi is assigned only after the whole text has been read without error.
bool CompileNoteList(std::string_view text, const std::string& fileName, std::vector<uint8_t>& midi,
                     std::string* error) {
  int bpm = 120;
  std::vector<Voice> voices;
  size_t lineNo = 0;
  size_t start = 0;
  auto fail = [&](const std::string& m) {
    if (error) *error = fileName + ":" + std::to_string(lineNo) + ": " + m;
    return false;
  };
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (const size_t hash = line.find('#'); hash != std::string::npos) {
      // '#' after a note letter is a sharp; a comment starts at the line's
      // beginning or after a blank.
      if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))) line.resize(hash);
    }
    line = Trim(line);
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const std::vector<std::string> w = SplitWords(line);
    // The tempo is used once the text has been read, so this line may also stand after the notes.
    if (w[0] == "tempo") {
      if (w.size() != 2 || !ToInt(w[1], bpm) || bpm < 20 || bpm > 400)
        return fail("tempo needs beats per minute 20..400");
    } else if (w[0] == "track") {
      Voice v;
      // Tracks get channels in turn but skip index 9, the drum channel: the ninth track gets index
      // 8 and the tenth gets 10. A channel setting on the line replaces this.
      v.track.channel = static_cast<uint8_t>(voices.size() < 9 ? voices.size() : voices.size() + 1);
      // The name is optional and is not stored. A second word that is itself a setting is not
      // taken as a name, so the pairs start at word 1 or 2.
      const bool named = w.size() > 1 && w[1] != "channel" && w[1] != "program" &&
                         w[1] != "volume" && w[1] != "pan";
      for (size_t i = named ? 2 : 1; i < w.size(); i += 2) {
        int value = 0;
        if (i + 1 >= w.size() || !ToInt(w[i + 1], value))
          return fail("'" + w[i] + "' needs a number");
        if (w[i] == "channel") {
          if (value < 1 || value > 16) return fail("channel 1..16");
          v.track.channel = static_cast<uint8_t>(value - 1);
        } else if (w[i] == "program") {
          if (value < 0 || value > 127) return fail("program 0..127");
          v.track.program = value;
        } else if (w[i] == "volume") {
          if (value < 0 || value > 127) return fail("volume 0..127");
          v.track.volume = value;
        } else if (w[i] == "pan") {
          if (value < 0 || value > 127) return fail("pan 0..127");
          v.track.pan = value;
        } else {
          return fail("unknown track setting '" + w[i] + "'");
        }
      }
      voices.push_back(std::move(v));
    } else {
      if (voices.empty()) return fail("notes before the first 'track'");
      // A new parser is made for each line, so a chord or repeat must close on the line where it
      // opens.
      NoteParser p(voices.back(), fileName + ":" + std::to_string(lineNo));
      if (!p.Run(line, error)) return false;
    }
    if (end == text.size()) break;
  }
  if (voices.empty()) return fail("no track");
  std::vector<MidiTrack> tracks;
  for (Voice& v : voices) {
    // The time counts full note lengths and closing rests. A track of one quarter note is silent
    // from tick 420 but ends at 480, so a loop keeps its beat.
    v.track.length = v.time;
    tracks.push_back(std::move(v.track));
  }
  midi = MakeMidiFile(kTicksPerQuarter, bpm, tracks);
  return true;
}

}  // namespace pack
