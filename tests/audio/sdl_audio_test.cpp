// The SDL audio device with SDL's own drivers that need no sound card: the
// disk driver (which writes what it is given to a file), the dummy driver,
// and a driver that does not exist (our silent stand-in then keeps time).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/Audio.h"
#include "platform/backends/Backend.h"

namespace {

platform::WaveFormat Pcm16Mono(uint32_t rate) {
  platform::WaveFormat f;
  f.formatTag = 1;
  f.channels = 1;
  f.samplesPerSec = rate;
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  f.avgBytesPerSec = rate * 2;
  return f;
}

// Plays 100 ms of a loud constant and waits (up to 5 s) for it to end.
bool PlaysToTheEnd() {
  std::vector<uint8_t> data;
  for (int i = 0; i < 2205; ++i) data.insert(data.end(), {0x00, 0x40});
  auto b = platform::SoundBuffer::Create(Pcm16Mono(22050), data.data(), data.size(), nullptr);
  if (!b || !b->Play(false)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (b->IsPlaying() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !b->IsPlaying();
}

TEST(SdlAudio, DiskDriverReceivesTheMix) {
  const std::string file = audiotest::MakeTempFolder("sdldisk") + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    auto device = platform::detail::CreateSdlAudioDevice(platform::Options{});
    ASSERT_TRUE(device);
    EXPECT_GT(device->SampleRate(), 0);
    EXPECT_LE(static_cast<long>(device->FramesPerCallback()) * 44100, 1024L * device->SampleRate());
    ASSERT_TRUE(platform::AudioAvailable());
    EXPECT_TRUE(PlaysToTheEnd());
  }
  EXPECT_FALSE(platform::AudioAvailable());
  std::ifstream in(file, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(raw.size(), 4u * 2205);
  size_t loud = 0;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    float v = 0;
    std::memcpy(&v, raw.data() + i, 4);
    loud += v > 0.4f && v < 0.6f;
  }
  EXPECT_GT(loud, 2u * 4000) << "about 4410 stereo frames of 0.5";
}

TEST(SdlAudio, DummyDriverPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = platform::detail::CreateSdlAudioDevice(platform::Options{});
  ASSERT_TRUE(device);
  EXPECT_TRUE(PlaysToTheEnd());
}

TEST(SdlAudio, WithoutADeviceSoundsStillEnd) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto device = platform::detail::CreateSdlAudioDevice(platform::Options{});
  ASSERT_TRUE(device);
  EXPECT_EQ(device->SampleRate(), 44100);
  EXPECT_TRUE(PlaysToTheEnd());
}

}  // namespace
