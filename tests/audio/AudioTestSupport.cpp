/*
 * Makes sound files for the audio tests, runs the platform on a virtual clock and measures what
 * was captured. A test writes SineWave or OneNoteMidi bytes into a folder from MakeTempFolder,
 * moves time on with HeadlessRun::Advance and, once the run is destroyed, passes the capture
 * through ReadCapture to Rms. NotifyWindow gathers media notifications as Pump dispatches them.
 * The list of temporary folders is shared by the whole process, and the folders are removed at
 * exit.
 */
#include "AudioTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/window/TestHooks.h"
#include "tools/pack/sound/SoundSources.h"

namespace audiotest {

namespace {
// Folders made by a test process, removed when it exits.
std::vector<std::string>& MadeFolders() {
  // The vector is never deleted, so it is still there when the exit handler walks it. The handler
  // is registered once, with the static's initialization.
  static std::vector<std::string>* folders = [] {
    auto* f = new std::vector<std::string>;
    std::atexit([] {
      std::error_code ec;
      for (const std::string& folder : MadeFolders()) std::filesystem::remove_all(folder, ec);
    });
    return f;
  }();
  return *folders;
}
}  // namespace

std::string MakeTempFolder(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/kivora-audio-" + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp " << pattern;
  MadeFolders().push_back(pattern);
  return pattern;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A fatal assertion returns from this function only; the calling test goes on.
  ASSERT_TRUE(out.good()) << path;
}

std::vector<uint8_t> SineWave(int rate, int channels, int frames, double hz, double amplitude) {
  std::vector<uint8_t> samples;
  for (int i = 0; i < frames; ++i) {
    const double v = hz > 0 ? amplitude * std::sin(2 * M_PI * hz * i / rate) : amplitude;
    // An amplitude of 0.5 peaks at 16383.5, rounded to 16384 and stored low byte first as 00 40.
    // Amplitudes beyond 1 would not fit 16 bits.
    const auto s = static_cast<int16_t>(std::lround(v * 32767));
    for (int c = 0; c < channels; ++c) {
      samples.push_back(static_cast<uint8_t>(s & 0xFF));
      samples.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  }
  return pack::MakeWaveFile(rate, 16, channels, samples);
}

std::vector<uint8_t> OneNoteMidi(int quarterNotes) {
  pack::MidiTrack t;
  t.channel = 0;
  t.program = 0;
  // At 480 ticks a quarter and 120 bpm, two quarters are 960 ticks or one second.
  t.notes.push_back({0, static_cast<uint32_t>(480 * quarterNotes), 60, 120});
  t.notes.push_back({0, static_cast<uint32_t>(480 * quarterNotes), 64, 120});
  return pack::MakeMidiFile(480, 120, {t});
}

HeadlessRun::HeadlessRun(const std::string& capture) {
  platform::detail::ResetWindowSystemForTesting();
  platform::Options o;
  o.backend = platform::BackendKind::Headless;
  o.audioCapture = capture;
  std::string error;
  ok = platform::Initialize(o, &error);
  EXPECT_TRUE(ok) << error;
}

HeadlessRun::~HeadlessRun() {
  platform::Shutdown();
  platform::detail::ResetWindowSystemForTesting();
}

void HeadlessRun::Advance(uint32_t ms) { platform::BusyWait(ms); }

std::vector<std::pair<int16_t, int16_t>> ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<int16_t, int16_t>> frames;
  // The samples are taken to start after a 44-byte header; anything shorter gives no frames, and
  // an incomplete last frame is dropped.
  if (b.size() < 44) return frames;
  for (size_t i = 44; i + 4 <= b.size(); i += 4)
    frames.emplace_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)),
                        static_cast<int16_t>(b[i + 2] | (b[i + 3] << 8)));
  return frames;
}

double Rms(const std::vector<std::pair<int16_t, int16_t>>& frames, int channel, size_t from,
           size_t to) {
  to = std::min(to, frames.size());
  // An empty range counts as silence, which also keeps the division below from being by zero.
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = (channel == 0 ? frames[i].first : frames[i].second) / 32768.0;
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

NotifyWindow::NotifyWindow() {
  Create(nullptr, platform::Rect{0, 0, 640, 480}, platform::WS_VISIBLE);
}
NotifyWindow::~NotifyWindow() { Destroy(); }

intptr_t NotifyWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (msg == platform::MM_MCINOTIFY) seen.push_back({wparam, lparam});
  return DefWindowProc(msg, wparam, lparam);
}

const std::vector<Notification>& NotifyWindow::Pump() {
  platform::Message m;
  // Other messages stay in the queue. seen is not cleared, so its size counts from the window's
  // creation.
  while (platform::PeekMessage(m, nullptr, platform::MM_MCINOTIFY, platform::MM_MCINOTIFY, true))
    platform::DispatchMessage(m);
  return seen;
}

}  // namespace audiotest
