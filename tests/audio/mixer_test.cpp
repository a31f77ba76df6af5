// Sound buffers in the portable mixer: play time on the virtual clock,
// resampling, looping, gains of volume, pan and the line stages, and the
// formats and values a buffer refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/Audio.h"
#include "platform/audio/AudioEngine.h"

namespace {

using platform::SoundBuffer;
using platform::WaveFormat;

// The derived fields follow from the arguments: 16 bits in stereo give a block of 4 bytes. The
// division truncates, so 4 bits mono would give 0; a test that wants an odd layout overwrites the
// fields afterwards.
WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

WaveFormat Float32Mono() {
  WaveFormat f = Pcm(44100, 32, 1);
  f.formatTag = platform::kWaveFormatIeeeFloat;
  return f;
}

// frames of a constant 16-bit value on every channel
std::vector<uint8_t> Constant16(int frames, int channels, int16_t value) {
  std::vector<uint8_t> d;
  for (int i = 0; i < frames * channels; ++i) {
    d.push_back(static_cast<uint8_t>(value & 0xFF));
    d.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  }
  return d;
}

// Renders a block straight from the mixer (the clock does not move).
std::vector<float> RenderBlock(int frames) {
  // Two floats a frame, left before right, so out[2 * i] is the left sample of frame i and out[2 *
  // i + 1] the right.
  std::vector<float> out(2 * static_cast<size_t>(frames));
  platform::detail::MixerSource().Render(out.data(), frames);
  return out;
}

TEST(Mixer, PlayTimeFollowsTheClockAndTheFrequency) {
  struct Case {
    uint32_t recorded;
    uint32_t frequency;  // 0 = recorded
    int frames;
    uint32_t playsMs;
  } cases[] = {
      {44100, 0, 441, 10},      // as recorded
      {22050, 0, 441, 20},      // a slower file plays longer
      {22050, 44100, 441, 10},  // twice the rate: half the time
      {22050, 11025, 220, 20}, {8000, 0, 800, 100},
  };
  for (const Case& c : cases) {
    audiotest::HeadlessRun run;
    auto data = Constant16(c.frames, 1, 1000);
    auto b = SoundBuffer::Create(Pcm(c.recorded, 16, 1), data.data(), data.size(), nullptr);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->SetFrequency(c.frequency));
    ASSERT_TRUE(b->Play(false));
    // Play time is frames / rate: 441 frames at 22050 Hz last 20 ms, so at 19 ms the buffer must
    // still play and one more millisecond must end it. 220 frames at 11025 Hz last 19.95 ms and
    // end within the same step.
    run.Advance(c.playsMs - 1);
    EXPECT_TRUE(b->IsPlaying()) << c.recorded << " at " << c.frequency;
    EXPECT_GT(b->Position(), 0u);
    run.Advance(1);
    EXPECT_FALSE(b->IsPlaying()) << c.recorded << " at " << c.frequency;
    EXPECT_EQ(b->Position(), 0u) << "a buffer that played out starts again from the beginning";
  }
}

TEST(Mixer, LoopingPlaysOnUntilStopped) {
  audiotest::HeadlessRun run;
  auto data = Constant16(441, 1, 1000);
  auto b = SoundBuffer::Create(Pcm(44100, 16, 1), data.data(), data.size(), nullptr);
  ASSERT_TRUE(b && b->Play(true));
  run.Advance(250);
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_EQ(b->Position(), 0u);  // 25 whole rounds
  run.Advance(5);
  // 5 ms at 44100 Hz are 220.5 frames; the position counts whole frames in bytes, 2 for each
  // 16-bit mono frame, hence 440.
  EXPECT_EQ(b->Position(), 220u * 2);
  b->Stop();
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_EQ(b->Position(), 220u * 2) << "stop keeps the position";
}

// Fast-forward and runs without sound move the voices on without mixing
// them: the cursor, the wrap and the end come where mixing leaves them.
TEST(Mixer, SkippingLeavesThePlayStateThatMixingLeaves) {
  struct Case {
    uint32_t recorded;
    uint32_t frequency;  // 0 = recorded
    int frames;          // the buffer's
    bool loop;
    uint32_t startFrame;
    int blocks, blockFrames;
  } cases[] = {
      {44100, 0, 441, false, 0, 1, 200},    // still inside
      {44100, 0, 441, false, 300, 1, 141},  // exactly to the end
      {44100, 0, 441, false, 300, 2, 500},  // past the end
      {22050, 0, 441, true, 100, 3, 1000},  // wraps more than once a block
      {22050, 30000, 333, true, 0, 4, 777},
      {8000, 0, 100, true, 99, 5, 1},  // one frame at a time over the wrap
      {48000, 11025, 50, false, 10, 3, 64},
  };
  audiotest::HeadlessRun run;
  for (const Case& c : cases) {
    auto data = Constant16(c.frames, 2, 500);
    auto b = SoundBuffer::Create(Pcm(c.recorded, 16, 2), data.data(), data.size(), nullptr);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->SetFrequency(c.frequency));
    // Both passes must begin in the same state, and Stop keeps the position, so the cursor is set
    // anew. A frame is 4 bytes here, 16 bits on two channels. A failed ASSERT inside the lambda
    // leaves only the lambda, not the test.
    auto start = [&] {
      ASSERT_TRUE(b->SetPosition(c.startFrame * 4));
      ASSERT_TRUE(b->Play(c.loop));
    };
    // State is noted after every block, so a difference that a later block would even out still
    // shows. The 11025 Hz case from frame 10 moves 16 source frames per block of 64 at 44100 Hz
    // output: 26, 42, then past its 50 frames, so it ends in the third.
    std::vector<std::pair<bool, uint32_t>> mixed, skipped;
    start();
    for (int i = 0; i < c.blocks; ++i) {
      RenderBlock(c.blockFrames);
      mixed.emplace_back(b->IsPlaying(), b->Position());
    }
    b->Stop();
    start();
    for (int i = 0; i < c.blocks; ++i) {
      platform::detail::MixerSource().Skip(c.blockFrames);
      skipped.emplace_back(b->IsPlaying(), b->Position());
    }
    b->Stop();
    EXPECT_EQ(skipped, mixed) << c.recorded << " Hz at " << c.frequency << ", from frame "
                              << c.startFrame << (c.loop ? ", looping" : "");
  }
}

TEST(Mixer, GainsOfVolumePanAndSampleFormats) {
  audiotest::HeadlessRun run;
  struct Case {
    const char* what;
    WaveFormat format;
    std::vector<uint8_t> data;
    int32_t volume;
    int32_t pan;
    float left;
    float right;
  };
  // Volume and pan count hundredths of a decibel, and gain is 10^(dB / 20): -1000 is -10 dB, or
  // 0.316228, and -2000 is 0.1, which takes 0.5 to 0.05. Pan lowers just the side it moves away
  // from.
  const float tenDb = 0.316228f;
  // The expected samples are the stored value over the format's full scale: 16384 / 32768 = 0.5,
  // (192 - 128) / 128 = 0.5 for unsigned 8-bit, and 0xC00000 as a signed 24-bit number over
  // 8388608 = -0.5.
  std::vector<Case> cases = {
      {"16-bit mono, full", Pcm(44100, 16, 1), Constant16(64, 1, 16384), 0, 0, 0.5f, 0.5f},
      {"pan -1000 attenuates the right by 10 dB", Pcm(44100, 16, 1), Constant16(64, 1, 16384), 0,
       -1000, 0.5f, 0.5f * tenDb},
      {"pan +1000 attenuates the left", Pcm(44100, 16, 1), Constant16(64, 1, 16384), 0, 1000,
       0.5f * tenDb, 0.5f},
      {"volume -2000 is -20 dB", Pcm(44100, 16, 1), Constant16(64, 1, 16384), -2000, 0, 0.05f,
       0.05f},
      {"volume -10000 is silence", Pcm(44100, 16, 1), Constant16(64, 1, 16384), -10000, 0, 0.0f,
       0.0f},
      {"8-bit is unsigned around 128", Pcm(44100, 8, 1), std::vector<uint8_t>(64, 192), 0, 0, 0.5f,
       0.5f},
      {"16-bit stereo keeps its channels",
       Pcm(44100, 16, 2),
       {0x00, 0x40, 0x00, 0xE0},
       0,
       0,
       0.5f,
       -0.25f},
      {"24-bit", Pcm(44100, 24, 1), {0x00, 0x00, 0xC0}, 0, 0, -0.5f, -0.5f},
      {"32-bit", Pcm(44100, 32, 1), {0x00, 0x00, 0x00, 0x40}, 0, 0, 0.5f, 0.5f},
      {"32-bit float", Float32Mono(), {0x00, 0x00, 0x80, 0x3E}, 0, 0, 0.25f, 0.25f},
  };
  for (Case& c : cases) {
    auto b = SoundBuffer::Create(c.format, c.data.data(), c.data.size(), nullptr);
    ASSERT_TRUE(b) << c.what;
    ASSERT_TRUE(b->SetVolume(c.volume));
    ASSERT_TRUE(b->SetPan(c.pan));
    // Some cases hold a single frame, so the buffer must loop to still sound at frame 4, which is
    // read below as out[8] and out[9].
    ASSERT_TRUE(b->Play(true));
    const std::vector<float> out = RenderBlock(16);
    EXPECT_NEAR(out[8], c.left, 0.002f) << c.what;
    EXPECT_NEAR(out[9], c.right, 0.002f) << c.what;
    b->Stop();
  }
}

TEST(Mixer, RefusesFormatsItCannotPlayAndValuesOutOfRange) {
  audiotest::HeadlessRun run;
  const std::vector<uint8_t> data(64, 0);
  // Pcm gives a 4-bit mono format a block of 0, so a non-zero block is set by hand; the refusal
  // then does not hinge on an empty block.
  WaveFormat adpcm = Pcm(22050, 4, 1);
  adpcm.formatTag = 2;
  adpcm.blockAlign = 32;
  WaveFormat wrongAlign = Pcm(22050, 16, 2);
  wrongAlign.blockAlign = 2;
  WaveFormat float16 = Pcm(44100, 16, 1);
  float16.formatTag = platform::kWaveFormatIeeeFloat;
  for (const WaveFormat& f : {adpcm, float16, Pcm(44100, 12, 1), Pcm(44100, 16, 6), Pcm(50, 16, 1),
                              Pcm(400000, 8, 1), wrongAlign}) {
    // Fresh for every format, so that a reason left by an earlier refusal cannot pass for this
    // one.
    std::string why;
    EXPECT_FALSE(SoundBuffer::Create(f, data.data(), data.size(), &why))
        << f.formatTag << "/" << f.bitsPerSample;
    EXPECT_FALSE(why.empty());
  }

  auto b = SoundBuffer::Create(Pcm(22050, 16, 1), data.data(), data.size(), nullptr);
  ASSERT_TRUE(b);
  // One step past each limit: volume above 0 or below -10000, pan beyond 10000 either way,
  // frequency below 100 or above 200000. A refused setter must leave the old value, which the
  // getters check.
  EXPECT_FALSE(b->SetVolume(1));
  EXPECT_FALSE(b->SetVolume(-10001));
  EXPECT_FALSE(b->SetPan(10001));
  EXPECT_FALSE(b->SetPan(-10001));
  EXPECT_FALSE(b->SetFrequency(99));
  EXPECT_FALSE(b->SetFrequency(200001));
  EXPECT_EQ(b->Volume(), 0);
  EXPECT_EQ(b->Pan(), 0);
  EXPECT_EQ(b->Frequency(), 22050u);
  EXPECT_TRUE(b->SetFrequency(100));
  EXPECT_TRUE(b->SetFrequency(0));
  EXPECT_EQ(b->Frequency(), 22050u);
  // The buffer holds 64 bytes: the position may stand at the very end but not past it.
  EXPECT_FALSE(b->SetPosition(65));
  EXPECT_TRUE(b->SetPosition(64));
}

class ConstantStream : public platform::detail::LineStream {
 public:
  void Render(float* out, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) out[i] = 0.5f;
  }
};

TEST(Mixer, LineStagesScaleTheirStreamPerChannel) {
  audiotest::HeadlessRun run;
  using platform::MixerLine;
  ConstantStream stream;
  platform::detail::LineStream* const oldSynth =
      platform::detail::GetLineStream(MixerLine::Synthesizer);
  platform::detail::LineStream* const oldCd =
      platform::detail::GetLineStream(MixerLine::CompactDisc);
  // Streams are set for the whole mixer, so the old pointers are kept above for putting back.
  // Emptying the CD line keeps it out of the levels measured below.
  platform::detail::SetLineStream(MixerLine::CompactDisc, nullptr);
  platform::detail::SetLineStream(MixerLine::Synthesizer, &stream);

  uint32_t l = 0;
  uint32_t r = 0;
  ASSERT_TRUE(platform::GetLineVolume(MixerLine::Synthesizer, l, r));
  EXPECT_EQ(l, 65535u);
  EXPECT_EQ(r, 65535u);
  ASSERT_TRUE(platform::SetLineVolume(MixerLine::Synthesizer, 65535, 16384));
  std::vector<float> out = RenderBlock(8);
  EXPECT_NEAR(out[0], 0.5f, 1e-4f);
  // The line level scales amplitude linearly: 16384 / 65535 is about 0.25, and 0.25 x 0.5 = 0.125.
  EXPECT_NEAR(out[1], 0.125f, 1e-3f);
  EXPECT_FALSE(platform::SetLineVolume(MixerLine::Synthesizer, 65536, 0));
  ASSERT_TRUE(platform::SetLineVolume(MixerLine::Synthesizer, 0, 0));
  out = RenderBlock(8);
  EXPECT_EQ(out[0], 0.0f);

  // The stream object dies with this function, so its pointer must leave the line first; the
  // levels go back to full for the tests that follow.
  platform::SetLineVolume(MixerLine::Synthesizer, 65535, 65535);
  platform::detail::SetLineStream(MixerLine::Synthesizer, oldSynth);
  platform::detail::SetLineStream(MixerLine::CompactDisc, oldCd);
}

TEST(Mixer, ThePlayersVolumesAndMutingScaleWhatTheGameSet) {
  audiotest::HeadlessRun run;
  const std::vector<uint8_t> data = Constant16(4000, 1, 16384);
  auto b = SoundBuffer::Create(Pcm(44100, 16, 1), data.data(), data.size(), nullptr);
  ASSERT_TRUE(b && b->Play(true));
  struct Case {
    int effects;
    bool muted;
    float want;
  } cases[] = {{100, false, 0.5f}, {50, false, 0.25f}, {0, false, 0.0f}, {100, true, 0.0f}};
  // The buffer plays on while the settings change, and its own volume is not touched: at 50
  // percent effects 0.5 becomes 0.25. The first volume stays at 100, so just the effects value and
  // the mute act.
  for (const Case& c : cases) {
    platform::detail::SetPlayerVolumes(100, c.effects);
    platform::detail::SetPlayerMuted(c.muted);
    const std::vector<float> out = RenderBlock(64);
    EXPECT_NEAR(out[10], c.want, 1e-4) << c.effects << (c.muted ? " muted" : "");
  }
  platform::detail::SetPlayerVolumes(100, 100);
  platform::detail::SetPlayerMuted(false);
  b->Stop();
}

}  // namespace
