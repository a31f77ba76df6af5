// Recording play over the SDL back end (SDL's offscreen window: no display
// needed): desktop events pushed at real times, some while the program is
// busy, some into its waits, one answering a message box; the program works
// between its waits as a game does. The recording, played by the headless
// back end, gives the program the same messages at the same clock readings
// and the box the same answer.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/Backend.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/window/TestHooks.h"

namespace platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTickMs = 21;
constexpr uint32_t kRunMs = 700;

class Program : public Window {
 public:
  explicit Program(std::vector<std::string>& log) : log_(log) {}
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    const bool input =
        (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
    if (input)
      log_.push_back(std::to_string(Ticks()) + ": " + std::to_string(msg) + " " +
                     std::to_string(wparam) + " " + std::to_string(lparam));
    if (msg == WM_KEYDOWN && wparam == 'B') {
      const int answer = MessageBox(this, "?", "Kivora", MB_YESNO | MB_ICONQUESTION);
      log_.push_back(std::to_string(Ticks()) + ": box " + std::to_string(answer) + " " +
                     (IsKeyDown(VK_RIGHT) ? "right held" : "right up"));
    }
    return DefWindowProc(msg, wparam, lparam);
  }

 private:
  std::vector<std::string>& log_;
};

// The game's loop: messages, some work that takes real time but no clock,
// a short busy wait now and then, and a rest until the next tick.
std::vector<std::string> RunProgram(Backend& backend) {
  std::vector<std::string> log;
  ResetWindowSystemForTesting();
  SetBackendForTesting(&backend);
  {
    Window root;
    Program program(log);
    root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE);
    program.Create(&root, {0, 0, kDisplayWidth, kDisplayHeight}, WS_VISIBLE);
    program.SetFocus();
    uint32_t last = Ticks();
    int tick = 0;
    while (Ticks() < kRunMs) {
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (static_cast<int32_t>(Ticks() - last) > static_cast<int32_t>(kTickMs)) {
        last = Ticks();
        if (++tick % 5 == 0) BusyWait(7);
        log.push_back(std::to_string(Ticks()) + ": tick " + std::to_string(tick) + " " +
                      (IsKeyDown(VK_RIGHT) ? "right" : "-"));
      }
      IdleUntil(last + kTickMs + 1);
    }
    program.Destroy();
    root.Destroy();
  }
  SetBackendForTesting(nullptr);
  ResetWindowSystemForTesting();
  return log;
}

void PushKey(SDL_Scancode sc, SDL_Keycode sym, bool down) {
  SDL_Event k{};
  k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  k.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  k.key.keysym.scancode = sc;
  k.key.keysym.sym = sym;
  SDL_PushEvent(&k);
}

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event m{};
  m.type = type;
  if (type == SDL_MOUSEMOTION) {
    m.motion.x = x;
    m.motion.y = y;
  } else {
    m.button.button = SDL_BUTTON_LEFT;
    m.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    m.button.clicks = 1;
    m.button.x = x;
    m.button.y = y;
  }
  SDL_PushEvent(&m);
}

TEST(RecordPlay, TheHeadlessReplayGivesTheSameMessagesAtTheSameTimes) {
  char pattern[] = "/tmp/kv-record-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  Options options;
  options.scale = 1;
  options.forceWindow = true;
  options.seed = 77;
  options.recordFile = folder + "/play.txt";
  std::string error;
  std::unique_ptr<Backend> sdl = CreateSdlBackend();
  ASSERT_TRUE(sdl->Start(options, &error)) << error;

  // A player: Right held into the box and let go while it is up, the box
  // answered with Right (to No) and Enter, clicks and a drag.
  std::thread player([] {
    auto at = [start = std::chrono::steady_clock::now()](int ms) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
    };
    at(40);
    PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, true);
    at(95);
    PushKey(SDL_SCANCODE_B, SDLK_b, true);
    PushKey(SDL_SCANCODE_B, SDLK_b, false);
    at(190);
    PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, false);
    at(230);
    PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, true);
    PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, false);
    at(270);
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
    at(300);
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
    at(340);
    PushMouse(SDL_MOUSEMOTION, 100, 100);
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    at(380);
    PushMouse(SDL_MOUSEMOTION, 150, 120);
    at(420);
    PushMouse(SDL_MOUSEBUTTONUP, 150, 120);
    for (int i = 0; i < 6; ++i) {
      at(450 + 30 * i);
      PushKey(SDL_SCANCODE_A, SDLK_a, i % 2 == 0);
    }
  });
  const std::vector<std::string> live = RunProgram(*sdl);
  player.join();
  sdl->Stop();

  std::ifstream in(options.recordFile);
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  EXPECT_NE(script.find("0 seed 77\n"), std::string::npos) << script;
  EXPECT_NE(script.find("answer no"), std::string::npos) << script;

  auto headless = std::make_unique<HeadlessBackend>(CreateSystemHeadlessHost());
  headless->DisableSafetyNet();
  Options replayOptions;
  ASSERT_TRUE(headless->StartWithScript(replayOptions, script, &error)) << error;
  const std::vector<std::string> replay = RunProgram(*headless);
  headless->Stop();

  std::string liveText, replayText;
  for (const std::string& l : live) liveText += l + "\n";
  for (const std::string& l : replay) replayText += l + "\n";
  EXPECT_EQ(replayText, liveText) << "the recording:\n" << script;
  // The box took No (Right, Enter); the game's Right stood still under it
  // and its release reached the game after it, as in the replay.
  const size_t box = liveText.find("box 7 right held");
  EXPECT_NE(box, std::string::npos) << liveText;
  EXPECT_NE(liveText.find(": 257 39 ", box), std::string::npos) << liveText;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace platform::detail
