// Key, coordinate and controller translation of the SDL back end.
#include "platform/backends/sdl/SdlInput.h"

#include <algorithm>

#include "platform/Keys.h"

namespace platform::detail {

// Works in three passes whose order matters: fixed positions first, then the character the layout
// gives, then the position again for letters and digits. On a French layout the key at the US Q
// position reports SDLK_a in the second pass and so gives 'A', not 'Q'.
int VirtualKeyFromSdl(const SDL_Keysym& key) {
  // Keys identified by their position: the keypad (so that keypad 2, 4, 6, 8
  // walk with NumLock off too), modifiers and function keys.
  switch (key.scancode) {
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1:
      return VK_NUMPAD0 + 1;
    case SDL_SCANCODE_KP_2:
      return VK_NUMPAD2;
    case SDL_SCANCODE_KP_3:
      return VK_NUMPAD0 + 3;
    case SDL_SCANCODE_KP_4:
      return VK_NUMPAD4;
    case SDL_SCANCODE_KP_5:
      return VK_NUMPAD0 + 5;
    case SDL_SCANCODE_KP_6:
      return VK_NUMPAD6;
    case SDL_SCANCODE_KP_7:
      return VK_NUMPAD0 + 7;
    case SDL_SCANCODE_KP_8:
      return VK_NUMPAD8;
    case SDL_SCANCODE_KP_9:
      return VK_NUMPAD0 + 9;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    case SDL_SCANCODE_PAUSE:
      return (key.mod & KMOD_CTRL) ? VK_CANCEL : VK_PAUSE;
    case SDL_SCANCODE_CANCEL:
      return VK_CANCEL;
    default:
      break;
  }
  // SDL numbers F1 to F12 without gaps, as the virtual-key codes do, so the offset carries over:
  // F3 gives VK_F1 + 2.
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
    return VK_F1 + (key.scancode - SDL_SCANCODE_F1);

  const SDL_Keycode k = key.sym;
  // SDL key codes for letters are lower case even with Shift held, while virtual-key codes use the
  // capitals.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  switch (k) {
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_RETURN:
    case SDLK_RETURN2:
      return VK_RETURN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_PAUSE:
      return (key.mod & KMOD_CTRL) ? VK_CANCEL : VK_PAUSE;
    case SDLK_CANCEL:
      return VK_CANCEL;
    default:
      break;
  }
  // Letters and digits of layouts whose key codes are not ASCII: fall back on
  // the key's position.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return 'A' + (key.scancode - SDL_SCANCODE_A);
  // SDL's scancodes run 1 to 9 and then 0, so 0 cannot be part of the range and is handled
  // separately.
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9)
    return '1' + (key.scancode - SDL_SCANCODE_1);
  if (key.scancode == SDL_SCANCODE_0) return '0';
  return -1;
}

SDL_Rect LetterboxRect(int outputWidth, int outputHeight) {
  // An output without area gets the unscaled picture, so callers that divide by the rectangle's
  // size never meet zero.
  if (outputWidth <= 0 || outputHeight <= 0) return {0, 0, kDisplayWidth, kDisplayHeight};
  // Width-bound when the output is wider than 4:3 relative to its height.
  int w = outputWidth;
  // Tries the full width first. For 1920x1080 this gives a height of 1440, which is too tall, so
  // the height becomes 1080 and the width 1440, with bars of 240 at each side. The products are
  // 64-bit so that they cannot overflow.
  int h = static_cast<int>(static_cast<int64_t>(outputWidth) * kDisplayHeight / kDisplayWidth);
  if (h > outputHeight) {
    h = outputHeight;
    w = static_cast<int>(static_cast<int64_t>(outputHeight) * kDisplayWidth / kDisplayHeight);
  }
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, std::max(w, 1), std::max(h, 1)};
}

SDL_Rect PictureRect(ScalingMode mode, int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {0, 0, kDisplayWidth, kDisplayHeight};
  switch (mode) {
    case ScalingMode::Stretch:
      return {0, 0, outputWidth, outputHeight};
    case ScalingMode::Integer: {
      // The tighter direction decides: 1920x1080 allows 3 across but 2 down, so the picture is
      // 1280x960 at (320, 60).
      const int k = std::min(outputWidth / kDisplayWidth, outputHeight / kDisplayHeight);
      if (k < 1) break;
      const int w = k * kDisplayWidth, h = k * kDisplayHeight;
      return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
    }
    case ScalingMode::Fit:
      break;
  }
  return LetterboxRect(outputWidth, outputHeight);
}

void SharpUpscale(const SDL_Rect& rect, int& scaleX, int& scaleY) {
  // Division rounded up: a width of 1440 gives 2079 / 640 = 3, while exactly 1280 stays at 2. The
  // limit of 16 bounds the size of the enlarged picture.
  scaleX = std::clamp((rect.w + kDisplayWidth - 1) / kDisplayWidth, 1, 16);
  scaleY = std::clamp((rect.h + kDisplayHeight - 1) / kDisplayHeight, 1, 16);
}

Point WindowToDisplay(int x, int y, int windowWidth, int windowHeight) {
  return WindowToDisplayIn(x, y, LetterboxRect(windowWidth, windowHeight));
}

// The box must have a width and height above zero, since both are divisors.
Point WindowToDisplayIn(int x, int y, const SDL_Rect& box) {
  // Floor division, so that points left of or above the picture stay negative
  // until clamped.
  auto map = [](int v, int origin, int size, int range) {
    // With a box starting at 240 and 1440 wide, x = 960 gives 720 * 640 / 1440 = 320. For x = 239
    // the result is -1, which the clamp turns into 0.
    int64_t n = static_cast<int64_t>(v - origin) * range;
    int64_t q = n >= 0 ? n / size : -((-n + size - 1) / size);
    return static_cast<int>(std::clamp<int64_t>(q, 0, range - 1));
  };
  return {map(x, box.x, box.w, kDisplayWidth), map(y, box.y, box.h, kDisplayHeight)};
}

// A requested scale is taken without looking at the desktop's size, only capped at 16. Zero or
// less means choose automatically.
int ChooseWindowScale(int requested, int usableWidth, int usableHeight) {
  if (requested > 0) return std::min(requested, 16);
  // Leave room for the window's title bar.
  const int sx = usableWidth / kDisplayWidth;
  // A usable area of 1920x1040 gives 3 across and 1000 / 480 = 2 down, so the scale is 2.
  const int sy = (usableHeight - 40) / kDisplayHeight;
  return std::max(1, std::min(sx, sy));
}

JoystickState JoystickFromController(const ControllerReading& r) {
  JoystickState s;
  // Shifts the signed stick range to 0..65535, so a stick at rest reads 32768.
  s.x = static_cast<uint32_t>(std::clamp(r.leftX, -32768, 32767) + 32768);
  s.y = static_cast<uint32_t>(std::clamp(r.leftY, -32768, 32767) + 32768);
  // The d-pad overrides the stick because it is applied afterwards. If opposite directions are
  // both set, right and down win, being tested last.
  if (r.left) s.x = 0;
  if (r.right) s.x = 65535;
  if (r.up) s.y = 0;
  if (r.down) s.y = 65535;
  s.buttons = 0;
  if (r.b) s.buttons |= 1u << 0;  // button 1: cancel
  if (r.a) s.buttons |= 1u << 1;  // button 2: confirm
  if (r.y) s.buttons |= 1u << 2;  // button 3: cancel
  if (r.x) s.buttons |= 1u << 3;  // button 4: confirm
  return s;
}

}  // namespace platform::detail
