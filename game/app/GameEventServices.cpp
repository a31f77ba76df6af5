/*
 * Carries requests of event scripts to the battle rules and the game window, converting arguments
 * and results where the two sides differ.
 */
#include "game/app/GameEventServices.h"

#include "game/app/GameWindow.h"
#include "game/battle/Actions.h"
#include "game/battle/Battle.h"
#include "game/battle/Rewards.h"
#include "game/menu/SystemMenu.h"

namespace app {

events::BattleResult GameEventServices::RunBattle(int party, bool noEscape) {
  if (!screen_) return events::BattleResult::Won;
  switch (window_.RunBattle(party, noEscape)) {
    case battle::BattleOutcome::Lost:
      return events::BattleResult::Lost;
    case battle::BattleOutcome::Fled:
    case battle::BattleOutcome::Teleported:
      return events::BattleResult::Fled;
    // Also covers NotFought, which the window returns when a battle is already running.
    default:
      return events::BattleResult::Won;
  }
}

// Target and direction share one number: target 3 gives 7 when adding, 6 otherwise.
void GameEventServices::ChangeLevel(int target, int value, bool add) {
  // The script has drawn the value already: a range of one draws nothing.
  battle::ChangeLevel(state_, data_, value, value, target * 2 + (add ? 1 : 0));
}

void GameEventServices::SetStatus(game::PartyMember& member, int kind) {
  battle::SetStatus(member, kind);
}

void GameEventServices::OpenSaveDialog() { window_.SystemMenu().SaveGameDialog(); }

}  // namespace app
