// The sound system: numbers, the three effect channels, restarts, the
// parameters of an effect, and the built-in effects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "AudioTestSupport.h"
#include "game/audio/AudioLog.h"
#include "game/audio/GameFiles.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/SoundSystem.h"

namespace {

using audio::SoundParameters;
using audio::SoundSystem;

// Gives each test a fresh folder with a one-second sound, a 100 ms sound and a damaged one. run_
// is a member, so it exists before SetUp and outlives the SoundSystem that each test makes as a
// local. The audio logs are cleared because they are shared by the whole process, and a test that
// compares SoundLog would otherwise see names from earlier tests.
class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = audiotest::MakeTempFolder("se");
    audiotest::WriteFile(folder_ + "/long.wav", audiotest::SineWave(22050, 1, 22050));  // 1 s
    audiotest::WriteFile(folder_ + "/short.wav", audiotest::SineWave(22050, 1, 2205));  // 100 ms
    // A RIFF file whose form type is not WAVE: it can be opened but not loaded, unlike
    // missing.wav, which cannot even be found.
    audiotest::WriteFile(folder_ + "/broken.wav",
                         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
    audio::ClearAudioLogs();
  }
  std::string Path(const char* name) { return folder_ + "/" + name; }
  std::string folder_;
  audiotest::HeadlessRun run_;
};

TEST_F(Sounds, NumbersAreTheSmallestFree) {
  SoundSystem s(folder_, nullptr);
  ASSERT_TRUE(s.Available());
  EXPECT_EQ(s.LoadSound(Path("long.wav"), false, true), 1);
  EXPECT_EQ(s.LoadSound(Path("long.wav"), false, true), 2);
  EXPECT_EQ(s.LoadSound(Path("long.wav"), false, true), 3);
  s.FreeSound(1);
  EXPECT_EQ(s.LoadSound(Path("long.wav"), false, true), 1);
  // With 3 and 2 both free the next sound takes 2, the lower one. Sounds 1 and 2 are then left,
  // and the two failed loads below must not add to them.
  s.FreeSound(3);
  s.FreeSound(2);
  EXPECT_EQ(s.LoadSound(Path("long.wav"), false, true), 2);
  EXPECT_EQ(s.Sounds().back()->number, 2) << "newest last";
  EXPECT_EQ(s.LoadSound(Path("broken.wav"), false, false), -1);
  EXPECT_EQ(s.LoadSound(Path("missing.wav"), false, false), -1);
  s.FreeSound(42);  // nothing there: nothing happens
  EXPECT_EQ(s.Sounds().size(), 2u);
}

// Wave files as sox writes them: 24 bits and more in the extensible format
// (with a PCM or float sub-format), 16 bits and float in the plain one.
TEST_F(Sounds, WaveFilesAsSoxWritesThem) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh)";
  struct Case {
    const char* name;
    const char* options;
    // Format tag 1 is PCM and 3 is float. The extensible files must come out with the tag of their
    // sub-format, not with the extensible tag itself.
    uint16_t tag;  // as loaded
  };
  const Case cases[] = {
      {"s24-mono.wav", "-b 24 -c 1", 1},
      {"s24-stereo.wav", "-b 24 -c 2", 1},
      {"s32.wav", "-b 32 -e signed-integer -c 2", 1},
      {"f32.wav", "-b 32 -e floating-point -c 2", 3},
      {"s16.wav", "-b 16 -c 2", 1},
      {"u8.wav", "-b 8 -c 1", 1},
  };
  SoundSystem s(folder_, nullptr);
  ASSERT_TRUE(s.Available());
  for (const Case& c : cases) {
    const std::string command = std::string("sox -n -r 22050 ") + c.options + " '" + Path(c.name) +
                                "' synth 0.1 sine 440 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The last argument is false here, so the sound starts as it is loaded; the IsPlaying check
    // below relies on that.
    const int number = s.LoadSound(Path(c.name), false, false);
    ASSERT_GT(number, 0) << c.name;
    const audio::LoadedSound* sound = s.Find(number);
    ASSERT_NE(sound, nullptr) << c.name;
    EXPECT_EQ(sound->format.formatTag, c.tag) << c.name;
    EXPECT_TRUE(sound->buffer->IsPlaying()) << c.name;
  }
}

TEST_F(Sounds, AllNumbersTaken) {
  SoundSystem s(folder_, nullptr);
  // Numbers run from 1 to 255. The load after that has a good file but no free number, so it fails
  // with -1.
  for (int i = 1; i <= 255; ++i) ASSERT_EQ(s.LoadSound(Path("short.wav"), false, true), i);
  EXPECT_EQ(s.LoadSound(Path("short.wav"), false, true), -1);
  EXPECT_EQ(s.Sounds().size(), 255u) << "a sound without a number is not kept";
}

TEST_F(Sounds, StartSoundRestartsAPlayingSound) {
  SoundSystem s(folder_, nullptr);
  const int n = s.LoadSound(Path("long.wav"), false, false);
  // The sound lasts 1000 ms. The restart comes at 500, so at 1400 it still plays, which it would
  // not without the restart, and at 1600 it is over.
  run_.Advance(500);
  audio::LoadedSound* sound = s.Find(n);
  ASSERT_TRUE(sound && sound->started);
  EXPECT_GT(sound->buffer->Position(), 0u);
  ASSERT_TRUE(s.StartSound(*sound));
  EXPECT_EQ(sound->buffer->Position(), 0u);
  run_.Advance(900);
  EXPECT_TRUE(s.IsSoundPlaying(n)) << "started over: one second from the restart";
  run_.Advance(200);
  EXPECT_FALSE(s.IsSoundPlaying(n));
  // Stopping a sound that has already ended still succeeds, and it clears the started flag.
  ASSERT_TRUE(s.StopSound(*sound));
  EXPECT_FALSE(sound->started);
}

TEST_F(Sounds, EffectChannels) {
  SoundSystem s(folder_, nullptr);
  // A reference, so the later checks see each change. An entry is the number of the sound in that
  // channel, or -1 for none.
  auto& ch = s.EffectChannels();
  EXPECT_EQ(ch, (std::array<int, 3>{-1, -1, -1}));
  s.PlaySoundEffect("long.wav", nullptr);
  s.PlaySoundEffect("long.wav", nullptr);
  s.PlaySoundEffect("long.wav", nullptr);
  EXPECT_EQ(ch, (std::array<int, 3>{1, 2, 3}));

  // A fourth while three play: channel 0's sound makes room.
  s.PlaySoundEffect("short.wav", nullptr);
  EXPECT_EQ(ch, (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(s.Find(1)->fileName, Path("short.wav"));
  EXPECT_TRUE(s.IsSoundPlaying(2) && s.IsSoundPlaying(3));

  // A missing file changes nothing, not even the ended channel 0.
  run_.Advance(200);
  EXPECT_FALSE(s.IsSoundPlaying(1));
  s.PlaySoundEffect("missing.wav", nullptr);
  EXPECT_EQ(ch, (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(s.Sounds().size(), 3u);

  // The ended channel is cleared and takes the next effect.
  s.PlaySoundEffect("short.wav", nullptr);
  EXPECT_EQ(ch, (std::array<int, 3>{1, 2, 3}));
  EXPECT_TRUE(s.IsSoundPlaying(1));

  // Bit 2 of word 2 silences all three first, then plays in channel 0.
  const SoundParameters stop{50, 4};
  s.PlaySoundEffect("short.wav", &stop);
  EXPECT_EQ(ch, (std::array<int, 3>{1, -1, -1}));
  // One sound is left, so the others were freed and not just stopped. That is also why the new
  // effect gets number 1.
  EXPECT_EQ(s.Sounds().size(), 1u);

  // The six effects that were found are logged in the order they were played; missing.wav leaves
  // no entry.
  EXPECT_EQ(audio::SoundLog(), (std::vector<std::string>{"long.wav", "long.wav", "long.wav",
                                                         "short.wav", "short.wav", "short.wav"}));
}

TEST_F(Sounds, EffectParametersSetVolumePanAndRate) {
  // Declared before the sound system, which is given a pointer to it, so the mixer is destroyed
  // after it.
  audio::MixerVolume mixer;
  ASSERT_TRUE(mixer.OpenMixer());
  SoundSystem s(folder_, nullptr, &mixer);
  // Bit 0 of word2 turns on volume and pan: the volume is -40 * reduction and the pan (balance -
  // 50) * 20, so balance 25 with reduction 50 gives -500 and -2000. The high half of word2 is the
  // rate in steps of 70 Hz, and 0 leaves the rate alone; it works without bit 0.
  struct Case {
    uint32_t balance, reduction, word2;
    int volume, pan;
    uint32_t frequency;
  } cases[] = {
      {50, 0, 1, 0, 0, 22050},
      {0, 10, 1, -400, -1000, 22050},
      {100, 100, 1, -4000, 1000, 22050},
      {25, 50, 1 | (300u << 16), -2000, -500, 21000},  // 300 steps of 70 Hz
      {0, 10, 0, 0, 0, 22050},                         // no target: only the rate word
      {0, 10, 2 | (1u << 16), 0, 0, 22050},            // 70 Hz is refused: the rate stays
      {50, 300, 1, 0, 0, 22050},                       // -12000 is refused: the volume stays
  };
  for (const Case& c : cases) {
    // Each case starts with no sounds and empty channels, so its effect lands in channel 0, where
    // the lookup below expects it.
    s.FreeAllSounds();
    s.ClearEffectChannels();
    // The first word holds the balance in its low half and the reduction in its high half: 25 and
    // 50 make 0x00320019.
    const SoundParameters p{c.balance | (c.reduction << 16), c.word2};
    s.PlaySoundEffect("long.wav", &p);
    const audio::LoadedSound* sound = s.Find(s.EffectChannels()[0]);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->buffer->Volume(), c.volume) << c.balance << "/" << c.reduction;
    EXPECT_EQ(sound->buffer->Pan(), c.pan) << c.balance << "/" << c.reduction;
    EXPECT_EQ(sound->buffer->Frequency(), c.frequency) << c.word2;
  }
  // For a sound that exists a volume below -10000 is refused with -1. For a number without a sound
  // the given value comes back.
  EXPECT_EQ(s.SetSoundVolume(s.EffectChannels()[0], -10001), -1);
  EXPECT_EQ(s.SetSoundVolume(99, -100), -100) << "no sound: nothing changes";
}

TEST_F(Sounds, SystemSoundsFromTheGameFolderOrItsSeFolder) {
  EXPECT_STREQ(audio::SoundEffectNames[0], "flamer.wav");
  EXPECT_STREQ(audio::SoundEffectNames[52], "error.wav");
  mkdir((folder_ + "/SYS").c_str(), 0755);
  mkdir((folder_ + "/SYS/SE").c_str(), 0755);
  // sword.wav is in both folders, so the path that was loaded shows which one is searched first.
  // The copy in the game folder is in capitals, so the match must also ignore case. boom.wav is
  // only in SYS/SE, and thunder.wav in neither, which leaves its channel at -1.
  audiotest::WriteFile(folder_ + "/SYS/SE/sword.wav", audiotest::SineWave(22050, 1, 2205));
  audiotest::WriteFile(folder_ + "/SWORD.WAV", audiotest::SineWave(22050, 1, 4410));
  audiotest::WriteFile(folder_ + "/SYS/SE/boom.wav", audiotest::SineWave(22050, 1, 2205));
  SoundSystem s(folder_, nullptr);
  s.PlaySystemSound("sword.wav");
  ASSERT_NE(s.EffectChannels()[0], -1);
  EXPECT_EQ(s.Find(s.EffectChannels()[0])->fileName, folder_ + "/SWORD.WAV")
      << "the game folder comes first";
  s.PlaySystemSound("boom.wav");
  ASSERT_NE(s.EffectChannels()[1], -1);
  EXPECT_EQ(s.Find(s.EffectChannels()[1])->fileName, folder_ + "/SYS/SE/boom.wav");
  s.PlaySystemSound("thunder.wav");
  EXPECT_EQ(s.EffectChannels()[2], -1);
}

TEST(GameFiles, ResolveGameFileTakesThePartAfterTheLastBackslash) {
  const std::string folder = audiotest::MakeTempFolder("resolve");
  // "表.mid": the second byte of 表 is 0x5C, a backslash if read byte-wise.
  audiotest::WriteFile(folder + "/\xe8\xa1\xa8.mid", {1});
  audiotest::WriteFile(folder + "/Walk.MID", {1});
  // Names come in as Shift-JIS, where 0x95 0x5C is one character, and go out as UTF-8 paths.
  // Folders before the last real backslash are dropped and case is matched to the file on disk. A
  // name without a file still gives a path in the folder, but ".." and a name that ends in a
  // backslash give an empty string.
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"\x95\x5c.mid", folder + "/\xe8\xa1\xa8.mid"},
      {"music\\\x95\x5c.mid", folder + "/\xe8\xa1\xa8.mid"},
      {"C:\\games\\old\\walk.mid", folder + "/Walk.MID"},
      {"walk.mid", folder + "/Walk.MID"},
      {"none.mid", folder + "/none.mid"},
      {"..", ""},
      {"a\\", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(audio::ResolveGameFile(folder, c.name), c.expected) << c.name;
  EXPECT_TRUE(audio::FileExists(folder + "/Walk.MID"));
  EXPECT_FALSE(audio::FileExists(folder + "/none.mid"));
  EXPECT_FALSE(audio::FileExists(folder)) << "a folder is not a file";
  EXPECT_FALSE(audio::FileExists(""));
}

}  // namespace
