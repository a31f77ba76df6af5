// Everything an event script works on, handed to the interpreter, the shops
// and the inns by the game window. The audio and the screen may be missing
// (tests, a game without sound); the commands that need them then do nothing.
#pragma once

#include <array>

#include "game/data/ProjectFile.h"
#include "game/state/PartyLimits.h"

namespace game {
struct GameState;
struct GameData;
}  // namespace game
namespace field {
class Field;
}
namespace ui {
class Toolkit;
}
namespace audio {
class Music;
class SoundSystem;
class MixerVolume;
}  // namespace audio
namespace graphics {
class Screen;
}

namespace events {

class EventServices;
class PictureHost;

// The party's ranges, as a loaded save is kept in them too.
using game::kMaxExperience;
using game::kMaxGold;

using SystemMusicTable = std::array<data::SystemMusicEntry, data::kSystemMusicCount>;

struct EventWorld {
  game::GameState& state;
  const game::GameData& data;
  field::Field& field;
  ui::Toolkit& toolkit;
  EventServices& services;
  graphics::Screen* screen = nullptr;
  audio::Music* music = nullptr;
  audio::SoundSystem* sounds = nullptr;
  audio::MixerVolume* mixer = nullptr;
  // The game window's side of pictures and movies (missing with the screen).
  PictureHost* pictures = nullptr;
};

}  // namespace events
