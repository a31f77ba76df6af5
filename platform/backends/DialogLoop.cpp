// The modal loops of the player's own panels over the shared message queue.
#include "platform/backends/DialogLoop.h"

#include <vector>

#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/backends/Backend.h"
#include "platform/backends/SystemInternal.h"
#include "platform/window/InputSink.h"

namespace platform::detail {

namespace {

// One 32-bit value per display pixel; the cast comes before the product so that it is worked out
// as size_t.
constexpr size_t kFrameSize = static_cast<size_t>(kDisplayWidth) * kDisplayHeight;

// Input goes to the panel and the panel shows while the session lasts.
class PanelSession {
 public:
  PanelSession() { BeginPanelInput(); }
  // Input is handed back first and the display notified last, so that what is shown next no longer
  // has the panel on it.
  ~PanelSession() {
    EndPanelInput();
    GetDisplay().ClearOverlay();
    NotifyDisplayChanged();
  }
  // A copy would end the panel input and clear the overlay a second time, perhaps under a panel
  // still open.
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  template <typename Paint>
  void Show(Paint paint) {
    // The frame starts out as the clear value, so pixels that paint leaves alone let the display
    // show through around the panel.
    std::vector<uint32_t> frame(kFrameSize, Display::kOverlayClear);
    paint(frame);
    GetDisplay().SetOverlay(std::move(frame));
    NotifyDisplayChanged();
  }
};

bool IsKeyDownMessage(const Message& m) { return m.id == WM_KEYDOWN || m.id == WM_SYSKEYDOWN; }
// A key already down when this press was posted: held from before the panel
// opened, or repeating.
bool WasDown(const Message& m) { return (static_cast<uint32_t>(m.lparam) & (1u << 30)) != 0; }
Point At(const Message& m) { return {LParamX(m.lparam), LParamY(m.lparam)}; }

// Waits for input when there is none: the controller is read, not reported,
// so the wait is short while one is attached.
void WaitForPanelInput(Backend& backend) {
  backend.WaitForEvent(JoystickPresent() ? 20 : 100);
  ForgetInputPoll();
}

}  // namespace

void PostPanelClick(const Rect& button) {
  const intptr_t at =
      MakeLParam((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  // Both halves are needed: the loops act on the release, and only when the press before it hit
  // the same button.
  PostMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessage(nullptr, WM_LBUTTONUP, 0, at);
}

void PostPanelKey(int vk) {
  // An lparam of 1 is a repeat count of one with bit 30 clear, so WasDown lets the press through;
  // the release carries bits 30 and 31, as a real one does.
  PostMessage(nullptr, WM_KEYDOWN, static_cast<uintptr_t>(vk), 1);
  PostMessage(nullptr, WM_KEYUP, static_cast<uintptr_t>(vk), static_cast<intptr_t>(0xC0000001u));
}

// chosen stays -1 while the box is open and then holds an index into panel.buttons, which becomes
// the button's id at the end. The panel must have at least one button, as move divides by their
// number.
int RunMessageBox(MessageBoxPanel& panel) {
  Backend& backend = CurrentBackendObject();
  PanelSession session;
  auto show = [&] { session.Show([&](std::vector<uint32_t>& f) { PaintMessageBox(panel, f); }); };
  show();
  const int n = static_cast<int>(panel.buttons.size());
  JoystickKeys joystick;
  int round = 0;
  int chosen = -1;
  // Adding n keeps the sum from going negative: with three buttons, focus 0 and step -1 give (0 -
  // 1 + 3) % 3 = 2.
  auto move = [&](int step) { panel.focus = (panel.focus + step + n) % n; };
  while (chosen < 0) {
    // A run that is being ended (a signal) takes the cautious answer.
    if (RunEnding()) {
      chosen = panel.escapeIndex;
      break;
    }
    bool changed = false;
    JoystickState joy;
    if (ReadJoystick(joy)) {
      for (const JoystickKeys::Press& p : joystick.Read(joy, backend.RealTicks())) {
        if (p.vk == VK_RETURN) chosen = panel.focus;
        if (p.vk == VK_ESCAPE) chosen = panel.escapeIndex;
        if (p.vk == VK_TAB || p.vk == VK_UP || p.vk == VK_DOWN) move(p.shift ? -1 : 1);
        changed = true;
      }
      if (chosen >= 0) break;
    }
    Message m;
    if (!TakePanelInput(m)) {
      // Controller moves are shown here, since the continue below skips the repaint at the end of
      // the loop.
      if (changed) show();
      if (!backend.AnswerMessageBox(panel, round++)) WaitForPanelInput(backend);
      continue;
    }
    if (m.id == WM_CLOSE) {
      chosen = panel.escapeIndex;
    } else if (IsKeyDownMessage(m) && !WasDown(m)) {
      const int vk = static_cast<int>(m.wparam);
      if (vk == VK_RETURN || vk == VK_SPACE) {
        chosen = panel.focus;
      } else if (vk == VK_ESCAPE) {
        chosen = panel.escapeIndex;
      } else if (vk == VK_LEFT || vk == VK_UP || vk == VK_NUMPAD4 || vk == VK_NUMPAD8) {
        move(-1);
      } else if (vk == VK_RIGHT || vk == VK_DOWN || vk == VK_TAB || vk == VK_NUMPAD6 ||
                 vk == VK_NUMPAD2) {
        move(vk == VK_TAB && IsKeyDown(VK_SHIFT) ? -1 : 1);
      }
      // A button's letter chooses it at once, wherever the focus is; mnemonic 0 marks a button
      // without one.
      for (int i = 0; i < n; ++i)
        if (panel.buttons[static_cast<size_t>(i)].mnemonic != 0 &&
            vk == panel.buttons[static_cast<size_t>(i)].mnemonic)
          chosen = i;
      changed = true;
    } else if (m.id == WM_LBUTTONDOWN || m.id == WM_LBUTTONDBLCLK) {
      panel.pressed = MessageBoxButtonAt(panel, At(m));
      if (panel.pressed >= 0) panel.focus = panel.pressed;
      changed = true;
    } else if (m.id == WM_LBUTTONUP) {
      const int at = MessageBoxButtonAt(panel, At(m));
      // A release elsewhere gives no answer, so sliding off a button takes the click back.
      if (at >= 0 && at == panel.pressed) chosen = at;
      panel.pressed = -1;
      changed = true;
    }
    if (changed && chosen < 0) show();
  }
  const int id = panel.buttons[static_cast<size_t>(chosen)].id;
  backend.MessageBoxAnswered(id);
  return id;
}

// The panel keeps the dialog's state; this loop turns messages and controller presses into calls
// on it and repaints until the state leaves Open.
std::optional<std::string> RunFileDialog(FileDialogPanel& panel) {
  Backend& backend = CurrentBackendObject();
  bool closeRequested = false;
  {
    // The inner block ends the session, and with it the overlay, before the answer is reported and
    // a close request passed on.
    PanelSession session;
    auto show = [&] { session.Show([&](std::vector<uint32_t>& f) { panel.Paint(f); }); };
    show();
    JoystickKeys joystick;
    int round = 0;
    while (panel.GetState() == FileDialogPanel::State::Open) {
      if (RunEnding()) {
        panel.Key(VK_ESCAPE);
        // The first Escape may have gone to a pending overwrite question; the second then cancels
        // the dialog itself.
        if (panel.GetState() == FileDialogPanel::State::Open) panel.Key(VK_ESCAPE);
        break;
      }
      bool changed = false;
      JoystickState joy;
      if (ReadJoystick(joy)) {
        for (const JoystickKeys::Press& p : joystick.Read(joy, backend.RealTicks())) {
          panel.Key(p.vk, p.shift);
          changed = true;
        }
      }
      Message m;
      if (!TakePanelInput(m)) {
        if (changed) show();
        // A controller press may have closed the dialog above; without this check the loop would
        // ask for an answer or wait for input first.
        if (panel.GetState() != FileDialogPanel::State::Open) break;
        if (!backend.AnswerFileDialog(panel, round++)) WaitForPanelInput(backend);
        continue;
      }
      changed = true;
      switch (m.id) {
        case WM_CLOSE:
          // Closing the window still closes the program, once the dialog is gone.
          closeRequested = true;
          panel.Key(VK_ESCAPE);
          if (panel.GetState() == FileDialogPanel::State::Open) panel.Key(VK_ESCAPE);
          break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
          const int vk = static_cast<int>(m.wparam);
          // A held Enter or Escape that came in from the game answers nothing.
          if (WasDown(m) && (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE)) break;
          // Other held keys do get through, so a held arrow key keeps moving the selection.
          panel.Key(vk, IsKeyDown(VK_SHIFT));
          break;
        }
        case WM_CHAR:
          panel.Char(static_cast<uint32_t>(m.wparam));
          break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
          panel.MouseDown(At(m), m.id == WM_LBUTTONDBLCLK);
          break;
        case WM_LBUTTONUP:
          panel.MouseUp(At(m));
          break;
        case WM_MOUSEMOVE: {
          // Only a dragged thumb changes anything.
          const int top = panel.TopRow();
          panel.MouseMove(At(m));
          changed = panel.TopRow() != top;
          break;
        }
        case WM_MOUSEWHEEL:
          // The wheel count is signed; the cast through intptr_t brings a negative one back.
          panel.Wheel(static_cast<int>(static_cast<intptr_t>(m.wparam)));
          break;
        default:
          changed = false;
          break;
      }
      if (changed && panel.GetState() == FileDialogPanel::State::Open) show();
    }
  }
  const bool accepted = panel.GetState() == FileDialogPanel::State::Accepted && panel.Result();
  backend.FileDialogAnswered(accepted ? panel.Result() : std::nullopt);
  if (closeRequested) PassOnCloseRequest();
  if (!accepted) {
    Log("file dialog cancelled");
    return std::nullopt;
  }
  Log("file dialog chose " + *panel.Result());
  return panel.Result();
}

}  // namespace platform::detail

namespace platform::detail {

bool Backend::AnswerMessageBox(const MessageBoxPanel& panel, int round) {
  // Should the click not close the box, the next rounds fall back to Escape.
  if (round == 0)
    PostPanelClick(panel.buttons.front().rect);
  else
    PostPanelKey(VK_ESCAPE);
  return true;
}

bool Backend::AnswerFileDialog(FileDialogPanel& /*panel*/, int /*round*/) {
  // The loop calls again while the dialog stays open, so an Escape spent on a question is followed
  // by another.
  PostPanelKey(VK_ESCAPE);
  return true;
}

}  // namespace platform::detail
