// Keyboard, mouse and joystick input of the game window. Handlers set flags
// and hand keys to the active window; only the mouse's first drag step and
// the field action of a double click change the field directly.
#include <cstdlib>

#include "game/app/GameWindow.h"
#include "game/battle/Battle.h"
#include "game/field/Field.h"
#include "game/ui/Toolkit.h"
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/System.h"

namespace app {

namespace {

// Accepts a null field, since input can arrive before the field has been made. The handlers use it
// to let a key or click end the walk that a long mouse drag started.
bool LeaderInAutoWalk(field::Field* f) {
  return f && f->PlayerCharacter().movementType == field::kMoveAutoWalk;
}

}  // namespace

// Sends a key one of two ways: on the open field it is left in pendingKey for the next pass,
// otherwise it goes to the toolkit's active window. The special keys are taken out first, and
// Escape also works the menu request.
void GameWindow::OnKeyDown(int vk, bool alt, bool repeat) {
  // Ctrl+Break ends the game at once, without the question.
  if (vk == platform::VK_CANCEL) {
    RequestQuit();
    return;
  }
  // F4 switches the screen mode; so does Alt+Enter, as players expect. A held
  // key's repeats never toggle twice.
  if (vk == platform::VK_F4 || (alt && vk == platform::VK_RETURN)) {
    if (!repeat) RequestScreenModeSwitch();
    return;
  }
  // Other Alt combinations end here. WindowProc answers 0 for them, so the default handling does
  // not see them either.
  if (alt) return;
  ui::Toolkit& tk = *toolkit_;
  const bool confirmKey = vk == platform::VK_SPACE || vk == platform::VK_RETURN;
  if (confirmKey && tk.KeyReleased) tk.ConfirmFlag = true;
  if (LeaderInAutoWalk(field_.get())) {
    field_->PlayerCharacter().movementType = field::kMovePlayer;
  }
  // With no menu, script or nested window in the way the key belongs to the field and never
  // reaches the toolkit. Escape is let through because it raises the menu request below.
  if (!state_.input.menuRequest && !state_.run.scriptRunning && !state_.run.nestedWindowOpen &&
      vk != platform::VK_ESCAPE) {
    // -1 means no key is waiting. A confirm key only fills an empty place, while other keys
    // replace what is there: Space does not displace a waiting Up, but Left displaces a waiting
    // Space.
    if (!confirmKey || state_.input.pendingKey == -1) state_.input.pendingKey = vk;
    return;
  }
  if ((vk == platform::VK_ESCAPE || confirmKey) && tk.KeyReleased) tk.ConfirmFlag = true;
  if (vk == platform::VK_ESCAPE && battle_) battle_->StopAuto();
  if (vk == platform::VK_ESCAPE && !fieldMenuOpen_) {
    // A toggle: a second Escape takes back a request that is still up. A new one is raised only
    // with no script or nested window running and the leader standing on a cell.
    state_.input.menuRequest = !state_.input.menuRequest && !state_.run.nestedWindowOpen &&
                               !state_.run.scriptRunning && LeaderOnCell();
  }
  // Cleared after the confirm tests, so that the repeats of a held key do not confirm again. A
  // key-up, a mouse move or an idle joystick poll sets it back.
  tk.KeyReleased = false;
  tk.ForwardKey(vk);
}

// Polled by the 100 ms timer from SetupWindow, it turns the stick into the matching keys. Both
// joystick keys are cleared first, so they hold only what this poll found.
void GameWindow::OnJoystickTimer() {
  ui::Toolkit& tk = *toolkit_;
  state_.input.joystickDirectionKey = 0;
  state_.input.joystickButtonKey = 0;
  const int bits = JoystickBits();
  int key = 0;
  // One direction per poll, vertical before horizontal: up and right together (4 + 2 = 6) give Up.
  // A direction also hides the buttons.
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
    state_.input.joystickDirectionKey = key;
  } else if (bits & kJoyConfirm) {
    if (tk.KeyReleased) {
      key = state_.input.joystickButtonKey = platform::VK_SPACE;
      tk.ConfirmFlag = true;
      // The version box is a modal box of its own: it takes its confirm there.
    }
  } else if (bits & kJoyCancel) {
    if (tk.KeyReleased) {
      key = state_.input.joystickButtonKey = platform::VK_ESCAPE;
      if (!fieldMenuOpen_) {
        state_.input.menuRequest = !state_.input.menuRequest && !state_.run.nestedWindowOpen &&
                                   !state_.run.scriptRunning && LeaderOnCell();
      }
    }
  }
  tk.PumpPending();
  // Also reached by a button still held from the last poll, because key stays 0 while KeyReleased
  // is false. Setting the flag here lets that button act again on the following poll, so by itself
  // it repeats about every 200 ms.
  if (key == 0) {
    tk.KeyReleased = true;
    return;
  }
  const bool direction = state_.input.joystickDirectionKey != 0;
  // A held direction is forwarded on each poll, so a list keeps scrolling; a button needs
  // KeyReleased.
  if ((tk.KeyReleased || direction) && tk.ActiveWindow()) tk.ForwardKey(key);
  tk.KeyReleased = false;
}

int GameWindow::JoystickBits() const {
  if (!state_.input.joystickPresent) return 0;
  platform::JoystickState state;
  // A failed read counts as nothing pressed, which the timer treats as a release.
  if (!platform::ReadJoystick(state)) return 0;
  int bits = 0;
  // From 10000 to 50000 inclusive an axis is at rest: 9999 is left, 50000 is still nothing, 50001
  // is right.
  if (state.x < 10000) bits |= kJoyLeft;
  if (state.x > 50000) bits |= kJoyRight;
  if (state.y < 10000) bits |= kJoyUp;
  if (state.y > 50000) bits |= kJoyDown;
  // Buttons 2 and 4 confirm, 1 and 3 cancel.
  if (state.buttons & (0x2 | 0x8)) bits |= kJoyConfirm;
  if (state.buttons & (0x1 | 0x4)) bits |= kJoyCancel;
  return bits;
}

// Turns a left drag into steps and, when it goes on long enough, into auto-walk; the right button
// asks for the menu, acts or cancels. The drag record in the input state links the separate
// messages from press to release.
void GameWindow::OnMouse(uint32_t msg, uintptr_t /*wparam*/, intptr_t lparam) {
  const int mx = platform::LParamX(lparam), my = platform::LParamY(lparam);
  field::Field* f = field_.get();
  switch (msg) {
    case platform::WM_LBUTTONDOWN:
      toolkit_->ConfirmFlag = true;
      if (state_.run.nestedWindowOpen) break;
      if (state_.input.menuRequest) toolkit_->CloseAllWindows(false);
      if (LeaderInAutoWalk(f)) f->PlayerCharacter().movementType = field::kMovePlayer;
      if (!state_.input.drag.buttonDown) {
        state_.input.drag.buttonDown = true;
        state_.input.drag.lastX = mx;
        state_.input.drag.lastY = my;
        state_.input.drag.sameCount = 0;
        state_.input.drag.autoWalk = false;
        // Captured so that moves and the release still arrive when the pointer leaves the window.
        SetCapture();
      } else {
        state_.input.drag.sameCount = 0;
      }
      break;
    case platform::WM_LBUTTONUP:
      state_.input.drag.buttonDown = false;
      // Released only if this window still holds the capture; another may have taken it since.
      if (platform::CaptureWindow() == this) platform::ReleaseCapture();
      state_.input.drag.sameCount = 0;
      break;
    case platform::WM_MOUSEMOVE: {
      toolkit_->KeyReleased = true;
      if (!state_.input.drag.buttonDown || !f || state_.run.scriptRunning ||
          state_.run.nestedWindowOpen)
        break;
      field::MapCharacter& leader = f->PlayerCharacter();
      if (leader.movementType != field::kMovePlayer && leader.movementType != field::kMoveAutoWalk)
        break;
      // Leaves before the last position is updated, so the first move after the block is measured
      // from before it.
      if (leader.HasRoute() || state_.movementLock > 1) break;
      const int dx = mx - state_.input.drag.lastX, dy = my - state_.input.drag.lastY;
      // Small moves are measured from the last one each time, so that a slow
      // drag of one pixel per move never adds up to a step.
      state_.input.drag.lastX = mx;
      state_.input.drag.lastY = my;
      if (std::abs(dx) <= 1 && std::abs(dy) <= 1) break;
      int d;
      // Directions are 0 up, 1 right, 2 down, 3 left, and the longer axis wins. A move of (5, -3)
      // gives 1 and (-2, 4) gives 2; a tie goes to the vertical, so (3, -3) gives 0.
      if (std::abs(dx) > std::abs(dy)) {
        d = dx >= 1 ? 1 : 3;
      } else {
        d = dy >= 1 ? 2 : 0;
      }
      // A step starts only when the leader has no command under way, but the direction is tracked
      // below regardless.
      if (leader.command == field::kNoCommand) f->StartStep(leader, d);
      if (d == state_.input.drag.direction) {
        if (state_.input.drag.sameCount < 10000) ++state_.input.drag.sameCount;
      } else {
        state_.input.drag.direction = d;
        // In auto-walk a turn keeps the count and the mode, so the leader changes direction
        // without building up the drag again.
        if (leader.movementType == field::kMovePlayer) {
          state_.input.drag.sameCount = 0;
          state_.input.drag.autoWalk = false;
        }
      }
      // Counting from 0, the 21st move that matches the stored direction starts the auto-walk.
      if (state_.input.drag.sameCount > 20) {
        state_.input.drag.autoWalk = true;
        leader.movementType = field::kMoveAutoWalk;
      }
      break;
    }
    case platform::WM_RBUTTONDOWN:
      if (LeaderInAutoWalk(f)) f->PlayerCharacter().movementType = field::kMovePlayer;
      if (state_.run.nestedWindowOpen) {
        if (battle_) battle_->StopAuto();
        break;
      }
      if (state_.run.scriptRunning) break;
      // A right click with the left button held is the field action, the same as a double click.
      if (state_.input.drag.buttonDown && LeaderOnCell()) {
        FieldAction();
      } else if (!state_.input.menuRequest && f &&
                 f->PlayerCharacter().movementType == field::kMovePlayer) {
        // Only raises the request; the menu itself is opened by a pass of the main loop.
        state_.input.menuRequest = true;
      } else {
        // Posted, not handled here: the cancel for the top window waits in the queue until this
        // handler has returned.
        platform::PostMessage(this, ui::WM_TOOLKIT_CANCEL,
                              static_cast<uintptr_t>(toolkit_->TopSlot));
      }
      break;
    case platform::WM_LBUTTONDBLCLK:
      if (!state_.run.scriptRunning && !state_.run.nestedWindowOpen && LeaderOnCell())
        FieldAction();
      break;
    default:
      break;
  }
}

}  // namespace app
