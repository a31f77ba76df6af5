// The two sound source formats of a game source, compiled to the bytes of a
// game file. Errors are "file:line: message".
//
// A note list (NAME.notes -> NAME.mid) writes music in a small
// music-macro language:
//   tempo 132                  beats per minute (may appear once per file)
//   track melody channel 1 program 73 volume 100 pan 64
//   o5 l8 c d e f g4 g4 | a a a a g2    notes of the last track
// Notes: c d e f g a b, then + or # (sharp) or - (flat), then a length
// (1 2 4 8 16 32, dots allowed); r is a rest; o<n> sets the octave, < and >
// step it; l<n> the default length; v<n> the velocity (1..127); n<key>:<len>
// a note by its MIDI number (drums on channel 10); {c e g}4 a chord (< and
// > inside it voice the chord and do not change the octave after it);
// [ ... ]3 repeats; | is only for reading. Tracks play together.
//
// A wave recipe (NAME.wave -> NAME.wav): a header of "rate 22050",
// "bits 8|16" and "seed N", then segments one after the other:
//   sine|square|saw|triangle FREQ SECONDS [to FREQ] [volume V] [attack S] [decay S]
//   noise SECONDS [volume V] [attack S] [decay S] [lowpass HZ]
//   silence SECONDS
// A segment line starting with "+" mixes over the segment before it instead
// of following it. The sound rises over the attack time, then fades with the
// decay as the time constant of an exponential fade.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

bool CompileNoteList(std::string_view text, const std::string& fileName, std::vector<uint8_t>& midi,
                     std::string* error);
bool CompileWaveRecipe(std::string_view text, const std::string& fileName,
                       std::vector<uint8_t>& wave, std::string* error);

// The blank-separated words of a source line.
std::vector<std::string> SplitWords(const std::string& line);

// A RIFF WAVE file of PCM samples (interleaved, little-endian as stored).
std::vector<uint8_t> MakeWaveFile(int rate, int bits, int channels,
                                  const std::vector<uint8_t>& samples);

// One note of a MIDI track, in ticks.
struct MidiNote {
  uint32_t start = 0;
  uint32_t length = 0;
  uint8_t key = 60;
  uint8_t velocity = 100;
};
struct MidiTrack {
  uint8_t channel = 0;  // 0..15
  int program = 0;      // -1 = none
  int volume = 100;     // controller 7, -1 = none
  int pan = 64;         // controller 10, -1 = none
  std::vector<MidiNote> notes;
  uint32_t length = 0;  // the track ends here, or at its last note if later
};
// A format-1 Standard MIDI File: a tempo track, then one track each.
std::vector<uint8_t> MakeMidiFile(int ticksPerQuarter, int bpm,
                                  const std::vector<MidiTrack>& tracks);

}  // namespace pack
