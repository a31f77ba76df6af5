// Recording play: the observer sees what reaches the game and nothing that
// goes to a panel, and with the panels keeping the game's state still, what
// a panel left differing reaches the game afterwards, as it does in a
// headless replay that answers the panel without a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/window/InputSink.h"
#include "window_fake_backend.h"

namespace platform {
namespace {

struct Seen : detail::InputObserver {
  std::vector<std::string> log;
  void Key(int vk, bool down, bool repeat) override {
    log.push_back("key " + std::to_string(vk) + (down ? " down" : " up") + (repeat ? " r" : ""));
  }
  void MouseMove(int x, int y) override {
    log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  }
  void MouseButton(int b, bool down, int x, int y, bool dbl) override {
    log.push_back("button " + std::to_string(b) + (down ? " down " : " up ") + std::to_string(x) +
                  " " + std::to_string(y) + (dbl ? " dbl" : ""));
  }
  void Text(std::string_view c) override { log.push_back("text " + std::string(c)); }
  void Close() override { log.push_back("close"); }
};

class Root : public Window {
 public:
  std::vector<uint32_t> got;
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST))
      got.push_back(msg);
    return DefWindowProc(msg, wparam, lparam);
  }
};

TEST(RecordingInput, PanelsKeepTheGamesStateAndHandBackWhatChanged) {
  kvtest::FakeBackend backend;
  Root root;
  root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_VISIBLE);
  Seen seen;
  detail::SetInputObserver(&seen);
  detail::SetPanelsKeepGameState(true);

  // Enter held into the panel, the pointer somewhere.
  detail::InputKey(VK_RETURN, true);
  detail::InputMouseMove(10, 20);
  detail::InputText("a");
  EXPECT_EQ(seen.log, (std::vector<std::string>{"key 13 down", "move 10 20", "text a"}));
  PumpMessages();
  root.got.clear();

  detail::BeginPanelInput();
  // The panel's own input: let go of Enter, Right down, a click elsewhere.
  detail::InputKey(VK_RETURN, false);
  detail::InputKey(VK_RIGHT, true);
  detail::InputMouseButton(0, true, 300, 200);
  detail::InputMouseButton(0, false, 300, 200);
  detail::InputText("b");
  detail::InputCloseRequest();
  // The panel sees its own state; the game's stands still.
  EXPECT_FALSE(IsKeyDown(VK_RETURN));
  EXPECT_TRUE(IsKeyDown(VK_RIGHT));
  EXPECT_EQ(CursorPos(), (Point{300, 200}));
  Message m;
  ASSERT_TRUE(detail::TakePanelInput(m));
  EXPECT_EQ(m.id, WM_KEYUP);
  EXPECT_EQ(static_cast<uint32_t>(m.lparam) & (1u << 30), 1u << 30) << "it was down before";
  detail::EndPanelInput();

  EXPECT_EQ(seen.log.size(), 3u) << "nothing of the panel's is the game's";
  EXPECT_TRUE(IsKeyDown(VK_RETURN));
  EXPECT_FALSE(IsKeyDown(VK_RIGHT));
  EXPECT_EQ(CursorPos(), (Point{10, 20}));
  PumpMessages();
  EXPECT_TRUE(root.got.empty()) << "what the panel left is dropped, not handed to the game";

  const std::vector<detail::DeferredInput> after = detail::TakePanelAftermath();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].kind, detail::DeferredInput::Kind::Key);
  EXPECT_EQ(after[0].code, VK_RETURN);
  EXPECT_FALSE(after[0].down);
  EXPECT_EQ(after[1].code, VK_RIGHT);
  EXPECT_TRUE(after[1].down);
  EXPECT_EQ(after[2].kind, detail::DeferredInput::Kind::Move);
  EXPECT_EQ(after[2].at, (Point{300, 200}));
  EXPECT_TRUE(detail::TakePanelAftermath().empty());
  // The window closed from the file dialog: the game hears of it with the rest.
  detail::PassOnCloseRequest();
  EXPECT_EQ(seen.log.size(), 3u);
  const std::vector<detail::DeferredInput> close = detail::TakePanelAftermath();
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].kind, detail::DeferredInput::Kind::Close);

  detail::SetInputObserver(nullptr);
  detail::SetPanelsKeepGameState(false);
}

TEST(RecordingInput, WithoutKeepingTheStateAPanelsInputMovesItAsBefore) {
  kvtest::FakeBackend backend;
  Root root;
  root.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_VISIBLE);
  detail::InputKey(VK_RETURN, true);
  detail::BeginPanelInput();
  detail::InputKey(VK_RETURN, false);
  detail::EndPanelInput();
  EXPECT_FALSE(IsKeyDown(VK_RETURN));
  EXPECT_TRUE(detail::TakePanelAftermath().empty());
}

}  // namespace
}  // namespace platform
