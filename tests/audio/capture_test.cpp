// What a headless run writes with an audio capture: MIDI through the
// synthesizer, a battle sound, and the balance of a wave effect.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AudioTestSupport.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "platform/Media.h"

namespace {

TEST(Capture, MidiMusicAndABattleSoundAreHeard) {
  if (platform::FindSoundFont("").empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  const std::string folder = audiotest::MakeTempFolder("capture");
  audiotest::WriteFile(folder + "/battle.mid", audiotest::OneNoteMidi(2));
  mkdir((folder + "/SYS").c_str(), 0755);
  mkdir((folder + "/SYS/SE").c_str(), 0755);
  audiotest::WriteFile(folder + "/SYS/SE/sword.wav", audiotest::SineWave(22050, 1, 4410, 880, 0.6));
  const std::string wav = folder + "/capture.wav";
  {
    // run is declared first and so destroyed last: sounds and music go while the platform is still
    // up. The capture is read only after this block.
    audiotest::HeadlessRun run(wav);
    audio::SoundSystem sounds(folder, nullptr);
    audio::Music music(folder, nullptr, &sounds, nullptr);
    ASSERT_TRUE(music.PlayMusic("battle.mid", nullptr, false));
    run.Advance(1000);
    music.StopMusic();
    run.Advance(1000);  // the notes' release dies away
    sounds.PlaySystemSound("sword.wav");
    run.Advance(500);
  }
  const auto frames = audiotest::ReadCapture(wav);
  // 2500 ms at 44100 Hz are 110250 frames, so frame 88200 is the moment, two seconds in, when the
  // sword starts.
  ASSERT_EQ(frames.size(), 2500u * 441 / 10);
  EXPECT_GT(audiotest::Rms(frames, 0, 0, 44100), 0.01) << "the MIDI music";
  // The last 100 ms before the sword.
  EXPECT_LT(audiotest::Rms(frames, 0, 88200 - 4410, 88200), 0.001) << "silent after the stop";
  // sword.wav lasts 4410 / 22050 s = 200 ms, or 8820 captured frames. A sine of amplitude 0.6 has
  // a level of about 0.42, well above the limit.
  EXPECT_GT(audiotest::Rms(frames, 0, 88200, 88200 + 8820), 0.2) << "the sword";
}

TEST(Capture, BalanceZeroIsLouderOnTheLeft) {
  const std::string folder = audiotest::MakeTempFolder("balance");
  audiotest::WriteFile(folder + "/hit.wav", audiotest::SineWave(22050, 1, 22050, 440, 0.5));
  const std::string wav = folder + "/capture.wav";
  {
    audiotest::HeadlessRun run(wav);
    audio::SoundSystem sounds(folder, nullptr);
    const audio::SoundParameters left{0, 1};  // balance 0, full volume, the wave player
    sounds.PlaySoundEffect("hit.wav", &left);
    run.Advance(500);
  }
  const auto frames = audiotest::ReadCapture(wav);
  // hit.wav lasts a second, longer than the run, so the tone fills the capture and its level can
  // be taken over all frames; 0.5 / sqrt(2) is about 0.35.
  const double l = audiotest::Rms(frames, 0);
  const double r = audiotest::Rms(frames, 1);
  EXPECT_GT(l, 0.3);
  // 10 dB down is a factor of 10^(-10/20) = 0.316.
  EXPECT_NEAR(r / l, 0.316, 0.01) << "pan -1000: the right channel is 10 dB down";
}

}  // namespace
