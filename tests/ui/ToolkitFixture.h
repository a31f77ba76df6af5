// A headless display with a stand-in game window that routes the toolkit's
// messages the way the real game window does and records what it received.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ui/Toolkit.h"
#include "platform/Display.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/window/InputSink.h"
#include "tests/ui/HeadlessWindows.h"

namespace uitest {

struct Received {
  uint32_t id;
  uintptr_t wparam;
  intptr_t lparam;
};

// Posted by a test to have code run inside a toolkit wait.
constexpr uint32_t kProbeMessage = platform::WM_USER + 200;

// toolkit has to be set before a list message arrives, because WindowProc uses it unchecked. The
// fixture sets it in SetUp.
class TestGameWindow : public platform::Window {
 public:
  ui::Toolkit* toolkit = nullptr;
  std::vector<Received> received;
  std::function<void()> onProbe;

  // Returns copies in order of arrival and leaves received as it is, so a second call finds the
  // same messages again.
  std::vector<Received> Take(uint32_t id) const {
    std::vector<Received> out;
    for (const auto& r : received)
      if (r.id == id) out.push_back(r);
    return out;
  }

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    using namespace platform;
    // List messages are caught before the switch. Each is recorded before the toolkit handles it,
    // so messages that the handling causes come later in the record.
    if (ui::Toolkit::IsListMessage(msg)) {
      received.push_back({msg, wparam, lparam});
      toolkit->HandleListMessage(msg, wparam, lparam);
      return 0;
    }
    switch (msg) {
      case WM_USER + 4:
        received.push_back({msg, wparam, lparam});
        return 0;
      case WM_LBUTTONDOWN:
        toolkit->ConfirmFlag = true;
        return 0;
      case WM_KEYUP:
      case WM_MOUSEMOVE:
        // Breaks instead of returning, so the default processing still sees the key or mouse
        // message.
        toolkit->KeyReleased = true;
        break;
      case kProbeMessage:
        if (onProbe) onProbe();
        return 0;
      default:
        break;
    }
    return DefWindowProc(msg, wparam, lparam);
  }
};

class ToolkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // started_ is shared by all suites derived from this class, so the back end starts once; after
    // a failure the next suite tries again.
    if (started_) return;
    const ::testing::AssertionResult started = StartHeadless();
    started_ = started;
    ASSERT_TRUE(started);
  }

  void SetUp() override {
    ASSERT_TRUE(started_);
    game_ = std::make_unique<TestGameWindow>();
    ASSERT_TRUE(CreateGameWindow(root_, *game_));
    // The toolkit needs the window to be constructed, so the window's pointer back to it can only
    // be set afterwards.
    toolkit_ = std::make_unique<ui::Toolkit>(*game_);
    game_->toolkit = toolkit_.get();
    Pump();
  }

  void TearDown() override {
    // The toolkit goes first because it was built on the game window, and the root window goes
    // last.
    toolkit_.reset();
    game_.reset();
    root_.reset();
    Pump();
  }

  void Pump() { platform::PumpMessages(); }

  // Display point at the middle of a list row of a window.
  static platform::Point RowPoint(const ui::ToolkitWindow& w, int row, int x = 20) {
    // For row 2 with rows 20 high, y is 2 * 20 + 10 = 50 in client coordinates.
    return w.ClientToDisplay({x, row * w.RowHeight() + w.RowHeight() / 2});
  }
  void Click(platform::Point p) {
    platform::detail::InputMouseMove(p.x, p.y);
    platform::detail::InputMouseButton(0, true, p.x, p.y);
    platform::detail::InputMouseButton(0, false, p.x, p.y);
    Pump();
  }

  std::unique_ptr<platform::Window> root_;
  std::unique_ptr<TestGameWindow> game_;
  std::unique_ptr<ui::Toolkit> toolkit_;

 private:
  static inline bool started_ = false;
};

}  // namespace uitest
