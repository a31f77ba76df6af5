// What event scripts ask of the subsystems above them, as the game window
// answers it: battles go to the battle runner, levels and statuses to the
// battle rules, the save dialog to the system menu. Each is one forwarding call.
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

class GameWindow;

class GameEventServices : public events::EventServices {
 public:
  GameEventServices(game::GameState& state, const game::GameData& data, graphics::Screen* screen,
                    ui::Toolkit& toolkit, battle::BattleServices& battles, GameWindow& window)
      : state_(state),
        data_(data),
        screen_(screen),
        toolkit_(toolkit),
        battles_(battles),
        window_(window) {}

  events::BattleResult RunBattle(int party, bool noEscape) override;
  void ChangeLevel(int target, int value, bool add) override;
  void SetStatus(game::PartyMember& member, int kind) override;
  void OpenSaveDialog() override;

 private:
  game::GameState& state_;
  const game::GameData& data_;
  graphics::Screen* screen_;
  ui::Toolkit& toolkit_;
  battle::BattleServices& battles_;
  GameWindow& window_;
};

}  // namespace app
