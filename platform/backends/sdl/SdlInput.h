// Translation of SDL input to the platform's terms: keys to our virtual-key
// codes, window coordinates through the letterbox to display coordinates,
// game controller state to a joystick state. Pure functions, tested alone.
#pragma once

#include <SDL.h>

#include "platform/Comforts.h"
#include "platform/System.h"
#include "platform/Types.h"

namespace platform::detail {

// Our virtual-key code for a key, or -1 for keys the game never sees.
// Keypad digits map to VK_NUMPAD0.. whether or not NumLock is on; Pause with
// Ctrl held is Ctrl+Break (VK_CANCEL).
int VirtualKeyFromSdl(const SDL_Keysym& key);

// Where the 640x480 picture goes in an output of this size: as large as fits
// with the aspect kept, centred (black bars around it).
SDL_Rect LetterboxRect(int outputWidth, int outputHeight);

// Where the picture goes in an output of this size for a scaling mode:
// integer, the largest whole-number scale that fits, centred (as fit when
// not even scale 1 fits); fit, LetterboxRect; stretch, the whole output.
SDL_Rect PictureRect(ScalingMode mode, int outputWidth, int outputHeight);
// The whole-number upscale a sharp scale to this rectangle goes through:
// the smallest multiple of the picture at least as large in each direction.
void SharpUpscale(const SDL_Rect& rect, int& scaleX, int& scaleY);

// A point in window coordinates mapped to the display, clamped to 0..639, 0..479.
Point WindowToDisplay(int x, int y, int windowWidth, int windowHeight);
// The same for a picture shown in box.
Point WindowToDisplayIn(int x, int y, const SDL_Rect& box);

// The integer window scale: the requested one (at least 1), or with 0 the
// largest that fits the usable desktop area (at least 1).
int ChooseWindowScale(int requested, int usableWidth, int usableHeight);

// A controller as a joystick of the system: the left stick or the d-pad give
// x and y 0..65535; A confirms (button 2), B cancels (button 1), X is button
// 4 (confirm) and Y button 3 (cancel).
struct ControllerReading {
  int leftX = 0;  // -32768..32767
  int leftY = 0;
  bool up = false, down = false, left = false, right = false;
  bool a = false, b = false, x = false, y = false;
};
JoystickState JoystickFromController(const ControllerReading& reading);

}  // namespace platform::detail
