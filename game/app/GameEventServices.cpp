#include "game/app/GameEventServices.h"

#include <algorithm>

#include "game/app/GameWindow.h"
#include "game/battle/Actions.h"
#include "game/battle/Battle.h"
#include "game/battle/Rewards.h"
#include "game/menu/PartyChange.h"
#include "game/menu/SystemMenu.h"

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

void GameEventServices::OpenSaveDialog() {
  StandInEventServices::OpenSaveDialog();
  window_.SystemMenu().SaveGameDialog();
}

void GameEventServices::ChangeLevel(int target, int value, bool add) {
  StandInEventServices::ChangeLevel(target, value, add);
  // The script has drawn the value already: a range of one draws nothing.
  battle::ChangeLevel(state_, data_, value, value, target * 2 + (add ? 1 : 0));
}

void GameEventServices::ChangeStatus(int target, int kind) {
  StandInEventServices::ChangeStatus(target, kind);
  game::PartyRoster& party = state_.party;
  if (target == 0) {
    const int size = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
    for (int i = 0; i < size; ++i) battle::SetStatus(party.members[static_cast<size_t>(i)], kind);
  } else {
    // The record of hero k, wherever it stands in the party array.
    for (game::PartyMember& m : party.members) {
      if (m.heroNumber == target - 1) battle::SetStatus(m, kind);
    }
  }
}

void GameEventServices::ChangeParty(int mask, int mode) {
  StandInEventServices::ChangeParty(mask, mode);
  menu::ChangeParty(state_, field_, static_cast<uint32_t>(mask) & 0xFFu, mode);
}

}  // namespace app
