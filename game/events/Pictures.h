// The screen commands of event scripts: a picture over the field or on
// black, the colour tone, erasing the screen, and the fade to black that the
// inn and the game end use as well. They move the game's ScreenState; the end
// of a script brings the field back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/events/EventWorld.h"
#include "game/graphics/Transitions.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "platform/Types.h"

namespace graphics {
class Screen;
class MovieWindow;
enum class TintMode : int;
}  // namespace graphics
namespace ui {
class Toolkit;
}
namespace audio {
class Music;
}

namespace events {

// What the game keeps about pictures.
struct PictureState {
  // The palette as it was before the first picture on black; dropped when
  // the field is shown again. Saved games store it.
  std::optional<platform::Palette> savedPalette;
  bool drawing = false;  // on while a picture is being drawn
  // The last picture: where it went, what of it, and its file.
  platform::Rect destination{};
  platform::Rect source{};
  std::string path;
};

// Picture command flags (b).
constexpr uint32_t kPictureStretch = 0x01;
constexpr uint32_t kPictureTransparent = 0x02;  // with stretch: keep the aspect ratio
constexpr uint32_t kPictureOnBlack = 0x04;
constexpr uint32_t kPictureWait = 0x08;

// What the picture and movie commands ask of the game window.
class PictureHost {
 public:
  virtual ~PictureHost() = default;
  virtual graphics::Screen& Screen() = 0;
  virtual ui::Toolkit& Toolkit() = 0;
  virtual PictureState& Pictures() = 0;
  // The field's "show the field": from 2 or -2 it fades to black and reloads
  // the game palette first; ScreenState becomes 0 and the saved palette goes.
  virtual void ShowField() = 0;
  // Redraws the field and its characters into the back buffer, not presenting.
  virtual void RedrawField() = 0;
  // ---- movies ----
  virtual audio::Music& Music() = 0;
  // The sound system goes (releasing the sound device for the movie) and
  // comes back afterwards.
  virtual void DestroySoundSystem() = 0;
  virtual void CreateSoundSystem() = 0;
  // The game window's movie slot (empty when no movie plays).
  virtual std::unique_ptr<graphics::MovieWindow>& MovieSlot() = 0;
};

// Placement along one axis of size screen for a picture of size size:
// choice 0 near the start (a margin of 20 when there is room), 1 centred,
// 2 near the end; always inside the screen.
int PlaceOnAxis(int screen, int size, int choice);
// The destination of a picture of width x height with the command's flags
// (stretch forced for pictures larger than the screen).
platform::Rect PictureDestination(int width, int height, uint32_t flags);

// Command 0x1A: the picture file named by the text (CP932), the flags b (the
// transition in the high word). A missing file, or one that is not a
// readable bitmap, does nothing.
void ShowPicture(game::GameState& state, const game::GameData& data, PictureHost& host,
                 std::string_view cp932Name, uint32_t flags);
// Command 0x1D: a = the tint mode, b = red, green, blue (percent) and grey,
// least significant byte first.
void TintScreen(game::GameState& state, PictureHost& host, int mode, uint32_t tint);
// Command 0x1F: a = the transition effect.
void EraseField(game::GameState& state, const game::GameData& data, PictureHost& host, int effect);
// The fade to black of the commands is the screen's own.
using graphics::FadeToBlack;
// The fade of a script (the game end, the inn's night), written down in its
// requests as "fade MODE"; without a screen nothing fades.
void FadeToBlack(EventWorld& world, int mode, std::vector<std::string>& requests);

}  // namespace events
