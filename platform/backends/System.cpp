// The platform façade: chooses and runs the back end, and keeps what a run
// records (message boxes, the log) for the headless test interface.
#include "platform/System.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Translation.h"
#include "platform/Utf8.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backends/Backend.h"
#include "platform/backends/DialogLoop.h"
#include "platform/backends/FileDialogPanel.h"
#include "platform/backends/MessageBoxPanel.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/PngWriter.h"
#include "platform/backends/StateDump.h"
#include "platform/backends/SystemInternal.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/window/InputSink.h"
#include "platform/window/TestHooks.h"

namespace platform {

namespace {

struct SystemState {
  Options options;
  bool initialized = false;
  std::unique_ptr<detail::Backend> backend;
  detail::Backend* testBackend = nullptr;
  // Code that never called Initialize (unit tests of the game's parts) still
  // gets a clock and input: a headless back end without a script.
  std::unique_ptr<detail::Backend> standIn;
  std::function<void()> quitHandler;
  std::function<void(Json&)> provider;
  std::vector<MessageBoxRecord> boxes;
  std::mutex logMutex;
  FILE* logFile = nullptr;
  bool finished = false;
  std::string startFolder;
  // The picture kept for the screenshot at exit once the game began to close.
  std::vector<uint32_t> finalPicture;
  bool ending = false;  // a signal asked the program to end
};

// Set by the signal handler, taken on the window thread.
std::atomic<int> g_signal{0};

extern "C" void OnEndSignal(int number) { g_signal.store(number); }

// Safe form: signals end the game in order without the quit question.
// SIGTERM (the session ends, `kill`), SIGINT (Ctrl+C in the terminal) and
// SIGHUP (the terminal went away) end the game in order, as its own quit
// does: the settings and the window's place are kept, the exit files written.
void InstallEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

// Never destroyed: back ends and handlers may still be reached while other
// static objects are torn down at exit.
SystemState& S() {
  static SystemState* state = new SystemState;
  return *state;
}

void MakeAbsolute(std::string& path) {
  if (!path.empty()) path = detail::AbsoluteFromStart(path);
}

}  // namespace

// ---- back end ---------------------------------------------------------------

namespace detail {

void SetBackendForTesting(Backend* backend) { S().testBackend = backend; }

Backend& CurrentBackendObject() {
  SystemState& s = S();
  if (s.testBackend != nullptr) return *s.testBackend;
  if (s.backend) return *s.backend;
  if (!s.standIn) {
    auto headless = std::make_unique<HeadlessBackend>(CreateSystemHeadlessHost());
    headless->DisableSafetyNet();
    headless->KeepSound(true);
    headless->StartWithScript(Options{}, "", nullptr);
    s.standIn = std::move(headless);
  }
  return *s.standIn;
}

void NotifyDisplayChanged() { CurrentBackendObject().PresentDisplay(); }

const std::vector<BackendEntry>& RegisteredBackends() {
  static const std::vector<BackendEntry> all{
      {BackendKind::Sdl, 10, false, CreateSdlBackend},
      {BackendKind::Headless, 0, true, CreateHeadlessBackend},
  };
  return all;
}

bool RunEnding() { return S().ending; }

bool SignalPending() { return g_signal.load() != 0; }

void TakeSignals(bool fromBackend) {
  if (!fromBackend && g_signal.load() != 0 && CurrentBackendObject().DefersSignals() &&
      !PanelInputActive())
    return;
  const int number = g_signal.exchange(0);
  if (number == 0) return;
  SystemState& s = S();
  Log("kivora: signal " + std::to_string(number) + ": ending the game");
  if (s.ending) return;
  s.ending = true;
  RunQuitRequest();
}

void RunQuitRequest() {
  SystemState& s = S();
  // From here the game closes: what shows now is its last picture.
  KeepFinalPicture();
  if (s.quitHandler)
    s.quitHandler();
  else
    PostQuitMessage(0);
}

void HardStopRun(const std::string& why) {
  Log("kivora: stopping the run: " + why);
  FinishRun();
  std::fflush(nullptr);
  std::_Exit(3);
}

const std::string& StartFolder() {
  SystemState& s = S();
  if (s.startFolder.empty()) s.startFolder = CurrentDirectory();
  return s.startFolder;
}

std::string AbsoluteFromStart(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  const std::string& base = StartFolder();
  if (base.empty()) return path;
  return JoinPath(base, path);
}

}  // namespace detail

AudioDevice& GetAudioDevice() { return detail::CurrentBackendObject().Audio(); }

bool Initialize(const Options& options, std::string* error) {
  SystemState& s = S();
  if (s.initialized) Shutdown();
  // Paths on the command line and in the input script mean what they meant
  // where the player was started; the game later changes to its own folder.
  s.startFolder = CurrentDirectory();
  s.options = options;
  MakeAbsolute(s.options.soundfont);
  MakeAbsolute(s.options.inputScript);
  MakeAbsolute(s.options.dumpState);
  MakeAbsolute(s.options.screenshot);
  MakeAbsolute(s.options.logFile);
  MakeAbsolute(s.options.audioCapture);
  MakeAbsolute(s.options.recordFile);
  if (!s.options.recordFile.empty()) {
    if (s.options.backend == BackendKind::Headless) {
      if (error)
        *error = TrUtf8("--record records play in a window; a headless run plays a script");
      return false;
    }
    // A recording replays only with the random draws of its run.
    if (!s.options.haveSeed) {
      s.options.seed = WallClockSeed();
      s.options.haveSeed = true;
    }
  }
  s.boxes.clear();
  s.finished = false;
  s.finalPicture.clear();
  detail::ConfigurePlayerControls(s.options.comforts);
  detail::SetPlayerVolumes(s.options.comforts.musicVolume, s.options.comforts.effectVolume);

  if (!s.options.logFile.empty()) {
    std::lock_guard<std::mutex> lock(s.logMutex);
    s.logFile = std::fopen(s.options.logFile.c_str(), "w");
    if (s.logFile == nullptr) {
      if (error) *error = FillIn(TrUtf8("cannot write the log file %s"), {s.options.logFile});
      return false;
    }
  }

  // The back end named, or the first of the others that starts.
  std::unique_ptr<detail::Backend> backend;
  bool virtualClock = false;
  std::string startError = FillIn(TrUtf8("no back end named %s"), {s.options.backend});
  for (const detail::BackendEntry& entry : detail::RegisteredBackends()) {
    if (s.options.backend.empty() ? entry.priority <= 0 : s.options.backend != entry.name) continue;
    std::unique_ptr<detail::Backend> candidate = entry.create();
    startError.clear();
    if (candidate->Start(s.options, &startError)) {
      backend = std::move(candidate);
      virtualClock = entry.virtualClock;
      break;
    }
  }
  if (!backend) {
    if (error) *error = startError;
    std::lock_guard<std::mutex> lock(s.logMutex);
    if (s.logFile != nullptr) std::fclose(s.logFile);
    s.logFile = nullptr;
    return false;
  }
  // A recording names the window mode and the seed it was played with; the
  // command line's own seed wins.
  if (backend->ScriptStartsInWindow()) s.options.forceWindow = true;
  if (const std::optional<uint64_t> seed = backend->ScriptSeed()) {
    if (!s.options.haveSeed) {
      s.options.seed = *seed;
      s.options.haveSeed = true;
    } else if (s.options.seed != *seed) {
      Log("kivora: the input script was recorded with --seed " + std::to_string(*seed) +
          "; playing it with --seed " + std::to_string(s.options.seed));
    }
  }
  // The player's own texts: the setting, else the desktop's language. A run
  // on the virtual clock reads nothing of the desktop: without the setting
  // its texts stay as written, whatever the machine's locale.
  SetLanguageOfRun(s.options.comforts.language, virtualClock);
  s.ending = false;
  g_signal.store(0);
  InstallEndSignals();
  s.backend = std::move(backend);
  s.standIn.reset();
  s.initialized = true;
  return true;
}

void Shutdown() {
  SystemState& s = S();
  if (s.backend) {
    s.backend->Stop();
    s.backend.reset();
  }
  s.initialized = false;
  // The game objects these reach are gone after shutdown.
  s.quitHandler = nullptr;
  s.provider = nullptr;
  std::lock_guard<std::mutex> lock(s.logMutex);
  if (s.logFile != nullptr) std::fclose(s.logFile);
  s.logFile = nullptr;
}

const Options& CurrentOptions() { return S().options; }

void ShowNotice(const std::string& text) {
  if (text.empty()) return;
  Log("notice: " + text);
  if (!S().options.comforts.notices) return;
  detail::CurrentBackendObject().ShowNotice(text);
}

void ChangeGameSettings(const Options& options) {
  SystemState& s = S();
  s.options.comforts = options.comforts;
  s.options.windowTitle = options.windowTitle;
  s.options.forceWindow = options.forceWindow;
  s.options.forceFullscreen = options.forceFullscreen;
  s.options.soundfont = options.soundfont;
  MakeAbsolute(s.options.soundfont);
  detail::ConfigurePlayerControls(s.options.comforts);
  detail::SetPlayerVolumes(s.options.comforts.musicVolume, s.options.comforts.effectVolume);
  detail::CurrentBackendObject().SettingsChanged(s.options);
}

void SetLanguageOfRun(std::string_view setting, bool reproducible) {
  SetLanguage(ChooseLanguage(
      setting, reproducible ? std::function<const char*(const char*)>()
                            : std::function<const char*(const char*)>(&EnvironmentVariable)));
}

bool RunsReproducibly(const Options& options) {
  for (const detail::BackendEntry& entry : detail::RegisteredBackends())
    if (options.backend == entry.name) return entry.virtualClock;
  return false;
}

void SetFullscreen(bool fullscreen) { detail::CurrentBackendObject().SetFullscreen(fullscreen); }
bool ShowsFullscreen() { return detail::CurrentBackendObject().ShowsFullscreen(); }

// ---- clock -------------------------------------------------------------------

uint32_t Ticks() { return detail::CurrentBackendObject().Ticks(); }

uint32_t WallClockSeed() {
  return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}
void BusyWait(uint32_t ms) { detail::CurrentBackendObject().BusyWait(ms); }
void IdleUntil(uint32_t ticks) { detail::CurrentBackendObject().IdleUntil(ticks); }
void ShowEffectProgress(uint32_t sinceStartMs) {
  detail::CurrentBackendObject().ShowEffectProgress(sinceStartMs);
}

// ---- joystick ----------------------------------------------------------------

bool JoystickPresent() { return detail::CurrentBackendObject().JoystickPresent(); }

bool ReadJoystick(JoystickState& state) {
  return detail::CurrentBackendObject().ReadJoystick(state);
}

// ---- logging -----------------------------------------------------------------

void Log(const std::string& line) {
  SystemState& s = S();
  // Logs are UTF-8; a game text handed over as it is stored gets converted.
  const std::string text = IsUtf8(line) ? line : Cp932ToUtf8(line);
  std::lock_guard<std::mutex> lock(s.logMutex);
  std::fprintf(stderr, "%s\n", text.c_str());
  if (s.logFile != nullptr) {
    std::fprintf(s.logFile, "%s\n", text.c_str());
    std::fflush(s.logFile);
  }
}

// ---- hooks -------------------------------------------------------------------

void SetQuitRequestHandler(std::function<void()> handler) { S().quitHandler = std::move(handler); }

void SetStateProvider(std::function<void(Json& state)> provider) {
  S().provider = std::move(provider);
}

bool WriteStateDump(const std::string& path) {
  SystemState& s = S();
  const Json state = detail::ComposeStateDump(Ticks(), s.provider, s.boxes);
  std::string text = state.Dump(2);
  text += '\n';
  const std::string target = detail::AbsoluteFromStart(path);
  if (!WriteWholeFile(target, Bytes(text.begin(), text.end()))) {
    Log("kivora: cannot write the state dump " + target);
    return false;
  }
  return true;
}

namespace {

bool WritePicture(const std::string& path, const std::vector<uint32_t>& pixels) {
  Bytes png;
  const std::string target = detail::AbsoluteFromStart(path);
  if (!detail::EncodePng(pixels, kDisplayWidth, kDisplayHeight, png) ||
      !WriteWholeFile(target, png)) {
    Log("kivora: cannot write the screenshot " + target);
    return false;
  }
  return true;
}

}  // namespace

bool WriteScreenshot(const std::string& path) {
  std::vector<uint32_t> pixels;
  GetDisplay().Compose(pixels);
  return WritePicture(path, pixels);
}

void KeepFinalPicture() {
  SystemState& s = S();
  if (s.options.screenshot.empty() || !s.finalPicture.empty()) return;
  GetDisplay().Compose(s.finalPicture);
}

void FinishRun() {
  SystemState& s = S();
  if (s.finished) return;
  s.finished = true;
  if (!s.options.dumpState.empty()) WriteStateDump(s.options.dumpState);
  if (s.options.screenshot.empty()) return;
  // The game's closing erase would leave a black picture: bug reports need
  // the last one the player saw.
  if (s.finalPicture.empty()) {
    WriteScreenshot(s.options.screenshot);
  } else {
    WritePicture(s.options.screenshot, s.finalPicture);
  }
}

// ---- dialogs -----------------------------------------------------------------

int MessageBox(Window* /*owner*/, std::string_view cp932Text, std::string_view cp932Caption,
               unsigned type) {
  SystemState& s = S();
  MessageBoxRecord record{Cp932ToUtf8(cp932Caption), Cp932ToUtf8(cp932Text)};
  Log("message box [" + record.caption + "] " + record.text);
  s.boxes.push_back(record);
  detail::MessageBoxPanel panel =
      detail::LayoutMessageBox(std::string(cp932Text), std::string(cp932Caption), type);
  return detail::RunMessageBox(panel);
}

const std::vector<MessageBoxRecord>& MessageBoxLog() { return S().boxes; }

std::optional<std::string> FileDialog(Window* /*owner*/, const FileDialogRequest& request) {
  Log(std::string("file dialog: ") +
      (request.folder ? "folder"
       : request.save ? "save"
                      : "open") +
      " " + request.pattern + " in " + request.initialFolder);
  detail::FileDialogPanel panel(request);
  return detail::RunFileDialog(panel);
}

}  // namespace platform
