// Screen transitions: the picture drawn into the back buffer comes onto the
// window, or the shown picture goes, piece by piece (dissolves, blinds,
// strips, spirals, boxes, a mosaic or a palette fade).
#pragma once

#include <optional>
#include <vector>

#include "game/graphics/Screen.h"
#include "game/state/GameState.h"
#include "platform/Types.h"

namespace graphics {

// The effect numbers of the game data; 15 and above show nothing.
enum class TransitionEffect : int {
  Cut = 0,
  RandomDissolve = 1,
  DissolveDown = 2,
  DissolveUp = 3,
  ScatteredBlocks = 4,
  HorizontalBlinds = 5,
  VerticalBlinds = 6,
  ClosingBands = 7,
  Strips = 8,
  StripsReversed = 9,
  CellSpiral = 10,
  BlockSpiral = 11,
  Box = 12,
  Mosaic = 13,
  PaletteFade = 14,
};

// Shows the back buffer with the effect. The region (the whole screen when
// none) counts for effects 0, 1, 2, 3 and 13; the others cover the screen.
void ShowScreen(Screen& screen, TransitionEffect effect,
                std::optional<platform::Rect> region = std::nullopt);
// Takes the picture off the whole screen. With blacken clear the current back
// buffer is shown with the erase pattern instead of black.
void EraseScreen(Screen& screen, TransitionEffect effect, bool blacken = true);

// The palette fades to black with the tint mode, the whole window is filled
// with black and the field counts as erased. The back buffer keeps what was
// drawn into it. The one fade to black of pictures, the title, the inn, the
// game's end, a loaded game and the field shown again after a picture on
// black.
void FadeToBlack(game::GameState& state, Screen& screen, TintMode mode);

// The order of the blocks of a dissolve (effects 1, 2, 3): block numbers
// (k mod cols, k div cols), drawn with random(), which gives 0..32767.
std::vector<int> DissolveOrder(TransitionEffect effect, int cols, int rows, ScreenDevice& random);
// The cells of the 10 x 10 spiral of effect 10 and the 8 x 8 blocks of the
// spiral of effect 11, in the order they are copied.
std::vector<platform::Point> SpiralOrder(int start, int lastRun);
// The mosaic's block grid sizes, step by step: growing finer over a region of
// width x height (effect 13 shown), growing coarser over the screen (erased).
std::vector<platform::Point> MosaicInSizes(int width, int height);
std::vector<platform::Point> MosaicOutSizes(int width, int height);

}  // namespace graphics
