// The mixer's cost per block of 1024 frames at 44.1 kHz (23 ms of sound):
// wave effects alone, and the demo's battle music through the synthesizer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/audio/AudioEngine.h"

namespace {

struct Run {
  // A headless run synthesizes MIDI only while it captures the sound; without
  // a capture it times the pieces by their tempo map alone.
  explicit Run(bool synthesize = false) {
    platform::Options o;
    o.backend = platform::BackendKind::Headless;
    if (synthesize) o.audioCapture = "/dev/null";
    std::string error;
    platform::Initialize(o, &error);
  }
  ~Run() { platform::Shutdown(); }
};

void MixEffects(benchmark::State& state) {
  Run run;
  platform::WaveFormat f;
  f.formatTag = 1;
  f.channels = 1;
  f.samplesPerSec = 22050;  // resampled to the device rate
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  std::vector<uint8_t> data(2 * 22050);
  for (size_t i = 0; i < data.size(); i += 2) {
    const auto s = static_cast<int16_t>(8000 * std::sin(i * 0.01));
    data[i] = static_cast<uint8_t>(s & 0xFF);
    data[i + 1] = static_cast<uint8_t>(s >> 8);
  }
  std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
  for (int i = 0; i < state.range(0); ++i) {
    buffers.push_back(platform::SoundBuffer::Create(f, data.data(), data.size(), nullptr));
    buffers.back()->SetPan(i * 500 - 1000);
    buffers.back()->Play(true);
  }
  std::vector<float> out(2048);
  for (auto _ : state) {
    platform::detail::MixerSource().Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::to_string(state.range(0)) + " looping effects");
}
BENCHMARK(MixEffects)->Arg(1)->Arg(4);

void MixMidiMusic(benchmark::State& state) {
  Run run(true);
  const std::string file = std::string(KIVORA_BINARY_DIR) + "/demo-game/BATTLE.mid";
  if (platform::MciSendString("open \"" + file + "\" type sequencer alias MUSIC", nullptr,
                              nullptr) != 0 ||
      platform::MciSendString("play MUSIC from 0", nullptr, nullptr) != 0) {
    state.SkipWithError("the demo's BATTLE.mid does not play (build the demo first)");
    return;
  }
  std::vector<float> out(2048);
  for (auto _ : state) {
    platform::detail::MixerSource().Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  platform::MciSendString("close all", nullptr, nullptr);
}
BENCHMARK(MixMidiMusic);

}  // namespace

BENCHMARK_MAIN();
