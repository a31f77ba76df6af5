// Keyboard, mouse and joystick input of the game window.
#include "game/app/GameWindow.h"

#include "game/ui/Toolkit.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace app {

void GameWindow::OnKeyDown(int vk, bool alt, bool repeat) {
  // Ctrl+Break ends the game at once, without the question.
  if (vk == platform::VK_CANCEL) {
    run.quitRequest = 1;
    run.tickInterrupted = true;
    return;
  }
  // F4 switches the screen mode; so does Alt+Enter, as players expect. A held
  // key's repeats never toggle twice.
  if (vk == platform::VK_F4 || (alt && vk == platform::VK_RETURN)) {
    if (!repeat) RequestScreenModeSwitch();
    return;
  }
  if (alt) return;
  ui::Toolkit& tk = *toolkit_;
  const bool confirmKey = vk == platform::VK_SPACE || vk == platform::VK_RETURN;
  if (confirmKey && tk.KeyReleased) tk.ConfirmFlag = true;
  if (!input.menuRequest && !run.scriptRunning && !run.nestedWindowOpen &&
      vk != platform::VK_ESCAPE) {
    if (!confirmKey || input.pendingKey == -1) input.pendingKey = vk;
    return;
  }
  if ((vk == platform::VK_ESCAPE || confirmKey) && tk.KeyReleased) tk.ConfirmFlag = true;
  if (vk == platform::VK_ESCAPE) {
    input.menuRequest = !run.nestedWindowOpen && !run.scriptRunning && LeaderOnCell();
  }
  tk.KeyReleased = false;
  tk.ForwardKey(vk);
}

void GameWindow::OnJoystickTimer() {
  ui::Toolkit& tk = *toolkit_;
  input.joystickDirectionKey = 0;
  input.joystickButtonKey = 0;
  int bits = JoystickBits();
  int key = 0;
  if (bits & kJoyUp) {
    key = platform::VK_UP;
  } else if (bits & kJoyDown) {
    key = platform::VK_DOWN;
  } else if (bits & kJoyLeft) {
    key = platform::VK_LEFT;
  } else if (bits & kJoyRight) {
    key = platform::VK_RIGHT;
  }
  if (key != 0) {
    input.joystickDirectionKey = key;
  } else if (bits & kJoyConfirm) {
    if (tk.KeyReleased) {
      key = input.joystickButtonKey = platform::VK_SPACE;
      tk.ConfirmFlag = true;
    }
  } else if (bits & kJoyCancel) {
    if (tk.KeyReleased) {
      key = input.joystickButtonKey = platform::VK_ESCAPE;
      input.menuRequest = !run.nestedWindowOpen && !run.scriptRunning && LeaderOnCell();
    }
  }
  tk.PumpPending();
  if (key == 0) {
    tk.KeyReleased = true;
    return;
  }
  const bool direction = input.joystickDirectionKey != 0;
  if (tk.KeyReleased || direction) tk.ForwardKey(key);
  tk.KeyReleased = false;
}

int GameWindow::JoystickBits() const {
  if (!input.joystickPresent) return 0;
  platform::JoystickState state;
  if (!platform::ReadJoystick(state)) return 0;
  int bits = 0;
  if (state.x < 10000) bits |= kJoyLeft;
  if (state.x > 50000) bits |= kJoyRight;
  if (state.y < 10000) bits |= kJoyUp;
  if (state.y > 50000) bits |= kJoyDown;
  // Buttons 2 and 4 confirm, 1 and 3 cancel.
  if (state.buttons & (0x2 | 0x8)) bits |= kJoyConfirm;
  if (state.buttons & (0x1 | 0x4)) bits |= kJoyCancel;
  return bits;
}

bool GameWindow::LeaderOnCell() const {
  // The field and its walkers come with the field subsystem; until then the
  // leader always stands on a cell.
  return true;
}

void GameWindow::OnMouse(uint32_t msg, uintptr_t /*wparam*/, intptr_t /*lparam*/) {
  switch (msg) {
    case platform::WM_MOUSEMOVE:
      toolkit_->KeyReleased = true;
      break;
    case platform::WM_LBUTTONDOWN:
      toolkit_->ConfirmFlag = true;
      break;
    case platform::WM_RBUTTONDOWN:
      if (run.scriptRunning) {
        platform::PostMessage(this, ui::WM_TOOLKIT_CANCEL,
                              static_cast<uintptr_t>(toolkit_->TopSlot));
      }
      break;
    default:
      break;
  }
}

}  // namespace app
