// What event scripts ask of the subsystems above them, as the game window
// answers it: battles go to the battle runner, levels and statuses to the
// battle rules, the save dialog to the system menu. Each is one forwarding call.
#pragma once

#include "game/events/EventServices.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"

namespace graphics {
class Screen;
}

namespace app {

class GameWindow;

class GameEventServices : public events::EventServices {
 public:
  GameEventServices(game::GameState& state, const game::GameData& data, graphics::Screen* screen,
                    GameWindow& window)
      : state_(state), data_(data), screen_(screen), window_(window) {}

  events::BattleResult RunBattle(int party, bool noEscape) override;
  void ChangeLevel(int target, int value, bool add) override;
  void SetStatus(game::PartyMember& member, int kind) override;
  void OpenSaveDialog() override;

 private:
  game::GameState& state_;
  const game::GameData& data_;
  graphics::Screen* screen_;
  GameWindow& window_;
};

}  // namespace app
