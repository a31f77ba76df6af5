// A small running game for the interpreter's tests: a headless display with
// a stand-in game window, the toolkit, a field on maps built in memory, the
// interpreter with stand-in services, and a player who answers the windows
// that open, one answer after another, a little while after each appears.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/events/Interpreter.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "tests/events/StandInEventServices.h"
#include "tests/field/FieldWorld.h"
#include "tests/ui/HeadlessWindows.h"

namespace eventtest {

using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_UP;

// CP932 of a UTF-8 literal.
inline std::string S(const char* utf8) { return platform::Utf8ToCp932(utf8); }

// One answer: once a window stands in the slot (ready for keys) for a while,
// the keys go to it; `before` sees the world just before.
struct Answer {
  Answer(int s, std::vector<int> k, std::function<void()> b = nullptr, uint32_t after = 300)
      : slot(s), keys(std::move(k)), before(std::move(b)), delayMs(after) {}
  int slot;
  std::vector<int> keys;
  std::function<void()> before;
  uint32_t delayMs;  // how long the window has stood before the keys come
};

constexpr uintptr_t kPlayerTimer = 77;
// A run that is still waiting after this is stopped.
constexpr uint32_t kRunLimitMs = 20000;

class PlayerWindow : public platform::Window {
 public:
  ui::Toolkit* toolkit = nullptr;
  events::Interpreter* interpreter = nullptr;
  game::GameState* state = nullptr;
  std::deque<Answer> answers;
  uint32_t deadline = 0;
  bool stoppedByLimit = false;

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    using namespace platform;
    if (toolkit->HandleListMessage(msg, wparam, lparam)) return 0;
    switch (msg) {
      case WM_TIMER:
        if (wparam == kPlayerTimer) Respond();
        return 0;
      default:
        break;
    }
    return DefWindowProc(msg, wparam, lparam);
  }

 private:
  void Respond() {
    if (deadline && platform::Ticks() > deadline && state && state->run.quitRequest == 0) {
      stoppedByLimit = true;
      state->run.quitRequest = 1;
      return;
    }
    if (answers.empty()) return;
    ui::ToolkitWindow* w = toolkit->SlotWindow(answers.front().slot);
    if (!w || w->Inactive() ||
        (answers.front().slot != ui::kMessageSlot && answers.front().slot != ui::kPopupSlot &&
         toolkit->SlotWindow(ui::kPopupSlot))) {
      seen_ = nullptr;
      return;
    }
    if (w != seen_) {
      seen_ = w;
      since_ = platform::Ticks();
      return;
    }
    if (platform::Ticks() - since_ < answers.front().delayMs) return;
    eventtest::Answer a = std::move(answers.front());
    answers.pop_front();
    if (a.before) a.before();
    toolkit->TopSlot = a.slot;
    for (int vk : a.keys) {
      // The game window activates the top window before it hands on a key.
      platform::SendMessage(w, ui::WM_TOOLKIT_ACTIVATE);
      toolkit->KeyReleased = true;
      // The game window's key forwarding: Enter and Space confirm too.
      if (vk == VK_RETURN) toolkit->ConfirmFlag = true;
      w->HandleKey(vk);
    }
    seen_ = nullptr;
  }
  ui::ToolkitWindow* seen_ = nullptr;
  uint32_t since_ = 0;
};

struct StopHost : ui::ToolkitHost {
  game::GameState* state = nullptr;
  bool StopRequested() const override { return state && state->run.Stopping(); }
};

// A command record.
inline data::EventCommandRecord Cmd(int32_t op, int32_t a = 0, int32_t b = 0, int32_t c = 0,
                                    int16_t label = 0, int16_t depth = 0) {
  data::EventCommandRecord r{};
  auto put32 = [&](size_t o, int32_t v) {
    for (int i = 0; i < 4; ++i)
      r[o + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put32(0, op);
  put32(4, a);
  put32(8, b);
  put32(12, c);
  r[16] = static_cast<uint8_t>(label);
  r[17] = static_cast<uint8_t>(static_cast<uint16_t>(label) >> 8);
  r[18] = static_cast<uint8_t>(depth);
  r[19] = static_cast<uint8_t>(static_cast<uint16_t>(depth) >> 8);
  return r;
}

class EventTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (started_) return;
    platform::Options options;
    // Every test of a binary runs on one clock: no end to it.
    options.untilMs = int64_t{1} << 31;
    const ::testing::AssertionResult started = uitest::StartHeadless(options);
    started_ = started;
    ASSERT_TRUE(started);
  }

  void SetUp() override {
    ASSERT_TRUE(started_);
    game_ = std::make_unique<PlayerWindow>();
    ASSERT_TRUE(uitest::CreateGameWindow(root_, *game_));
    toolkit_ = std::make_unique<ui::Toolkit>(*game_);
    host_.state = &w_.state;
    toolkit_->SetHost(&host_);
    game_->toolkit = toolkit_.get();
    game_->state = &w_.state;
    game_->SetTimer(kPlayerTimer, 20);
    // Timed messages end after a tenth of a second.
    w_.project.systemWord = (w_.project.systemWord & ~0xFFFFu) | 1;
    w_.project.itemCap = 20;
    w_.project.currency.Set(S("ゴールド"));
    w_.project.heroes[0].name.Set(S("アレン"));
    w_.project.heroes[1].name.Set(S("ベス"));
    for (int i = 0; i < 8; ++i) {
      w_.members[static_cast<size_t>(i)].name.Set(
          w_.project.heroes[static_cast<size_t>(i)].name.View());
      w_.members[static_cast<size_t>(i)].maxMp = 20;
    }
    w_.AddMap(1, 20, 15);
    w_.AddMap(2, 20, 15);
    w_.script = [this](const field::EventFile& f, int page, int index, field::EventCharacter* c) {
      const int event = w_.field->Runs().back().event;
      lastEnd_ = interpreter_->RunScript(f, event, page, index, c);
    };
  }

  void TearDown() override {
    interpreter_.reset();
    toolkit_.reset();
    game_.reset();
    root_.reset();
    platform::PumpMessages();
  }

  // Enters map 1 at (5, 5) and makes the interpreter.
  void Start() {
    ASSERT_TRUE(w_.Start(1, 5, 5));
    interpreter_ = std::make_unique<events::Interpreter>(events::EventWorld{
        w_.state, w_.data, *w_.field, *toolkit_, services_, nullptr, nullptr, nullptr, nullptr});
    game_->interpreter = interpreter_.get();
  }

  // Writes event n with page 0's commands (an end record is added), texts
  // by slot and routes.
  void WriteEvent(int n, std::vector<data::EventCommandRecord> commands,
                  std::vector<std::pair<int, std::string>> texts = {},
                  std::vector<data::Bytes> routes = {},
                  field::EventPageTable pages = field::EventPageTable::Defaults()) {
    field::EventFile f;
    f.header.pages = pages;
    commands.push_back(Cmd(0));
    f.commands[0] = std::move(commands);
    for (auto& [slot, text] : texts) f.strings.push_back({static_cast<uint8_t>(slot), text});
    f.routes = std::move(routes);
    platform::WriteWholeFile(w_.folder + "/" + field::EventFileName(n), field::WriteEventFile(f));
  }

  // Runs event n without a character (as event 0 runs) with these answers.
  game::ScriptEnd Run(int n, std::deque<Answer> answers = {}, field::EventCharacter* c = nullptr) {
    game_->answers = std::move(answers);
    game_->deadline = platform::Ticks() + kRunLimitMs;
    game_->stoppedByLimit = false;
    lastEnd_ = game::ScriptEnd::Finished;
    w_.field->RunEvent(n, c);
    game_->deadline = 0;
    return lastEnd_;
  }

  const std::vector<std::string>& Messages() const { return interpreter_->Messages().shown; }

  fieldtest::World w_;
  StopHost host_;
  StandInEventServices services_;
  std::unique_ptr<platform::Window> root_;
  std::unique_ptr<PlayerWindow> game_;
  std::unique_ptr<ui::Toolkit> toolkit_;
  std::unique_ptr<events::Interpreter> interpreter_;
  game::ScriptEnd lastEnd_ = game::ScriptEnd::Finished;

 private:
  static inline bool started_ = false;
};

}  // namespace eventtest
