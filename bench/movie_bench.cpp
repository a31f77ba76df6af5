// The cost of playing a movie: one second of a 320x240 movie at 15 pictures
// a second, decoded and shown (converted to true colour and stretched into
// its window) on the virtual clock, per codec. The counter "per_frame" is the
// time for one picture; opening the file is not counted. The pictures that
// reached the movie's window are counted: a run that shows none fails.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchWork.h"
#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace {

constexpr int kFrames = 15;

// A cheap fingerprint of what the movie's window shows (every 61st pixel).
uint64_t Fingerprint(const platform::Window& parent) {
  uint64_t h = 1469598103934665603ull;
  for (const platform::Window* child : parent.Children()) {
    const platform::Canvas& c = child->GetCanvas();
    const size_t n = static_cast<size_t>(c.Width()) * c.Height();
    for (size_t i = 0; i < n; i += 61) {
      h ^= c.Row(0)[i];
      h *= 1099511628211ull;
    }
  }
  return h;
}

std::string MakeMovie(const char* codec) {
  std::string path = platform::TempFolder() + "/kivora-bench-" + codec + ".avi";
  const std::string pixels = std::string(codec) == "rawvideo" ? " -pix_fmt pal8" : "";
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc=s=320x240:r=15:d=1 -f lavfi -i "
      "sine=sample_rate=22050:d=1 -c:v " +
      std::string(codec) + pixels + " -c:a adpcm_ms \"" + path + "\"";
  if (std::system(command.c_str()) != 0) return {};
  return path;
}

void PlayOneSecond(benchmark::State& state, const char* codec, int shownWidth, int shownHeight) {
  platform::Options o;
  o.backend = platform::BackendKind::Headless;
  std::string error;
  platform::Initialize(o, &error);
  const std::string path = MakeMovie(codec);
  if (path.empty()) {
    bench::Fail(state, "the ffmpeg command cannot make the movie");
    platform::Shutdown();
    return;
  }
  platform::Window window;
  window.Create(nullptr, {0, 0, 640, 480}, platform::WS_VISIBLE);
  const std::string open = "open \"" + path + "\" type avivideo alias M style child parent " +
                           platform::MciWindowHandle(&window);
  const std::string put =
      "put M destination at 0 0 " + std::to_string(shownWidth) + " " + std::to_string(shownHeight);
  double pictures = 0;
  uint64_t shown = 0;
  bool failed = false;
  for (auto _ : state) {
    state.PauseTiming();
    // A movie that did not open would time empty waits.
    if (platform::MciSendString(open, nullptr, nullptr) != 0 ||
        platform::MciSendString(put, nullptr, nullptr) != 0) {
      state.ResumeTiming();
      bench::Fail(state, "the movie does not open");
      failed = true;
      break;
    }
    state.ResumeTiming();
    if (platform::MciSendString("play M", nullptr, nullptr) != 0) {
      platform::MciSendString("close M", nullptr, nullptr);
      bench::Fail(state, "the movie does not play");
      failed = true;
      break;
    }
    for (int i = 0; i < kFrames; ++i) {
      platform::BusyWait(1000 / kFrames + 1);
      const uint64_t now = Fingerprint(window);
      if (now != shown) ++pictures;
      shown = now;
    }
    state.PauseTiming();
    platform::MciSendString("close M", nullptr, nullptr);
    state.ResumeTiming();
  }
  if (!failed) {
    state.counters["per_frame"] = benchmark::Counter(
        kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The test picture changes every frame; a few may fall on one wait.
    bench::CountWork(state, "pictures_shown", pictures);
  }
  window.Destroy();
  platform::Shutdown();
}

void Cinepak(benchmark::State& s) { PlayOneSecond(s, "cinepak", 320, 240); }
void Video1(benchmark::State& s) { PlayOneSecond(s, "msvideo1", 320, 240); }
void Raw8(benchmark::State& s) { PlayOneSecond(s, "rawvideo", 320, 240); }
void CinepakScaled(benchmark::State& s) { PlayOneSecond(s, "cinepak", 640, 479); }

BENCHMARK(Cinepak)->Unit(benchmark::kMillisecond);
BENCHMARK(Video1)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw8)->Unit(benchmark::kMillisecond);
BENCHMARK(CinepakScaled)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(&argc, argv); }
