// The SDL audio device: one stereo float stream pulled by SDL's audio thread
// from our mixer, in blocks of at most 1024 frames at 44.1 kHz (about 23 ms).
// When no device opens, a silent device takes its place: it keeps pulling the
// mix on a timer of its own, so sounds still end and music still loops.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/backends/Backend.h"
#include "platform/backends/PlayerControls.h"

namespace platform::detail {
namespace {

constexpr int kWantedRate = 44100;
constexpr int kMaxFrames = 1024;

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// While SDL looks for a sound device, the sound library's own error lines
// (eight of them on a machine without a sound card) stay unsaid: they tell
// a player nothing to act on, and our one line says what it means.
class QuietAlsa {
 public:
  QuietAlsa() { snd_lib_error_set_handler(IgnoreAlsaError); }
  ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;
};

class SdlDevice : public AudioDevice {
 public:
  ~SdlDevice() override {
    if (!id_) return;
    DetachAudioDevice(this);
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Opens paused; the callback cannot run before Start.
  bool Open(int frames) {
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_F32SYS;  // SDL converts to what the card takes
    want.channels = 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &SdlDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The card's own rate is welcome: the synthesizer renders at whatever rate we get.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!id_) return false;
    rate_ = have.freq;
    frames_ = have.samples;
    return true;
  }
  void Close() {
    SDL_CloseAudioDevice(id_);
    id_ = 0;
  }
  void Start() {
    AttachAudioDevice(this);
    SDL_PauseAudioDevice(id_, 0);
  }

  int SampleRate() const override { return rate_; }
  int FramesPerCallback() const override { return frames_; }
  // SDL holds the device lock while it runs the callback.
  void SetSource(AudioSource* source) override {
    Lock();
    source_ = source;
    Unlock();
  }
  void Lock() override { SDL_LockAudioDevice(id_); }
  void Unlock() override { SDL_UnlockAudioDevice(id_); }

 private:
  static void Callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SdlDevice*>(self);
    const int frames = len / static_cast<int>(2 * sizeof(float));
    if (d->source_) {
      auto* out = reinterpret_cast<float*>(stream);
      d->source_->Render(out, frames);
      // Fast-forward: the sounds go on as many times as fast as the game,
      // so they end when the game expects; the blocks between are skipped
      // unheard, which keeps the pitch.
      const int speed = GameSpeed();
      if (speed > 1) d->source_->Skip((speed - 1) * frames);
    } else {
      SDL_memset(stream, 0, static_cast<size_t>(len));
    }
  }

  SDL_AudioDeviceID id_ = 0;
  int rate_ = kWantedRate;
  int frames_ = kMaxFrames;
  AudioSource* source_ = nullptr;
};

// No sound card: the mix is pulled and dropped in real time.
class SilentDevice : public AudioDevice {
 public:
  SilentDevice() {
    AttachAudioDevice(this);
    thread_ = std::thread([this] { Run(); });
  }
  ~SilentDevice() override {
    DetachAudioDevice(this);
    stop_ = true;
    thread_.join();
  }
  int SampleRate() const override { return kWantedRate; }
  int FramesPerCallback() const override { return kMaxFrames; }
  void SetSource(AudioSource* source) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    source_ = source;
  }
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    std::vector<float> block(2 * kMaxFrames);
    const auto start = Clock::now();
    uint64_t rendered = 0;
    while (!stop_) {
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
      const uint64_t due = static_cast<uint64_t>(elapsed.count()) * kWantedRate / 1000000;
      while (rendered + kMaxFrames <= due) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (source_) source_->Render(block.data(), kMaxFrames);
        rendered += kMaxFrames;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::recursive_mutex mutex_;
  AudioSource* source_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::unique_ptr<AudioDevice> Silent(const char* why) {
  Log(std::string("kivora: no sound device (") + why + "): the game plays silently");
  return std::make_unique<SilentDevice>();
}

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice(const Options&) {
  QuietAlsa quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Silent(SDL_GetError());
  auto device = std::make_unique<SdlDevice>();
  if (!device->Open(kMaxFrames)) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Silent(why.c_str());
  }
  // A card slower than 44.1 kHz would make 1024 frames longer than 23 ms:
  // ask again with a smaller block.
  if (device->SampleRate() < kWantedRate || device->FramesPerCallback() > kMaxFrames) {
    int frames = kMaxFrames;
    while (frames > 64 && static_cast<long>(frames) * kWantedRate >
                              static_cast<long>(kMaxFrames) * device->SampleRate())
      frames /= 2;
    device->Close();
    if (!device->Open(frames)) {
      const std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return Silent(why.c_str());
    }
  }
  device->Start();
  return device;
}

}  // namespace platform::detail
