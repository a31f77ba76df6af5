// Names and defaults of the player's bindings.
#include "platform/Comforts.h"

#include "platform/Keys.h"

namespace platform {

namespace {

// PlayerActionName indexes this table by the numeric value of the action, so the order must follow
// the PlayerAction enum.
constexpr const char* kActionNames[kPlayerActionCount] = {
    "up",          "down",         "left",
    "right",       "confirm",      "cancel",
    "mode_switch", "fast_forward", "fast_forward_toggle",
    "screenshot",
};

// The order of SDL's controller buttons, whose names its database uses.
constexpr const char* kPadNames[kPadButtonCount] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
};

// Counts from 0 in the same order as kPadNames, and the two must change together: DUp is 11, and
// kPadNames[11] is "dpup".
enum Pad {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LStick,
  RStick,
  LShoulder,
  RShoulder,
  DUp,
  DDown,
  DLeft,
  DRight
};

}  // namespace

// Fills the default key and pad lists for each action. An empty list leaves the action unbound on
// that device; FastForwardToggle starts with neither.
Comforts::Comforts() {
  auto set = [&](PlayerAction a, std::vector<int> k, std::vector<int> p) {
    keys[static_cast<int>(a)] = std::move(k);
    pad[static_cast<int>(a)] = std::move(p);
  };
  set(PlayerAction::Up, {VK_UP, VK_NUMPAD8}, {DUp});
  set(PlayerAction::Down, {VK_DOWN, VK_NUMPAD2}, {DDown});
  set(PlayerAction::Left, {VK_LEFT, VK_NUMPAD4}, {DLeft});
  set(PlayerAction::Right, {VK_RIGHT, VK_NUMPAD6}, {DRight});
  set(PlayerAction::Confirm, {VK_RETURN, VK_SPACE}, {A, X});
  set(PlayerAction::Cancel, {VK_ESCAPE}, {B, Y});
  set(PlayerAction::ModeSwitch, {VK_F4}, {});
  set(PlayerAction::FastForward, {VK_TAB}, {RShoulder});
  set(PlayerAction::FastForwardToggle, {}, {});
  set(PlayerAction::Screenshot, {VK_F12}, {});
}

const char* PlayerActionName(PlayerAction action) {
  const int i = static_cast<int>(action);
  return i >= 0 && i < kPlayerActionCount ? kActionNames[i] : "";
}

// Gives one fixed key per action, whatever the player has bound: Up is VK_UP even when numpad 8 is
// what triggers it. Fast forward, its toggle and the screenshot fall to the default and give 0.
int GameKeyOf(PlayerAction action) {
  switch (action) {
    case PlayerAction::Up:
      return VK_UP;
    case PlayerAction::Down:
      return VK_DOWN;
    case PlayerAction::Left:
      return VK_LEFT;
    case PlayerAction::Right:
      return VK_RIGHT;
    case PlayerAction::Confirm:
      return VK_RETURN;
    case PlayerAction::Cancel:
      return VK_ESCAPE;
    case PlayerAction::ModeSwitch:
      return VK_F4;
    default:
      return 0;
  }
}

// The match is exact and case-sensitive. An unknown name gives -1, which PadButtonName turns into
// an empty string.
int PadButtonFromName(const std::string& name) {
  for (int i = 0; i < kPadButtonCount; ++i)
    if (name == kPadNames[i]) return i;
  return -1;
}

const char* PadButtonName(int button) {
  return button >= 0 && button < kPadButtonCount ? kPadNames[button] : "";
}

}  // namespace platform
