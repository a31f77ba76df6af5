// The mouse cursors of the SDL back end (the system's arrow and wait cursors
// and the program's own three cursor images) and the program icon, drawn here.
#pragma once

#include <SDL.h>

#include "platform/Window.h"

namespace platform::detail {

class SdlCursors {
 public:
  SdlCursors() = default;
  ~SdlCursors();
  SdlCursors(const SdlCursors&) = delete;
  SdlCursors& operator=(const SdlCursors&) = delete;

  // Builds the cursors; the program's own images are scaled by scale.
  void Create(int scale);
  void Destroy();
  // Shows the shape (Hidden hides the pointer).
  void Show(Cursor shape);

 private:
  SDL_Cursor* cursors_[6] = {};
  int shown_ = -1;
};

// The program's icon for the window's title bar and the task bar: a gold
// ring around a four-pointed star, drawn here (size x size, ARGB).
SDL_Surface* CreateProgramIcon(int size);

}  // namespace platform::detail
