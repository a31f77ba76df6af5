#include "game/app/GameEventServices.h"

#include "game/battle/Battle.h"

namespace app {

events::BattleResult GameEventServices::RunBattle(int party, bool noEscape) {
  StandInEventServices::RunBattle(party, noEscape);
  if (!screen_) return events::BattleResult::Won;
  switch (battle::RunBattle(state_, data_, *screen_, toolkit_, battles_, party, noEscape)) {
    case battle::BattleOutcome::Lost:
      return events::BattleResult::Lost;
    case battle::BattleOutcome::Fled:
    case battle::BattleOutcome::Teleported:
      return events::BattleResult::Fled;
    default:
      return events::BattleResult::Won;
  }
}

}  // namespace app
