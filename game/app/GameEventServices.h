// What event scripts ask of the game's other subsystems, as the game window
// answers it: battles go to the battle runner; what has no subsystem yet
// (pictures, tints, movies, the save dialog, levels, status, the party) is
// stood in for and written down for the state dump.
#pragma once

#include "game/battle/BattleServices.h"
#include "game/events/EventServices.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"

namespace graphics {
class Screen;
}
namespace ui {
class Toolkit;
}

namespace app {

class GameEventServices : public events::StandInEventServices {
 public:
  GameEventServices(game::GameState& state, const game::GameData& data, graphics::Screen* screen,
                    ui::Toolkit& toolkit, battle::BattleServices& battles)
      : state_(state), data_(data), screen_(screen), toolkit_(toolkit), battles_(battles) {}

  events::BattleResult RunBattle(int party, bool noEscape) override;

 private:
  game::GameState& state_;
  const game::GameData& data_;
  graphics::Screen* screen_;
  ui::Toolkit& toolkit_;
  battle::BattleServices& battles_;
};

}  // namespace app
