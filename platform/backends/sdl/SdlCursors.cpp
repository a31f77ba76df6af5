// Cursor images. The program's own are small arrows in the game's look: 6 is
// shown during auto battle, 7 over the game's windows, 8 over list windows.
#include "platform/backends/sdl/SdlCursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Canvas.h"

namespace platform::detail {

namespace {

// 'X' black, '.' white, ' ' transparent. Hot spot at the arrow's tip (0, 0).
// clang-format off
constexpr const char* kArrow7[] = {
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.....XXXXX ",
    "X..X..X     ",
    "X.X X..X    ",
    "XX  X..X    ",
    "X    X..X   ",
    "     XXXX   ",
};

// The list cursor: the arrow with a small list of lines beside it.
constexpr const char* kArrow8[] = {
    "X               ",
    "XX              ",
    "X.X             ",
    "X..X            ",
    "X...X           ",
    "X....X   XXXXXXX",
    "X.....X  X.....X",
    "X......X XXXXXXX",
    "X.......XX.....X",
    "X........XXXXXXX",
    "X.....XXXXX....X",
    "X..X..X  XXXXXXX",
    "X.X X..X        ",
    "XX  X..X        ",
    "X    X..X       ",
    "     XXXX       ",
};

// The auto-battle cursor: the arrow with two small crossed swords.
constexpr const char* kArrow6[] = {
    "X               ",
    "XX              ",
    "X.X             ",
    "X..X            ",
    "X...X           ",
    "X....X          ",
    "X.....X   X   X ",
    "X......X   X X  ",
    "X.......X   X   ",
    "X........X X X  ",
    "X.....XXXXX   X ",
    "X..X..X  X     X",
    "X.X X..X        ",
    "XX  X..X        ",
    "X    X..X       ",
    "     XXXX       ",
};

// clang-format on

template <size_t N>
SDL_Cursor* MakeCursor(const char* const (&rows)[N], int scale) {
  // The image size comes from the strings themselves: the number of rows, and the longest row for
  // the width. Shorter rows simply leave their right part transparent.
  const int h = static_cast<int>(N);
  int w = 0;
  for (const char* r : rows) w = std::max(w, static_cast<int>(std::strlen(r)));
  // Each character becomes a square of scale x scale pixels, so the 12 by 16 image at scale 2
  // needs a 24 by 32 surface.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, w * scale, h * scale, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  for (int y = 0; y < h; ++y) {
    const int len = static_cast<int>(std::strlen(rows[y]));
    for (int x = 0; x < len; ++x) {
      uint32_t color = 0;
      if (rows[y][x] == 'X') color = 0xFF000000u;
      if (rows[y][x] == '.') color = 0xFFFFFFFFu;
      // Transparent cells keep the zero that the whole surface was filled with.
      if (color == 0) continue;
      SDL_Rect cell{x * scale, y * scale, scale, scale};
      SDL_FillRect(surface, &cell, color);
    }
  }
  // The cursor keeps its own copy of the pixels, so the surface is freed whether or not this
  // succeeds. A null result is passed on, and Show then falls back on the arrow.
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, 0, 0);
  SDL_FreeSurface(surface);
  return cursor;
}

}  // namespace

SdlCursors::~SdlCursors() { Destroy(); }

// Can be called again for another scale: the old cursors are freed first, and since Destroy also
// resets shown_, the next Show sets its cursor anew. The scale is held to 1..4 and affects only
// the program's own images.
void SdlCursors::Create(int scale) {
  Destroy();
  scale = std::clamp(scale, 1, 4);
  cursors_[static_cast<int>(Cursor::Arrow)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  cursors_[static_cast<int>(Cursor::Wait)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  cursors_[static_cast<int>(Cursor::Cursor6)] = MakeCursor(kArrow6, scale);
  cursors_[static_cast<int>(Cursor::Cursor7)] = MakeCursor(kArrow7, scale);
  cursors_[static_cast<int>(Cursor::Cursor8)] = MakeCursor(kArrow8, scale);
}

void SdlCursors::Destroy() {
  for (SDL_Cursor*& c : cursors_) {
    if (c != nullptr) SDL_FreeCursor(c);
    c = nullptr;
  }
  // No shape counts as shown any more. Otherwise Show would return early for the same shape and
  // never set the newly built cursor.
  shown_ = -1;
}

// Repeated calls with one shape cost nothing, as only a change reaches SDL.
void SdlCursors::Show(Cursor shape) {
  const int index = static_cast<int>(shape);
  if (index == shown_) return;
  shown_ = index;
  if (shape == Cursor::Hidden) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  // The range check guards the array of six, and a shape without a cursor of its own, or one whose
  // creation failed, gets the arrow.
  SDL_Cursor* cursor = (index >= 0 && index < 6) ? cursors_[index] : nullptr;
  if (cursor == nullptr) cursor = cursors_[static_cast<int>(Cursor::Arrow)];
  if (cursor != nullptr) SDL_SetCursor(cursor);
  // Needed after Hidden, which turned the pointer off; setting a cursor does not turn it on again.
  SDL_ShowCursor(SDL_ENABLE);
}

// The caller owns the returned surface and must free it; null when it could not be created.
SDL_Surface* CreateProgramIcon(int size) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  // SDL gives the pitch in bytes, while px steps in 32-bit pixels. Rows may be padded, so size
  // must not be used in its place.
  const int pitch = s->pitch / 4;
  // Canvas pixels are ARGB already, transparent as 0.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) px[y * pitch + x] = ProgramIconPixel(x, y, size);
  return s;
}

}  // namespace platform::detail
