// The contract between the back ends: one input script played over the
// headless back end and over the SDL one (a window of SDL's offscreen driver,
// the script turned into the desktop events a player would cause) gives a
// small program the same messages at the same ticks, the same frames, and
// the same message box and file dialog on the screen with the same answers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/Backend.h"
#include "platform/backends/FileDialogPanel.h"
#include "platform/backends/InputScript.h"
#include "platform/backends/MessageBoxPanel.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/window/TestHooks.h"

namespace platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTickMs = 21;
constexpr int kTicks = 16;

// What the program saw, and what the screen showed.
struct Observed {
  std::vector<std::string> messages;          // "tick 3: keydown 39", ...
  std::vector<std::vector<uint32_t>> frames;  // one per tick
  std::vector<std::vector<uint32_t>> panels;  // the screen as each panel opened
};

// The program: a canvas over the display that draws a block moved by Right
// and a dot where the left button went down; B asks a question, F saves.
class Program : public Window {
 public:
  Program(Observed& run, const int& tick, std::string folder)
      : run_(run), tick_(tick), folder_(std::move(folder)) {}

  void Draw() {
    Canvas& c = GetCanvas();
    c.FillRgb({0, 0, kDisplayWidth, kDisplayHeight}, {0, 0, 96});
    c.FillRgb(Rect::FromSize(40 + blockX_, 300, 40, 40), {255, 255, 0});
    for (const Point& p : dots_) c.FillRgb(Rect::FromSize(p.x - 3, p.y - 3, 7, 7), {255, 0, 0});
    CanvasChanged();
  }

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    const bool input =
        (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
    if (input)
      Note("message " + std::to_string(msg) + " " + std::to_string(wparam) + " " +
           std::to_string(lparam));
    if (msg == WM_KEYDOWN && wparam == VK_RIGHT) {
      blockX_ += 24;
      Draw();
    } else if (msg == WM_LBUTTONDOWN) {
      dots_.push_back({LParamX(lparam), LParamY(lparam)});
      Draw();
    } else if (msg == WM_KEYDOWN && wparam == 'B') {
      // "ゲームを終了しますか"
      const int answer = MessageBox(
          this, "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9",
          "Kivora", MB_YESNO | MB_ICONQUESTION);
      Note("box " + std::to_string(answer));
    } else if (msg == WM_KEYDOWN && wparam == 'F') {
      FileDialogRequest request;
      request.save = true;
      request.pattern = "*.sav";
      request.initialFolder = folder_;
      const std::optional<std::string> path = FileDialog(this, request);
      Note("dialog " + (path ? fs::path(*path).filename().string() : std::string("cancel")));
    }
    return DefWindowProc(msg, wparam, lparam);
  }

 private:
  void Note(const std::string& what) {
    run_.messages.push_back("tick " + std::to_string(tick_) + ": " + what);
  }
  Observed& run_;
  const int& tick_;
  std::string folder_;
  int blockX_ = 0;
  std::vector<Point> dots_;
};

// Hands every call to the back end under test; keeps the screen as each
// panel opens, and for the SDL back end plays the script's answers as a
// player would: clicks on the panel's buttons, a typed name and Enter.
class Observer : public Backend {
 public:
  Observer(std::unique_ptr<Backend> inner, Observed& run, bool playAnswers,
           std::vector<ScriptEvent> answers)
      : inner_(std::move(inner)), run_(run), play_(playAnswers), answers_(std::move(answers)) {}

  bool Start(const Options& o, std::string* e) override { return inner_->Start(o, e); }
  void Stop() override { inner_->Stop(); }
  uint32_t Ticks() override { return inner_->Ticks(); }
  uint32_t RealTicks() override { return inner_->RealTicks(); }
  void BusyWait(uint32_t ms) override { inner_->BusyWait(ms); }
  void IdleUntil(uint32_t t) override { inner_->IdleUntil(t); }
  void PollInput() override { inner_->PollInput(); }
  void WaitForEvent(uint32_t ms) override { inner_->WaitForEvent(ms); }
  void PresentDisplay() override { inner_->PresentDisplay(); }
  AudioDevice& Audio() override { return inner_->Audio(); }
  bool KeepsSound() const override { return inner_->KeepsSound(); }
  bool JoystickPresent() override { return inner_->JoystickPresent(); }
  bool ReadJoystick(JoystickState& s) override { return inner_->ReadJoystick(s); }
  void SetFullscreen(bool f) override { inner_->SetFullscreen(f); }
  bool ShowsFullscreen() const override { return inner_->ShowsFullscreen(); }

  bool AnswerMessageBox(const MessageBoxPanel& panel, int round) override {
    if (round == 0) Keep();
    if (!play_) return inner_->AnswerMessageBox(panel, round);
    if (round == 0 && !answers_.empty()) {
      const ScriptEvent e = answers_.front();
      answers_.erase(answers_.begin());
      for (const MessageBoxPanel::Button& b : panel.buttons)
        if (b.id == e.a) ClickAt(b.rect);
    }
    return inner_->AnswerMessageBox(panel, round);
  }

  bool AnswerFileDialog(FileDialogPanel& panel, int round) override {
    if (round == 0) Keep();
    if (!play_) return inner_->AnswerFileDialog(panel, round);
    if (round == 0 && !answers_.empty()) {
      const ScriptEvent e = answers_.front();
      answers_.erase(answers_.begin());
      // The dialog opens in the file's folder: typing the name replaces the
      // suggestion, and OK saves.
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::strncpy(t.text.text, fs::path(e.text).stem().c_str(), sizeof t.text.text - 1);
      SDL_PushEvent(&t);
      ClickAt(panel.GetLayout().ok);
    }
    return inner_->AnswerFileDialog(panel, round);
  }

  // The desktop events a player causes for a script event (SDL only).
  static void Push(const ScriptEvent& e) {
    switch (e.kind) {
      case ScriptEventKind::KeyDown:
      case ScriptEventKind::KeyUp:
        PushKey(e.a, e.kind == ScriptEventKind::KeyDown);
        break;
      case ScriptEventKind::MouseMove: {
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.x = e.a;
        m.motion.y = e.b;
        SDL_PushEvent(&m);
        break;
      }
      case ScriptEventKind::MouseDown:
      case ScriptEventKind::MouseUp:
        PushButton(e.kind == ScriptEventKind::MouseDown, e.a, e.b);
        break;
      default:
        break;
    }
  }

 private:
  void Keep() {
    std::vector<uint32_t> pixels;
    if (play_) {
      int w = 0, h = 0;
      ASSERT_TRUE(ReadSdlWindowPixels(pixels, w, h));
      ASSERT_EQ(w, kDisplayWidth);
    } else {
      GetDisplay().Compose(pixels);
    }
    run_.panels.push_back(std::move(pixels));
  }
  static void PushKey(int vk, bool down) {
    SDL_Event k{};
    k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    k.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    if (vk == VK_RIGHT) sc = SDL_SCANCODE_RIGHT, sym = SDLK_RIGHT;
    if (vk >= 'A' && vk <= 'Z') {
      sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
      sym = SDLK_a + (vk - 'A');
    }
    k.key.keysym.scancode = sc;
    k.key.keysym.sym = sym;
    SDL_PushEvent(&k);
  }
  static void PushButton(bool down, int x, int y) {
    SDL_Event m{};
    m.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    m.button.clicks = 1;
    m.button.x = x;
    m.button.y = y;
    SDL_PushEvent(&m);
  }
  static void ClickAt(const Rect& r) {
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = x;
    m.motion.y = y;
    SDL_PushEvent(&m);
    PushButton(true, x, y);
    PushButton(false, x, y);
  }

  std::unique_ptr<Backend> inner_;
  Observed& run_;
  bool play_;
  std::vector<ScriptEvent> answers_;
};

class BackendContract : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv-contract-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    script_ =
        "30 key Right\n"
        "60 click 200 100\n"
        "100 key B\n"
        "100 answer no\n"
        "150 key Right\n"
        "190 key F\n"
        "190 dialog " +
        folder_ +
        "/contract.sav\n"
        "250 click 400 120\n"
        "290 key B\n"
        "290 answer yes\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Runs the program for kTicks ticks over a back end; sdl: the script's
  // input is pushed as desktop events when its tick comes.
  Observed Play(bool sdl) {
    Observed run;
    std::string error;
    std::vector<ScriptEvent> events = *ParseInputScript(script_, folder_, &error);
    std::vector<ScriptEvent> answers;
    for (const ScriptEvent& e : events)
      if (e.kind == ScriptEventKind::Answer || e.kind == ScriptEventKind::Dialog)
        answers.push_back(e);
    Options options;
    options.scale = 1;
    options.forceWindow = true;
    std::unique_ptr<Backend> inner;
    if (sdl) {
      inner = CreateSdlBackend();
      if (!inner->Start(options, &error)) {
        ADD_FAILURE() << "SDL did not start: " << error;
        return run;
      }
    } else {
      auto headless = std::make_unique<HeadlessBackend>(CreateSystemHeadlessHost());
      headless->DisableSafetyNet();
      EXPECT_TRUE(headless->StartWithScript(options, script_, &error)) << error;
      inner = std::move(headless);
    }
    ResetWindowSystemForTesting();
    Observer observer(std::move(inner), run, sdl, answers);
    SetBackendForTesting(&observer);
    {
      int tick = 0;
      Window root;
      Program program(run, tick, folder_);
      root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE);
      program.Create(&root, {0, 0, kDisplayWidth, kDisplayHeight}, WS_VISIBLE);
      program.SetFocus();
      program.Draw();
      PumpMessages();
      const uint32_t start = Ticks();
      size_t next = 0;
      for (tick = 1; tick <= kTicks; ++tick) {
        const uint32_t due = static_cast<uint32_t>(tick) * kTickMs;
        if (sdl)
          for (; next < events.size() && events[next].time <= due; ++next)
            Observer::Push(events[next]);
        const uint32_t end = start + due;
        while (static_cast<int32_t>(end - Ticks()) > 0) {
          PumpMessages();
          IdleUntil(end);
        }
        PumpMessages();
        std::vector<uint32_t> frame;
        if (sdl) {
          int w = 0, h = 0;
          EXPECT_TRUE(ReadSdlWindowPixels(frame, w, h));
        } else {
          GetDisplay().Compose(frame);
        }
        run.frames.push_back(std::move(frame));
      }
      program.Destroy();
      root.Destroy();
    }
    SetBackendForTesting(nullptr);
    ResetWindowSystemForTesting();
    observer.Stop();
    return run;
  }

  std::string folder_;
  std::string script_;
};

TEST_F(BackendContract, OneScriptGivesTheSameMessagesFramesAndPanelsOverBothBackEnds) {
  const Observed headless = Play(false);
  const Observed sdl = Play(true);

  // The script reached the program, and both panels were answered.
  ASSERT_FALSE(headless.messages.empty());
  EXPECT_NE(std::find(headless.messages.begin(), headless.messages.end(), "tick 5: box 7"),
            headless.messages.end());
  EXPECT_NE(
      std::find(headless.messages.begin(), headless.messages.end(), "tick 10: dialog contract.sav"),
      headless.messages.end());
  EXPECT_NE(std::find(headless.messages.begin(), headless.messages.end(), "tick 14: box 6"),
            headless.messages.end());

  EXPECT_EQ(sdl.messages, headless.messages);
  ASSERT_EQ(sdl.frames.size(), headless.frames.size());
  for (size_t i = 0; i < headless.frames.size(); ++i)
    EXPECT_TRUE(sdl.frames[i] == headless.frames[i]) << "the frame of tick " << i + 1;
  ASSERT_EQ(headless.panels.size(), 3u);
  ASSERT_EQ(sdl.panels.size(), headless.panels.size());
  for (size_t i = 0; i < headless.panels.size(); ++i) {
    EXPECT_TRUE(sdl.panels[i] == headless.panels[i]) << "panel " << i;
    // The panel shows over the program's picture.
    EXPECT_FALSE(headless.panels[i] == headless.frames[4]) << "panel " << i;
  }
}

}  // namespace
}  // namespace platform::detail
