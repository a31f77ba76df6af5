// The sound compiler: note lists to MIDI files, wave recipes to wave files,
// and errors that name the file and line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "AudioTestSupport.h"
#include "game/audio/WaveFile.h"
#include "platform/media/MediaDevices.h"
#include "tools/pack/sound/SoundCompiler.h"
#include "tools/pack/sound/SoundSources.h"

namespace {

// The notes of a MIDI file as "ch key start end" in ticks, from its tracks.
std::vector<std::string> NotesOf(const std::vector<uint8_t>& m,
                                 std::vector<uint32_t>* trackEnds = nullptr) {
  std::vector<std::string> notes;
  // The file header takes 14 bytes: a 4-byte tag, a 4-byte size and 6 bytes of data. The track
  // chunks follow, each with the same 8 bytes of tag and big-endian size.
  size_t pos = 14;
  while (pos + 8 <= m.size()) {
    const uint32_t size =
        (uint32_t{m[pos + 4]} << 24) | (m[pos + 5] << 16) | (m[pos + 6] << 8) | m[pos + 7];
    size_t p = pos + 8;
    const size_t end = p + size;
    uint32_t now = 0;
    // Start tick of each note, keyed by channel * 128 + key, so the same key on two channels stays
    // apart: channel 9, key 36 is entry 1188.
    std::map<int, uint32_t> on;
    while (p < end) {
      // Delta times hold seven bits a byte, and a set high bit means another byte follows: 0x83
      // 0x60 gives 3 * 128 + 96 = 480 ticks.
      uint32_t delta = 0;
      while (m[p] & 0x80) delta = (delta << 7) | (m[p++] & 0x7F);
      delta = (delta << 7) | m[p++];
      now += delta;
      // A status byte is read for each event, so the tracks must not use running status.
      const uint8_t status = m[p++];
      if (status == 0xFF) {
        // In a meta event m[p] is the type and m[p + 1] the length, taken as one byte. Type 0x2F
        // ends the track, and the time reached there is the track's length.
        const uint8_t len = m[p + 1];
        if (m[p] == 0x2F && trackEnds) trackEnds->push_back(now);
        p += 2 + len;
      } else if ((status & 0xF0) == 0xC0) {
        p += 1;
      } else {
        const int ch = status & 0x0F;
        const int key = m[p];
        // A note is listed when its note-off comes, so the result is ordered by end within a
        // track. A note-on with velocity 0 would count as a start here, not as an end.
        if ((status & 0xF0) == 0x90) on[ch * 128 + key] = now;
        if ((status & 0xF0) == 0x80)
          notes.push_back(std::to_string(ch) + " " + std::to_string(key) + " " +
                          std::to_string(on[ch * 128 + key]) + " " + std::to_string(now));
        p += 2;
      }
    }
    pos = end;
  }
  return notes;
}

TEST(SoundCompiler, NoteListsBecomeMidi) {
  // The expected ticks follow from 480 to a quarter note, with each note sounding for seven
  // eighths of its length: c is 0 to 420, d8 480 to 690, and the dotted e8. takes 360 ticks and
  // sounds for 315. The '>' inside the chord ends with it, as the c8 after it is key 60 again. In
  // the bass '>' and '<' stay in force: c+ is 73, b- is 70.
  const std::string text =
      "# a test piece\n"
      "tempo 100\n"
      "track lead channel 2 program 73\n"
      "o4 l4 c d8 e8. | r4 {c e >c}2 c8\n"
      "track bass channel 10\n"
      "[n36:8 r8]2 > c+ < b-16\n";
  std::vector<uint8_t> midi;
  std::string error;
  ASSERT_TRUE(pack::CompileNoteList(text, "sound/t.notes", midi, &error)) << error;
  EXPECT_TRUE(platform::media::LooksLikeMidi(midi));
  // The first entry is a track without notes, which ends at tick 0. The lead ends at 2520 + 240 =
  // 2760, the bass at 1440 + 120 = 1560.
  std::vector<uint32_t> ends;
  EXPECT_EQ(
      NotesOf(midi, &ends),
      (std::vector<std::string>{"1 60 0 420", "1 62 480 690", "1 64 720 1035", "1 60 1560 2400",
                                "1 64 1560 2400", "1 72 1560 2400", "1 60 2520 2730", "9 36 0 210",
                                "9 36 480 690", "9 73 960 1380", "9 70 1440 1545"}));
  // Each track ends where its last note or rest does, so a piece loops in time.
  EXPECT_EQ(ends, (std::vector<uint32_t>{0, 2760, 1560}));
}

TEST(SoundCompiler, ErrorsNameFileAndLine) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"c d e\n", "sound/x.notes:1: notes before the first 'track'"},
      {"tempo 100\ntrack\nc7\n", "sound/x.notes:3: bad note length 7"},
      {"track\n\nc d [e f\n", "sound/x.notes:3: '[' without ']'"},
      {"track channel 17\n", "sound/x.notes:1: channel 1..16"},
      {"track\no4 b+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n",
       "sound/x.notes:2: note out of range"},
      {"track\nc ! d\n", "sound/x.notes:2: unexpected '!'"},
      {"tempo 100\n", "sound/x.notes:2: no track"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> midi;
    std::string error;
    EXPECT_FALSE(pack::CompileNoteList(c.text, "sound/x.notes", midi, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::vector<uint8_t> wave;
  std::string error;
  // Half of 22050 is 11025, so a sine of 20000 Hz is refused.
  EXPECT_FALSE(pack::CompileWaveRecipe("rate 22050\nsine 20000 0.1\n", "se/a.wave", wave, &error));
  EXPECT_EQ(error, "se/a.wave:2: sine needs a frequency below half the rate and a duration");
  EXPECT_FALSE(pack::CompileWaveRecipe("noise 0.1 wobble 3\n", "se/a.wave", wave, &error));
  EXPECT_EQ(error, "se/a.wave:1: unknown setting 'wobble' for noise");
  EXPECT_FALSE(pack::CompileWaveRecipe("+ noise 0.1\n", "se/a.wave", wave, &error));
  EXPECT_EQ(error, "se/a.wave:1: '+' needs a segment before it");
  EXPECT_FALSE(pack::CompileWaveRecipe("sine 440 0.1\nrate 8000\n", "se/a.wave", wave, &error));
  EXPECT_EQ(error, "se/a.wave:2: 'rate' must come before the segments");
}

TEST(SoundCompiler, WaveRecipesBecomeWaveFiles) {
  const std::string text =
      "rate 11025\nbits 8\n"
      "square 440 0.2 volume 0.5\n"
      "+ noise 0.1 decay 0.02 lowpass 3000\n"
      "silence 0.1\n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(pack::CompileWaveRecipe(text, "se/a.wave", bytes, &error)) << error;
  audio::WaveData w;
  ASSERT_TRUE(audio::ReadWaveFile(bytes, w, &error)) << error;
  EXPECT_EQ(w.format.samplesPerSec, 11025u);
  EXPECT_EQ(w.format.bitsPerSample, 8);
  EXPECT_EQ(w.format.channels, 1);
  // The '+' segment is mixed over the square wave and adds no length: 2205 samples of square plus
  // 1102 of silence make 3307.
  ASSERT_EQ(w.data.size(), static_cast<size_t>(11025 * 0.2) + static_cast<size_t>(11025 * 0.1));
  int loud = 0;
  // 8-bit samples are unsigned with 128 as silence, so loudness is the distance from 128. The
  // limit of 1500 out of 2205 leaves room for samples where the noise pulls the square wave
  // towards the middle.
  for (size_t i = 0; i < 2205; ++i) loud += std::abs(w.data[i] - 128) > 40;
  EXPECT_GT(loud, 1500) << "the square wave";
  for (size_t i = 2205; i < w.data.size(); ++i)
    ASSERT_EQ(w.data[i], 128) << "the silence, at " << i;
}

TEST(SoundCompiler, FolderKeepsItsLayout) {
  const std::string src = audiotest::MakeTempFolder("soundsrc");
  const std::string out = audiotest::MakeTempFolder("soundout");
  // mkdir makes one level at a time, so SYS has to exist before SYS/SE.
  mkdir((src + "/SYS").c_str(), 0755);
  mkdir((src + "/SYS/SE").c_str(), 0755);
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the compiler reads it.
  std::ofstream(src + "/walk.notes") << "track\nc d e\n";
  std::ofstream(src + "/SYS/SE/boom.wave") << "noise 0.1\n";
  std::ofstream(src + "/README.txt") << "notes\n";
  std::string error;
  ASSERT_TRUE(pack::CompileSoundFolder(src, out, &error)) << error;
  struct stat st {};
  EXPECT_EQ(stat((out + "/walk.mid").c_str(), &st), 0);
  EXPECT_EQ(stat((out + "/SYS/SE/boom.wav").c_str(), &st), 0);
  EXPECT_NE(stat((out + "/README.txt").c_str(), &st), 0);

  std::ofstream(src + "/SYS/SE/bad.wave") << "noise 0.1\nsine\n";
  EXPECT_FALSE(pack::CompileSoundFolder(src, out, &error));
  EXPECT_NE(error.find("SYS/SE/bad.wave:2:"), std::string::npos) << error;
}

}  // namespace
