// The mixer's cost per block of 1024 frames at 44.1 kHz (23 ms of sound):
// wave effects alone, and the demo's battle music through the synthesizer.
// Every 64th block is looked at: a run whose blocks are silent fails.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchWork.h"
#include "platform/Audio.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/audio/AudioEngine.h"

namespace {

// Blocks looked at, and how many of them held sound.
struct Audible {
  int64_t n = 0;
  double audible = 0;
  void Look(const std::vector<float>& block) {
    if ((++n & 63) != 0) return;
    for (float v : block)
      if (v != 0.0f) {
        ++audible;
        return;
      }
  }
  // At least one block in two of those looked at held sound.
  void Report(benchmark::State& state) { bench::CountWork(state, "audible_blocks", audible, 128); }
};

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
    std::string error;
    buffers.push_back(platform::SoundBuffer::Create(f, data.data(), data.size(), &error));
    if (!buffers.back()) {
      bench::Fail(state, "the effect cannot be made: " + error);
      return;
    }
    buffers.back()->SetPan(i * 500 - 1000);
    buffers.back()->Play(true);
  }
  std::vector<float> out(2048);
  Audible audible;
  for (auto _ : state) {
    platform::detail::MixerSource().Render(out.data(), 1024);
    audible.Look(out);
    benchmark::DoNotOptimize(out.data());
  }
  audible.Report(state);
  state.SetLabel(std::to_string(state.range(0)) + " looping effects");
}
BENCHMARK(MixEffects)->Arg(1)->Arg(4);

void MixMidiMusic(benchmark::State& state) {
  Run run(true);
  const std::string file = std::string(KIVORA_BINARY_DIR) + "/demo-game/BATTLE.mid";
  if (platform::MciSendString("open \"" + file + "\" type sequencer alias MUSIC", nullptr,
                              nullptr) != 0 ||
      platform::MciSendString("play MUSIC from 0", nullptr, nullptr) != 0) {
    bench::Fail(state, "the demo's BATTLE.mid does not play (build the demo first)");
    return;
  }
  std::vector<float> out(2048);
  Audible audible;
  for (auto _ : state) {
    platform::detail::MixerSource().Render(out.data(), 1024);
    audible.Look(out);
    benchmark::DoNotOptimize(out.data());
  }
  audible.Report(state);
  platform::MciSendString("close all", nullptr, nullptr);
}
BENCHMARK(MixMidiMusic);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(&argc, argv); }
