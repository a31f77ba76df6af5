// The SDL back end.
#include "platform/backends/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Media.h"
#include "platform/Settings.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backends/PlayRecorder.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/SystemInternal.h"
#include "platform/backends/sdl/SdlCursors.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/backends/sdl/SdlNotice.h"
#include "platform/backends/sdl/SdlX11.h"
#include "platform/window/InputSink.h"

namespace platform::detail {

namespace {

// Frames are shown at most this often; a frame skipped by the limit is shown
// as soon as the limit allows.
constexpr uint32_t kPresentIntervalMs = 8;
// How often looking for input also looks for controllers plugged in or out
// (each look asks the device manager twice). An open controller is read
// afresh whenever the game reads it.
constexpr uint32_t kControllerPollMs = 250;
// How long what the window system last gave counts as new enough while no
// key or button is held: less than a tick, so that a key pressed while the
// game works is still seen within the tick, and the game's two or three
// looks for input in a tick ask the X server once.
constexpr uint32_t kInputPumpMs = 16;
// Composed pixels are 0x00RRGGBB: the format of the usual desktop surface, so
// that a software renderer copies rows instead of converting pixels.
constexpr uint32_t kTextureFormat = SDL_PIXELFORMAT_RGB888;

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override { Stop(); }

  bool Start(const Options& options, std::string* error) override;
  void Stop() override;

  uint32_t Ticks() override { return recorder_ ? playClock_ : GameClock(); }
  // Recording, the clock the input polls keep to is the game's, as on the
  // virtual clock; a panel's waits keep to the real one.
  uint32_t RealTicks() override {
    return recorder_ && !PanelInputActive() ? playClock_ : SDL_GetTicks();
  }
  void BusyWait(uint32_t ms) override;
  void IdleUntil(uint32_t ticks) override;
  void PollInput() override;
  void WaitForEvent(uint32_t timeoutMs) override;
  void PresentDisplay() override;
  void ShowEffectProgress(uint32_t sinceStartMs) override;

  // The player answers the panels with the keys, the mouse and the controller.
  bool AnswerMessageBox(const MessageBoxPanel&, int) override { return false; }
  bool AnswerFileDialog(FileDialogPanel&, int) override { return false; }
  void MessageBoxAnswered(int id) override {
    if (recorder_) recorder_->Answer(id, playClock_);
  }
  void FileDialogAnswered(const std::optional<std::string>& path) override {
    if (recorder_) recorder_->Dialog(path, playClock_);
  }

  AudioDevice& Audio() override { return *audio_; }
  bool JoystickPresent() override {
    if (recorder_) return playJoystick_;
    return controller_ != nullptr || joystick_ != nullptr;
  }
  bool ReadJoystick(JoystickState& state) override;
  void SetFullscreen(bool fullscreen) override;
  bool ShowsFullscreen() const override { return fullscreen_; }
  bool DefersSignals() const override { return recorder_ != nullptr; }
  void ShowNotice(const std::string& text) override {
    notice_.Show(text, SDL_GetTicks());
    if (shown_) presentPending_ = true;
  }
  void SettingsChanged(const Options& options) override {
    comforts_ = options.comforts;
    if (shown_) Present(true);
  }

  bool ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height);
  bool ReadShownPixels(std::vector<uint32_t>& pixels, int& width, int& height);

 private:
  // Shows the display; unless forced, only when it differs from what shows.
  void Present(bool force = false);
  // Composes and uploads what changed; false when nothing did. `changed`
  // gets the areas uploaded.
  bool ComposeFrame(std::vector<Rect>* changed = nullptr);
  void Render();
  // Puts only the window pixels that show the areas on screen; false when
  // the renderer cannot, and the whole window must be presented.
  bool PresentAreas(const std::vector<Rect>& areas);
  void PresentIfDue();
  // Milliseconds until a skipped frame may be shown (max when none waits).
  uint32_t PresentWaitMs();
  // Asks the window system for its events, unless that was done within
  // kInputPumpMs and nothing is held.
  void PumpEventsIfDue();
  void Handle(const SDL_Event& e);
  Point ToDisplay(int x, int y);
  void UpdateCursor();
  void UpdateTitle();
  void OpenController(int deviceIndex);
  void OpenJoystick(int deviceIndex);
  void CloseControllers();
  void UpdateControllers();
  void OpenFirstController();
  void ApplyWindowMode();
  // The game clock: the real clock run GameSpeed() times as fast, stopped
  // while paused for a lost focus.
  uint32_t GameClock();
  int ClockSpeed() const;
  // Real milliseconds until the game clock has moved on by gameMs.
  uint32_t RealMsFor(uint32_t gameMs) const;
  void SetFocus(bool focused);
  // Recording play (--record): the game runs on a clock of its own that moves
  // only while the game waits, as the headless one does, and keeps pace with
  // the real one; input is delivered only at the first poll after it moved,
  // stamped with its time, which is where a headless run delivers it.
  bool StartRecording(const Options& options, std::string* error);
  void StopRecording();
  static bool IsGameInput(const SDL_Event& e);
  // Takes the desktop's events: those of the window at once, the game's
  // input into held_.
  void PumpRecordingEvents();
  void DeliverHeldInput();
  // Waits until the play clock may be at target (or, stopForInput, until
  // input is held: then at the next millisecond); sets it there.
  void PlayClockWait(uint32_t target, bool stopForInput);
  uint32_t PlayClockOfReal(uint64_t realMs) const;
  void AnchorPlayClock();
  bool ReadLiveJoystick(JoystickState& state);
  SDL_Rect PictureBox(int w, int h) const { return PictureRect(comforts_.scaling, w, h); }
  void DrawFastForwardMarker(const SDL_Rect& box);
  void RememberWindow();

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // SDL's own renderer: it draws into the window surface, which we can put
  // on screen in part.
  bool softwareRenderer_ = false;
  std::unique_ptr<AudioDevice> audio_;
  SdlCursors cursors_;
  SdlNotice notice_;
  Comforts comforts_;
  uint64_t clockReal0_ = 0;
  uint64_t clockGame0_ = 0;
  int clockSpeed_ = 1;
  bool paused_ = false;
  bool pointerHidden_ = false;  // full screen: hidden until the mouse moves
  int markerShown_ = 1;         // the speed the marker last showed
  std::string titleShown_;
  SDL_Texture* upscaled_ = nullptr;  // the whole-number step of a sharp scale
  int upscaledX_ = 0, upscaledY_ = 0;
  Rect windowed_{-1, -1, -1, -1};  // the window's place and size, out of full screen
  int scale_ = 1;
  bool fullscreen_ = false;
  bool shown_ = false;
  uint32_t lastPresent_ = 0;
  bool presentPending_ = false;
  uint32_t effectStart_ = 0;  // SDL ticks of the paced effect's first call
  std::vector<uint32_t> frame_;
  std::vector<uint32_t> shownFrame_;  // the frame in the texture
  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;  // a device without a controller mapping
  SDL_JoystickID deviceId_ = -1;
  uint32_t lastControllerUpdate_ = 0;
  uint32_t lastPump_ = 0;  // SDL ticks when the window system's events were last gathered
  bool pumped_ = false;
  Point mouse_{};
  bool mouseInside_ = false;
  bool minimized_ = false;
  std::string caption_;  // the root window's caption last shown as the title
  // The key code each pressed key went down with, so that its release is
  // reported with the same code (Ctrl let go before Pause, NumLock toggled).
  std::array<int, SDL_NUM_SCANCODES> pressedAs_{};
  // Recording play.
  std::unique_ptr<PlayRecorder> recorder_;
  uint32_t playClock_ = 0;
  uint64_t anchorReal_ = 0;  // SDL ms at which the play clock read anchorPlay_
  uint32_t anchorPlay_ = 0;
  int anchorSpeed_ = 1;
  bool polledOnce_ = false;
  uint32_t lastPollPlay_ = 0;    // the play clock at the last input poll
  std::vector<SDL_Event> held_;  // input for the game, not yet delivered
  bool playJoystick_ = false;    // a controller was there as the game started
  int playJoystickBits_ = 0;
};

SdlBackend* g_active = nullptr;

int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a / b); }
int CeilDiv(int64_t a, int64_t b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

// The window pixels that show an area of the display drawn into `box` (the
// letterbox), in window coordinates; empty when the area is.
Rect WindowAreaOfDisplayArea(const Rect& area, const Rect& box) {
  constexpr int W = kDisplayWidth, H = kDisplayHeight;
  const int bw = box.Width(), bh = box.Height();
  if (area.Empty()) return {};
  Rect a = area;
  // A scaler may blend a pixel into its neighbours' places: one more all round.
  if (bw != W || bh != H) a = {a.left - 1, a.top - 1, a.right + 1, a.bottom + 1};
  a = {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, W), std::min(a.bottom, H)};
  if (a.left >= a.right || a.top >= a.bottom || bw <= 0 || bh <= 0) return {};
  return {box.left + FloorDiv(int64_t(a.left) * bw, W), box.top + FloorDiv(int64_t(a.top) * bh, H),
          box.left + CeilDiv(int64_t(a.right) * bw, W),
          box.top + CeilDiv(int64_t(a.bottom) * bh, H)};
}

namespace {

// Whether the renderer draws through an OpenGL that rasterizes on the CPU (a
// virtual display, a machine without a graphics driver). It redraws and
// copies the whole window for every frame, however little changed.
bool RendersWithSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (n.find(software) != std::string_view::npos) return true;
  return false;
}

bool SdlBackend::Start(const Options& options, std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A click that activates the window is also a click in the game, as on the
  // system the games were made for.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // With a controller attached SDL would poll it every millisecond while we
  // wait for events; we update it ourselves when input is polled instead,
  // so that waiting really sleeps.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // Signals that end the program are the platform's (System.cpp): they end
  // the game without the question that closing the window asks.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    // The game runs without a controller rather than not at all.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (error)
        *error = FillIn(TrUtf8("cannot open a window (%s); --headless runs without one"),
                        {SDL_GetError()});
      return false;
    }
  }
  sdlStarted_ = true;

  SDL_Rect usable{0, 0, kDisplayWidth, kDisplayHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  scale_ = ChooseWindowScale(options.scale, usable.w, usable.h);
  fullscreen_ = options.forceFullscreen;
  comforts_ = options.comforts;
  // Pads SDL does not know yet: the user's own mappings, in SDL's format.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && !comforts_.settingsFile.empty()) {
    const std::string db = JoinPath(ConfigFolder(), "gamecontrollerdb.txt");
    if (FileExists(db) && SDL_GameControllerAddMappingsFromFile(db.c_str()) < 0)
      Log("kivora: " + db + ": " + SDL_GetError());
  }
  int width = kDisplayWidth * scale_, height = kDisplayHeight * scale_;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // Where the player left the window last time, unless a scale was asked for.
  if (options.scale == 0 && comforts_.windowWidth > 0 && comforts_.windowHeight > 0) {
    width = std::min(comforts_.windowWidth, std::max(usable.w, kDisplayWidth));
    height = std::min(comforts_.windowHeight, std::max(usable.h, kDisplayHeight));
    if (comforts_.windowX >= 0 && comforts_.windowY >= 0) {
      x = comforts_.windowX;
      y = comforts_.windowY;
    }
  }

  // Hidden until the first frame, so that the window appears in the mode the
  // game asks for, with a picture in it.
  window_ = SDL_CreateWindow(options.windowTitle.c_str(), x, y, width, height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (comforts_.playerControls ? SDL_WINDOW_RESIZABLE : 0));
  if (window_ == nullptr) {
    if (error) *error = FillIn(TrUtf8("cannot open a window: %s"), {SDL_GetError()});
    Stop();
    return false;
  }
  {
    // Where the window really is (a centred one has no position of its own yet).
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    windowed_ = {wx, wy, wx + width, wy + height};
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  // Unless the user chose a renderer (SDL_RENDER_DRIVER), a software OpenGL
  // is replaced by SDL's own software renderer: it shows the same picture for
  // a fraction of the work per frame.
  if (renderer_ != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
      RendersWithSoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr)
    texture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                 kDisplayWidth, kDisplayHeight);
  if (texture_ == nullptr) {
    if (error) *error = FillIn(TrUtf8("cannot draw into the window: %s"), {SDL_GetError()});
    Stop();
    return false;
  }
  SDL_RendererInfo info{};
  softwareRenderer_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  if (SDL_Surface* icon = CreateProgramIcon(64)) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  // Typed text comes as characters (WM_CHAR) beside the key messages, for
  // the installer's edit box and the name box of our file dialog.
  SDL_StartTextInput();
  cursors_.Create(scale_);
  OpenFirstController();
  audio_ = CreateSdlAudioDevice(options);
  lastPresent_ = SDL_GetTicks();
  if (!options.recordFile.empty() && !StartRecording(options, error)) {
    Stop();
    return false;
  }
  g_active = this;
  return true;
}

bool SdlBackend::StartRecording(const Options& options, std::string* error) {
  playJoystick_ = controller_ != nullptr || joystick_ != nullptr;
  auto recorder = std::make_unique<PlayRecorder>();
  if (!recorder->Open(options.recordFile, options.seed, options.forceWindow, playJoystick_, error))
    return false;
  recorder_ = std::move(recorder);
  playClock_ = 0;
  polledOnce_ = false;
  held_.clear();
  playJoystickBits_ = 0;
  AnchorPlayClock();
  SetInputObserver(recorder_.get());
  SetPanelsKeepGameState(true);
  Log("kivora: recording play in " + options.recordFile);
  return true;
}

void SdlBackend::StopRecording() {
  if (!recorder_) return;
  SetInputObserver(nullptr);
  SetPanelsKeepGameState(false);
  recorder_->SetTime(playClock_);
  recorder_->Finish();
  recorder_.reset();
  held_.clear();
}

void SdlBackend::Stop() {
  if (g_active == this) g_active = nullptr;
  StopRecording();
  RememberWindow();
  notice_.Forget();
  if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
  upscaled_ = nullptr;
  audio_.reset();
  CloseControllers();
  cursors_.Destroy();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_ = false;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

// ---- presenting ---------------------------------------------------------------

void SdlBackend::Render() {
  // The renderer may not have seen a size change yet (a mode switch rendered
  // at once): always draw into the whole of the current output.
  SDL_RenderSetViewport(renderer_, nullptr);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  const SDL_Rect box = PictureBox(w, h);
  // Black bars only where the picture leaves room for them.
  if (box.x != 0 || box.y != 0 || box.w != w || box.h != h) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  const bool whole = box.w % kDisplayWidth == 0 && box.h % kDisplayHeight == 0 &&
                     box.w / kDisplayWidth == box.h / kDisplayHeight;
  const ScalingFilter filter = whole ? ScalingFilter::Nearest : comforts_.filter;
  SDL_SetTextureScaleMode(
      texture_, filter == ScalingFilter::Smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  bool drawn = false;
  if (filter == ScalingFilter::Sharp) {
    // Every picture pixel becomes the same whole block first; only the last,
    // smaller step blends, so no column comes out wider than its neighbour.
    int kx = 1, ky = 1;
    SharpUpscale(box, kx, ky);
    if (upscaled_ == nullptr || kx != upscaledX_ || ky != upscaledY_) {
      if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
      upscaled_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET,
                                    kDisplayWidth * kx, kDisplayHeight * ky);
      upscaledX_ = kx;
      upscaledY_ = ky;
      if (upscaled_ != nullptr) {
        SDL_SetTextureBlendMode(upscaled_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
      }
    }
    if (upscaled_ != nullptr && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderSetViewport(renderer_, nullptr);
      SDL_RenderCopy(renderer_, upscaled_, nullptr, &box);
      drawn = true;
    }
  }
  if (!drawn) SDL_RenderCopy(renderer_, texture_, nullptr, &box);
  DrawFastForwardMarker(box);
  notice_.Draw(renderer_, box, SDL_GetTicks());
}

void SdlBackend::DrawFastForwardMarker(const SDL_Rect& box) {
  markerShown_ = GameSpeed();
  if (markerShown_ <= 1) return;
  // Two small arrowheads in the picture's top right corner.
  const int unit = std::max(1, box.h / kDisplayHeight);
  const int size = 7 * unit;
  const int right = box.x + box.w - 4 * unit, top = box.y + 4 * unit;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0)
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    else
      SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    const int grow = pass == 0 ? unit : 0;
    for (int arrow = 0; arrow < 2; ++arrow) {
      const int left = right - (2 - arrow) * size;
      for (int col = 0; col < size; col += unit) {
        const int half = (size - col) / 2;
        const SDL_Rect r{left + col - grow, top + size / 2 - half - grow, unit + 2 * grow,
                         std::max(unit, 2 * half) + 2 * grow};
        SDL_RenderFillRect(renderer_, &r);
      }
    }
  }
}

bool SdlBackend::ComposeFrame(std::vector<Rect>* changed) {
  constexpr int W = kDisplayWidth;
  constexpr size_t kFrameSize = static_cast<size_t>(W) * kDisplayHeight;
  Display& display = GetDisplay();
  // The field is drawn every tick, still or not: only what really changed is
  // composed, compared with what shows and uploaded.
  std::vector<Rect> areas = display.TakeChangedAreas();
  bool whole = false;
  if (shownFrame_.size() != kFrameSize) {  // the texture holds nothing we know
    shownFrame_.assign(kFrameSize, 0);
    areas = {{0, 0, W, kDisplayHeight}};
    whole = true;
  }
  if (changed) changed->clear();
  if (areas.empty()) return false;
  frame_.resize(kFrameSize);
  bool any = false;
  for (const Rect& area : areas) {
    display.ComposeArea(area, frame_);
    Rect upload{};
    const size_t n = static_cast<size_t>(area.Width());
    for (int y = area.top; y < area.bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * W + area.left;
      if (!whole && std::equal(&frame_[at], &frame_[at] + n, &shownFrame_[at])) continue;
      std::copy(&frame_[at], &frame_[at] + n, &shownFrame_[at]);
      upload = upload.Union({area.left, y, area.right, y + 1});
    }
    if (upload.Empty()) continue;
    const SDL_Rect r{upload.left, upload.top, upload.Width(), upload.Height()};
    SDL_UpdateTexture(texture_, &r, &shownFrame_[static_cast<size_t>(upload.top) * W + upload.left],
                      W * 4);
    if (changed) changed->push_back(upload);
    any = true;
  }
  return any;
}

void SdlBackend::Present(bool force) {
  if (texture_ == nullptr) return;
  if (!shown_) {
    shown_ = true;
    force = true;
    ApplyWindowMode();
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  std::vector<Rect> areas;
  const bool changed = ComposeFrame(&areas);
  presentPending_ = false;
  if (notice_.NeedsFrame(SDL_GetTicks())) force = true;
  if (!changed && !force) return;
  // A still field changes a few pixels per frame: sending the whole window
  // to the window system each time is most of the work of an idle game.
  // The marker of fast-forward is drawn over the whole picture, as is a notice.
  if (GameSpeed() != markerShown_) force = true;
  if (force || !softwareRenderer_ || markerShown_ > 1 || !PresentAreas(areas)) {
    Render();
    SDL_RenderPresent(renderer_);
  }
  lastPresent_ = SDL_GetTicks();
}

bool SdlBackend::PresentAreas(const std::vector<Rect>& areas) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
  const SDL_Rect box = PictureBox(w, h);
  SDL_RenderSetViewport(renderer_, nullptr);
  // At a whole-number scale with the nearest pixel, a part of the picture
  // scales to exactly the pixels the whole would give there: copy just the
  // areas (the bars around them stay as they are). Otherwise redraw it all
  // and show the pixels the areas can reach.
  const int k = box.w / kDisplayWidth;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  const bool exact =
      k >= 1 && box.w == k * kDisplayWidth && box.h == k * kDisplayHeight &&
      (k == 1 || (SDL_GetTextureScaleMode(texture_, &mode) == 0 && mode == SDL_ScaleModeNearest));
  std::vector<SDL_Rect> shown;
  if (!exact) Render();
  for (const Rect& area : areas) {
    if (exact) {
      const SDL_Rect from{area.left, area.top, area.Width(), area.Height()};
      const SDL_Rect to{box.x + area.left * k, box.y + area.top * k, area.Width() * k,
                        area.Height() * k};
      SDL_RenderCopy(renderer_, texture_, &from, &to);
      shown.push_back(to);
    } else {
      const Rect r = WindowAreaOfDisplayArea(area, {box.x, box.y, box.x + box.w, box.y + box.h});
      if (!r.Empty()) shown.push_back({r.left, r.top, r.Width(), r.Height()});
    }
  }
  if (SDL_RenderFlush(renderer_) != 0) return false;
  if (shown.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size())) == 0;
}

void SdlBackend::ShowEffectProgress(uint32_t sinceStartMs) {
  if (sinceStartMs == 0) effectStart_ = SDL_GetTicks();
  // Shown at once: the effect's copies would otherwise wait for the next
  // wait, which comes only after the whole effect.
  if (presentPending_ || !shown_) Present();
  for (;;) {
    const int32_t remaining = static_cast<int32_t>(effectStart_ + sinceStartMs - SDL_GetTicks());
    if (remaining <= 0) return;
    SDL_Delay(static_cast<uint32_t>(remaining));
  }
}

void SdlBackend::PresentDisplay() {
  // The first picture shows at once. After that a change waits for the next
  // point where the program looks for input or waits: a frame is drawn as a
  // few copies, each of which changes the display, and is shown once.
  if (!shown_) {
    Present();
    return;
  }
  presentPending_ = true;
}

uint32_t SdlBackend::PresentWaitMs() {
  if (!presentPending_) return std::numeric_limits<uint32_t>::max();
  const uint32_t since = SDL_GetTicks() - lastPresent_;
  return since >= kPresentIntervalMs ? 0 : kPresentIntervalMs - since;
}

void SdlBackend::PresentIfDue() {
  if (presentPending_ && PresentWaitMs() == 0) Present();
}

bool SdlBackend::ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (texture_ == nullptr) return false;
  if (!shown_) Present();
  ComposeFrame();
  Render();
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       width * 4) == 0;
  SDL_RenderPresent(renderer_);
  lastPresent_ = SDL_GetTicks();
  presentPending_ = false;
  for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
  return ok;
}

bool SdlBackend::ReadShownPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  // Only a software renderer reads back the window's own pixels; others
  // read a buffer that the next present replaces.
  if (texture_ == nullptr || !shown_ || !softwareRenderer_) return false;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           width * 4) != 0)
    return false;
  for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
  return true;
}

void SdlBackend::ApplyWindowMode() {
  if (fullscreen_) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0)
      CoverDisplayWithoutWindowManager(window_, display);
    pointerHidden_ = true;
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    pointerHidden_ = false;
    if (windowed_.Width() > 0 && windowed_.Height() > 0) {
      SDL_SetWindowSize(window_, windowed_.Width(), windowed_.Height());
      if (windowed_.left >= 0 && windowed_.top >= 0 && comforts_.windowX >= 0)
        SDL_SetWindowPosition(window_, windowed_.left, windowed_.top);
      else
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
      SDL_SetWindowSize(window_, kDisplayWidth * scale_, kDisplayHeight * scale_);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
}

void SdlBackend::RememberWindow() {
  if (window_ == nullptr || !shown_ || comforts_.settingsFile.empty()) return;
  if (comforts_.settingsSection.empty()) return;  // the launcher: no game to remember it for
  if (!fullscreen_) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    windowed_ = {x, y, x + w, y + h};
  }
  std::vector<std::pair<std::string, std::string>> values;
  if (windowed_.Width() > 0 && windowed_.Height() > 0)
    values.emplace_back(
        "window", std::to_string(windowed_.left) + "," + std::to_string(windowed_.top) + "," +
                      std::to_string(windowed_.Width()) + "," + std::to_string(windowed_.Height()));
  values.emplace_back("fullscreen", fullscreen_ ? "yes" : "no");
  Options options;
  options.comforts = comforts_;
  if (!RememberSettings(options, values))
    Log("kivora: cannot remember the window in " + comforts_.settingsFile);
}

int SdlBackend::ClockSpeed() const { return paused_ ? 0 : GameSpeed(); }

uint32_t SdlBackend::GameClock() {
  const uint64_t real = SDL_GetTicks64();
  const int speed = ClockSpeed();
  if (speed != clockSpeed_) {
    clockGame0_ += (real - clockReal0_) * static_cast<uint64_t>(clockSpeed_);
    clockReal0_ = real;
    clockSpeed_ = speed;
  }
  return static_cast<uint32_t>(clockGame0_ + (real - clockReal0_) * static_cast<uint64_t>(speed));
}

uint32_t SdlBackend::RealMsFor(uint32_t gameMs) const {
  const int speed = ClockSpeed();
  if (speed <= 0) return 20;  // paused: look again for the focus now and then
  return (gameMs + static_cast<uint32_t>(speed) - 1) / static_cast<uint32_t>(speed);
}

void SdlBackend::SetFocus(bool focused) {
  if (comforts_.muteOnFocusLoss) SetPlayerMuted(!focused);
  if (comforts_.pauseOnFocusLoss) paused_ = !focused;
}

void SdlBackend::SetFullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_) return;
  if (fullscreen && shown_) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    windowed_ = {x, y, x + w, y + h};
  }
  fullscreen_ = fullscreen;
  if (shown_) {
    ApplyWindowMode();
    Present(true);
  }
}

// ---- waiting ------------------------------------------------------------------

void SdlBackend::BusyWait(uint32_t ms) {
  if (recorder_) {
    PlayClockWait(static_cast<uint32_t>(std::min<uint64_t>(uint64_t(playClock_) + ms, UINT32_MAX)),
                  false);
    return;
  }
  const uint32_t start = Ticks();
  for (;;) {
    PresentIfDue();
    const uint32_t elapsed = Ticks() - start;
    if (elapsed >= ms) break;
    SDL_Delay(std::min(RealMsFor(ms - elapsed), std::max<uint32_t>(PresentWaitMs(), 1)));
    // Paused, the clock stands still: only the focus coming back moves it.
    if (paused_) {
      SDL_PumpEvents();
      if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0) SetFocus(true);
    }
  }
}

void SdlBackend::IdleUntil(uint32_t ticks) {
  if (recorder_) {
    if (static_cast<int32_t>(ticks - playClock_) > 0) PlayClockWait(ticks, true);
    return;
  }
  for (;;) {
    PresentIfDue();
    const int32_t remaining = static_cast<int32_t>(ticks - Ticks());
    if (remaining <= 0) return;
    const uint32_t wait = std::min<uint32_t>(RealMsFor(static_cast<uint32_t>(remaining)),
                                             std::max<uint32_t>(PresentWaitMs(), 1));
    // Returns at once when an event waits; it stays in the queue for PollInput,
    // which must look again even within the same millisecond.
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(wait)) == 1) {
      ForgetInputPoll();
      return;
    }
    // The wait gathered the events when it began and saw none come since.
    lastPump_ = SDL_GetTicks();
    pumped_ = true;
    PresentIfDue();
  }
}

void SdlBackend::WaitForEvent(uint32_t timeoutMs) {
  // Outside a panel the headless clock moves on by a millisecond here.
  if (recorder_ && !PanelInputActive()) {
    PlayClockWait(playClock_ + 1, false);
    return;
  }
  const uint32_t limit = std::min<uint32_t>(timeoutMs, std::numeric_limits<int>::max());
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    const uint32_t elapsed = SDL_GetTicks() - start;
    if (elapsed >= limit && limit != 0) break;
    const uint32_t wait =
        std::min(limit - std::min(limit, elapsed), std::max<uint32_t>(PresentWaitMs(), 1));
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait)) == 1) {
      Handle(e);
      PresentIfDue();
      return;
    }
    PresentIfDue();
    if (limit == 0) break;
  }
}

void SdlBackend::PollInput() {
  // Reading the controller updates it; here it is only for plugging in and
  // out, which can wait a few milliseconds (each update asks the device
  // manager).
  if (SDL_GetTicks() - lastControllerUpdate_ >= kControllerPollMs) UpdateControllers();
  if (recorder_ && !PanelInputActive()) {
    PumpRecordingEvents();
    // The first poll since the clock moved: where a headless run delivers
    // what its script has for this time.
    if (!polledOnce_ || playClock_ != lastPollPlay_) DeliverHeldInput();
    polledOnce_ = true;
    lastPollPlay_ = playClock_;
  } else {
    PumpEventsIfDue();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(e);
    if (recorder_) {
      polledOnce_ = true;
      lastPollPlay_ = playClock_;
    }
  }
  // Plays the audio thread saw end become their notifications here, on the
  // window thread.
  PollMedia();
  // Fast-forward went on or off: the marker shows or goes with the next frame.
  // A notice fades frame by frame.
  if (shown_ && (GameSpeed() != markerShown_ || notice_.NeedsFrame(SDL_GetTicks())))
    presentPending_ = true;
  PresentIfDue();
  UpdateCursor();
  UpdateTitle();
}

void SdlBackend::PumpEventsIfDue() {
  // Gathering events is a round trip to the X server, the largest part of
  // a still game's work; the game looks for input several times a tick.
  const uint32_t now = SDL_GetTicks();
  bool due = !pumped_ || now - lastPump_ >= kInputPumpMs || paused_ || controller_ != nullptr ||
             joystick_ != nullptr || SDL_GetMouseState(nullptr, nullptr) != 0;
  if (!due) {
    // A held key is waited on for its release, which must show at once.
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    due = std::any_of(keys, keys + count, [](Uint8 k) { return k != 0; });
  }
  if (!due) return;
  SDL_PumpEvents();
  lastPump_ = now;
  pumped_ = true;
}

void SdlBackend::UpdateTitle() {
  // The desktop window is titled like the game's frame once it has a caption.
  const Window* root = RootWindow();
  if (root != nullptr && root->IsCreated()) caption_ = root->Caption();
  std::string title = caption_.empty() ? CurrentOptions().windowTitle : Cp932ToUtf8(caption_);
  // The game's name first, so that the window is told apart from other games'.
  const std::string& game = comforts_.gameName;
  if (!game.empty() && title.find(game) == std::string::npos) title = game + " - " + title;
  if (GameSpeed() > 1) title += " [fast-forward x" + std::to_string(GameSpeed()) + "]";
  if (paused_) title += " [paused]";
  const std::string notice = PlayerNotice(SDL_GetTicks());
  if (!notice.empty()) title += " - " + notice;
  if (title == titleShown_) return;
  titleShown_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

// ---- input --------------------------------------------------------------------

Point SdlBackend::ToDisplay(int x, int y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return WindowToDisplayIn(x, y, PictureBox(w, h));
}

void SdlBackend::UpdateCursor() {
  // A box or the file dialog wants the pointer, full screen or not.
  if (PanelInputActive()) {
    cursors_.Show(Cursor::Arrow);
    return;
  }
  if (fullscreen_ && pointerHidden_) {
    cursors_.Show(Cursor::Hidden);
    return;
  }
  if (!mouseInside_) return;
  cursors_.Show(CursorShapeAt(mouse_));
}

void SdlBackend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      InputCloseRequest();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      const bool down = e.type == SDL_KEYDOWN;
      int vk = VirtualKeyFromSdl(e.key.keysym);
      if (sc >= 0 && sc < SDL_NUM_SCANCODES) {
        if (down) {
          if (e.key.repeat != 0 && pressedAs_[sc] != 0) vk = pressedAs_[sc];
          if (vk >= 0) pressedAs_[sc] = vk;
        } else if (pressedAs_[sc] != 0) {
          vk = pressedAs_[sc];
          pressedAs_[sc] = 0;
        }
      }
      if (vk >= 0) RouteKey(vk, down, down && e.key.repeat != 0);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (controller_ != nullptr && e.cbutton.which == deviceId_)
        RoutePadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_TEXTINPUT:
      InputText(e.text.text);
      break;
    case SDL_MOUSEMOTION: {
      pointerHidden_ = false;
      mouse_ = ToDisplay(e.motion.x, e.motion.y);
      mouseInside_ = true;
      InputMouseMove(mouse_.x, mouse_.y);
      UpdateCursor();
      break;
    }
    case SDL_MOUSEWHEEL:
      InputMouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = -1;
      if (e.button.button == SDL_BUTTON_LEFT) button = 0;
      if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
      if (button < 0) break;
      mouse_ = ToDisplay(e.button.x, e.button.y);
      mouseInside_ = true;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A replayed press brings the pointer to its place first: so does this one.
      if (recorder_ && !PanelInputActive() && recorder_->Pointer() != mouse_)
        InputMouseMove(mouse_.x, mouse_.y);
      InputMouseButton(button, down, mouse_.x, mouse_.y,
                       down && button == 0 && e.button.clicks == 2);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          pressedAs_.fill(0);
          ReleasePlayerControls();
          InputReleaseAllKeys();
          SetFocus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetFocus(true);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          mouseInside_ = false;
          break;
        case SDL_WINDOWEVENT_ENTER:
          mouseInside_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // Coming back from the task bar is asked of the frame, as the
          // system asked before opening an iconic window.
          if (minimized_) {
            minimized_ = false;
            if (Window* root = RootWindow()) PostMessage(root, WM_QUERYOPEN);
          }
          Present(true);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Present(true);
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device.
      notice_.Forget();
      if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
      upscaled_ = nullptr;
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                   kDisplayWidth, kDisplayHeight);
      shownFrame_.clear();
      if (texture_ != nullptr) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        Present(true);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      // The sharp step is redrawn from the picture each frame: nothing to restore.
      Present(true);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (controller_ == nullptr) OpenController(e.cdevice.which);
      break;
    case SDL_JOYDEVICEADDED:
      if (controller_ == nullptr && joystick_ == nullptr && !SDL_IsGameController(e.jdevice.which))
        OpenJoystick(e.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED: {
      const SDL_JoystickID id =
          e.type == SDL_CONTROLLERDEVICEREMOVED ? e.cdevice.which : e.jdevice.which;
      if ((controller_ != nullptr || joystick_ != nullptr) && id == deviceId_) {
        CloseControllers();
        OpenFirstController();
      }
      break;
    }
    default:
      break;
  }
}

// ---- recording play -----------------------------------------------------------

bool SdlBackend::IsGameInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return true;
    case SDL_WINDOWEVENT:
      // Losing the focus lets the game's keys go; coming back from the task
      // bar asks the game.
      return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
             e.window.event == SDL_WINDOWEVENT_RESTORED;
    default:
      return false;
  }
}

void SdlBackend::PumpRecordingEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) == 1) {
    // The focus coming back after a loss still held keeps its order.
    const bool gained = e.type == SDL_WINDOWEVENT &&
                        e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !held_.empty();
    if (IsGameInput(e) || gained)
      held_.push_back(e);
    else
      Handle(e);
  }
  // Paused without focus, a close request still gets through.
  if (paused_)
    for (const SDL_Event& h : held_)
      if (h.type == SDL_QUIT) paused_ = false;
}

void SdlBackend::DeliverHeldInput() {
  recorder_->SetTime(playClock_);
  for (const DeferredInput& d : TakePanelAftermath()) {
    switch (d.kind) {
      case DeferredInput::Kind::Key:
        InputKey(d.code, d.down);
        break;
      case DeferredInput::Kind::Move:
        InputMouseMove(d.at.x, d.at.y);
        break;
      case DeferredInput::Kind::Button:
        InputMouseButton(d.code, d.down, d.at.x, d.at.y);
        break;
      case DeferredInput::Kind::Close:
        InputCloseRequest();
        break;
    }
  }
  std::vector<SDL_Event> events;
  events.swap(held_);
  for (const SDL_Event& e : events) Handle(e);
  if (SignalPending()) {
    recorder_->Quit();
    TakeSignals(true);
  }
  if (playJoystick_) {
    JoystickState live;
    const int bits = ReadLiveJoystick(live) ? JoystickBitsOf(live) : 0;
    if (bits != playJoystickBits_) {
      playJoystickBits_ = bits;
      recorder_->Joystick(bits);
    }
  }
}

void SdlBackend::AnchorPlayClock() {
  anchorReal_ = SDL_GetTicks64();
  anchorPlay_ = playClock_;
  anchorSpeed_ = ClockSpeed();
}

uint32_t SdlBackend::PlayClockOfReal(uint64_t realMs) const {
  const uint64_t ahead = (realMs - anchorReal_) * static_cast<uint64_t>(anchorSpeed_);
  return static_cast<uint32_t>(std::min<uint64_t>(anchorPlay_ + ahead, UINT32_MAX));
}

void SdlBackend::PlayClockWait(uint32_t target, bool stopForInput) {
  // The play clock falls behind the real one by the time the game spends
  // working; it catches up in its waits, but never by more than this, so
  // that a long panel or a slow moment is not made up in a rush of ticks.
  constexpr uint32_t kMostBehindMs = 100;
  for (;;) {
    PresentIfDue();
    PumpRecordingEvents();
    if (ClockSpeed() != anchorSpeed_) AnchorPlayClock();
    if (paused_) {
      // Only the focus coming back moves the clock again.
      if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0) SetFocus(true);
      if (paused_) {
        SDL_WaitEventTimeout(nullptr, 20);
        continue;
      }
      AnchorPlayClock();
    }
    uint32_t real = PlayClockOfReal(SDL_GetTicks64());
    if (static_cast<int32_t>(real - playClock_) >
        static_cast<int32_t>(kMostBehindMs) * anchorSpeed_) {
      AnchorPlayClock();
      real = playClock_;
    }
    if (stopForInput && !held_.empty()) {
      // At the real moment of the input, but past the time already polled.
      const uint32_t next = playClock_ + 1;
      playClock_ = static_cast<int32_t>(real - next) > 0 ? real : next;
      if (static_cast<int32_t>(playClock_ - target) > 0) playClock_ = target;
      return;
    }
    if (static_cast<int32_t>(real - target) >= 0) {
      playClock_ = target;
      return;
    }
    const uint32_t behind = target - real;
    const uint32_t speed = static_cast<uint32_t>(std::max(anchorSpeed_, 1));
    const uint32_t wait =
        std::min<uint32_t>((behind + speed - 1) / speed, std::max<uint32_t>(PresentWaitMs(), 1));
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<uint32_t>(wait, 1)));
  }
}

// ---- controller ---------------------------------------------------------------

void SdlBackend::OpenController(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (c == nullptr) return;
  if (joystick_ != nullptr) CloseControllers();
  controller_ = c;
  deviceId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
}

void SdlBackend::OpenJoystick(int deviceIndex) {
  SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
  if (j == nullptr) return;
  joystick_ = j;
  deviceId_ = SDL_JoystickInstanceID(j);
}

void SdlBackend::CloseControllers() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
  deviceId_ = -1;
}

void SdlBackend::OpenFirstController() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count && controller_ == nullptr; ++i)
    if (SDL_IsGameController(i)) OpenController(i);
  for (int i = 0; i < count && controller_ == nullptr && joystick_ == nullptr; ++i) OpenJoystick(i);
}

void SdlBackend::UpdateControllers() {
  // Also notices controllers plugged in or out (device events follow).
  lastControllerUpdate_ = SDL_GetTicks();
  if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) SDL_JoystickUpdate();
}

bool SdlBackend::ReadJoystick(JoystickState& state) {
  // Recording, the game reads the controller as it was at the last delivery
  // of input, as the headless run reads its "joy" lines; a panel reads it live.
  if (recorder_ && !PanelInputActive()) {
    if (!playJoystick_) return false;
    state = JoystickStateOfBits(playJoystickBits_);
    return true;
  }
  return ReadLiveJoystick(state);
}

bool SdlBackend::ReadLiveJoystick(JoystickState& state) {
  UpdateControllers();
  if (controller_ != nullptr) {
    if (!SDL_GameControllerGetAttached(controller_)) return false;
    ControllerReading r;
    r.leftX = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
    r.leftY = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
    // The buttons as the settings bind them; with the defaults A and X
    // confirm, B and Y cancel, the d-pad walks.
    auto gives = [&](PlayerAction action) {
      for (int b = 0; b < kPadButtonCount; ++b)
        if (PadButtonGives(b, action) &&
            SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)) != 0)
          return true;
      return false;
    };
    r.up = gives(PlayerAction::Up);
    r.down = gives(PlayerAction::Down);
    r.left = gives(PlayerAction::Left);
    r.right = gives(PlayerAction::Right);
    r.a = gives(PlayerAction::Confirm);
    r.b = gives(PlayerAction::Cancel);
    state = JoystickFromController(r);
    return true;
  }
  if (joystick_ != nullptr) {
    if (!SDL_JoystickGetAttached(joystick_)) return false;
    // A plain joystick: the first two axes or the first hat, buttons as numbered.
    ControllerReading r;
    if (SDL_JoystickNumAxes(joystick_) >= 2) {
      r.leftX = SDL_JoystickGetAxis(joystick_, 0);
      r.leftY = SDL_JoystickGetAxis(joystick_, 1);
    }
    if (SDL_JoystickNumHats(joystick_) >= 1) {
      const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
      r.up = (hat & SDL_HAT_UP) != 0;
      r.down = (hat & SDL_HAT_DOWN) != 0;
      r.left = (hat & SDL_HAT_LEFT) != 0;
      r.right = (hat & SDL_HAT_RIGHT) != 0;
    }
    state = JoystickFromController(r);
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i)
      if (SDL_JoystickGetButton(joystick_, i)) state.buttons |= 1u << i;
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

bool ReadSdlWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (g_active == nullptr) return false;
  return g_active->ReadPixels(pixels, width, height);
}

bool ReadSdlShownPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (g_active == nullptr) return false;
  return g_active->ReadShownPixels(pixels, width, height);
}

}  // namespace platform::detail
