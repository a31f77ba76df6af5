// The player's own controls, shared by both back ends: keys remapped to the
// game's keys, fast-forward (held or toggled) and the screenshot key. Back
// ends hand every key here instead of straight to the window system.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Comforts.h"

namespace platform::detail {

// Takes the bindings and the fast-forward speed; forgets held keys.
void ConfigurePlayerControls(const Comforts& comforts);

// A key of the keyboard (our virtual-key code as the key is labelled): the
// player's own actions are taken here, a key bound to a game input reaches
// the game as that input's key, any other key as itself.
void RouteKey(int vk, bool down, bool repeat);
// A controller button (0..14) went down or up: fast-forward and screenshot.
// The game's inputs on the controller are read as the joystick state.
void RoutePadButton(int button, bool down);
// Whether a controller button gives this action.
bool PadButtonGives(int button, PlayerAction action);
// Focus lost: held keys and buttons of the player's actions are let go.
void ReleasePlayerControls();

// How many times as fast the game clock runs now: 1, or the fast-forward
// speed while it is held or toggled on.
int GameSpeed();

// Writes the composed display as a PNG into the screenshot folder, named
// after the game and the time; returns the path ("" on failure).
std::string TakeScreenshot();
// A short notice for the title (a screenshot written), "" when none is due.
// nowMs is the back end's own clock.
std::string PlayerNotice(uint32_t nowMs);

}  // namespace platform::detail
