// The real back end under Xvfb with SDL's disk audio driver: the game's
// sound system and the sequencer play through the device the back end opens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "AudioTestSupport.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "platform/System.h"
#include "tests/window/DisplayGiven.h"

namespace {

// Plays one wave effect and one MIDI piece through the device that platform::Initialize opens,
// while SDL's disk driver writes the mixed output to out.raw. The sound system and the music
// object live in an inner scope, so both are gone before Shutdown; the raw file is read after
// that, once the device has finished with it.
TEST(SdlBackendAudio, EffectsAndMidiReachTheDevice) {
  KIVORA_SKIP_WITHOUT_DISPLAY();
  const std::string folder = audiotest::MakeTempFolder("sdlbackend");
  audiotest::WriteFile(folder + "/hit.wav", audiotest::SineWave(22050, 1, 4410, 440, 0.8));
  audiotest::WriteFile(folder + "/a.mid", audiotest::OneNoteMidi(1));
  const std::string raw = folder + "/out.raw";
  // Both variables must be set before Initialize, because SDL looks at them when its audio starts.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  platform::Options o;
  o.backend = platform::BackendKind::Sdl;
  o.forceWindow = true;
  std::string error;
  ASSERT_TRUE(platform::Initialize(o, &error)) << error;
  {
    audio::SoundSystem sounds(folder, nullptr);
    ASSERT_TRUE(sounds.Available());
    audio::Music music(folder, nullptr, &sounds, nullptr);
    sounds.PlaySoundEffect("hit.wav", nullptr);
    EXPECT_TRUE(music.PlayMusic("a.mid", nullptr, false));
    // This waits in real time, not on a virtual clock. The effect is 4410 samples at 22050 Hz, so
    // 200 ms; the five seconds are only a limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sounds.IsSoundPlaying(sounds.EffectChannels()[0]) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sounds.IsSoundPlaying(sounds.EffectChannels()[0])) << "the device pulls the mix";
    music.StopMusic();
  }
  platform::Shutdown();
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t loud = 0;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    float v = 0;
    std::memcpy(&v, bytes.data() + i, 4);
    // Counts single float samples, not frames. A sine with a peak of 0.8 is above 0.3 for about
    // three quarters of each cycle.
    loud += std::abs(v) > 0.3f;
  }
  EXPECT_GT(loud, 1000u);
}

}  // namespace
