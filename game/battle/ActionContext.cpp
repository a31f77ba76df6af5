/*
 * Turns actor and target numbers into Battler records and finds the best luck among the living
 * party members.
 */
#include "game/battle/ActionContext.h"

#include <algorithm>

namespace battle {

data::Battler* ActionContext::BattlerAt(int who) {
  if (who >= 0 && who < kEnemyBase) {
    return who < state.party.partySize ? &state.party.members[static_cast<size_t>(who)] : nullptr;
  }
  // Numbers from kEnemyBase up name enemy slots; a negative number gives a negative slot and is
  // refused below.
  const int slot = who - kEnemyBase;
  if (battle == nullptr || slot < 0 || slot >= static_cast<int>(data::kEnemySlots)) return nullptr;
  return &battle->enemies[static_cast<size_t>(slot)];
}

int HighestLuck(const game::PartyRoster& party) {
  int luck = 0;
  bool any = false;
  for (int i = 0; i < party.partySize && i < static_cast<int>(party.members.size()); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp == 0) continue;
    // The first living member's luck replaces the starting 0.
    luck = any ? std::max<int>(luck, m.luck) : m.luck;
    any = true;
  }
  return luck;
}

}  // namespace battle
