#include "game/battle/Turns.h"

#include <algorithm>

#include "game/common/Random.h"

namespace battle {

void InsertTurn(std::vector<TurnEntry>& order, TurnEntry entry) {
  auto at = std::find_if(order.begin(), order.end(),
                         [&](const TurnEntry& e) { return e.key <= entry.key; });
  order.insert(at, entry);
}

std::vector<TurnEntry> BuildTurnOrder(const BattleState& battle, const game::PartyRoster& party) {
  std::vector<TurnEntry> order;
  auto keyOf = [](const data::Battler& b) {
    return std::max(-1000, b.agility + game::Random::UpTo(9));
  };
  for (int i = 0; i < party.BattleMemberCount(); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp > 0) InsertTurn(order, {i, keyOf(m)});
  }
  for (int s = 0; s < battle.enemyCount && s < static_cast<int>(data::kEnemySlots); ++s) {
    const data::Battler& e = battle.enemies[static_cast<size_t>(s)];
    if (e.hp > 0) InsertTurn(order, {kEnemyActorBase + s, keyOf(e)});
  }
  return order;
}

int CanFightCount(const game::PartyRoster& party) {
  int n = 0;
  for (int i = 0; i < party.BattleMemberCount(); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp > 0 && !(m.status & data::kStatusParalysis)) ++n;
  }
  return n;
}

bool GivesCommand(const game::PartyRoster& party, int member) {
  if (member < 0 || member >= party.BattleMemberCount()) return false;
  const data::Battler& m = party.members[static_cast<size_t>(member)];
  return m.hp > 0 && !(m.status & data::kNoCommandMask);
}

int EscapeChance(const BattleState& battle, const game::PartyRoster& party) {
  int lowest = 99;
  for (int i = 0; i < party.BattleMemberCount(); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp != 0) lowest = std::min<int>(lowest, m.agility);
  }
  int highest = 0;
  for (const data::Battler& e : battle.enemies) {
    if (e.hp != 0) highest = std::max<int>(highest, e.agility);
  }
  int chance;
  if (highest < lowest) {
    chance = 95;
  } else if (highest == 0) {
    // Only reached when the slowest member's agility is 0 or less: nobody is
    // faster than anybody, so the chance is that of equal speeds.
    chance = 90;
  } else {
    chance = lowest * 100 / highest - 10;
  }
  int luck = 0;
  bool any = false;
  for (int i = 0; i < party.partySize && i < static_cast<int>(party.members.size()); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp == 0) continue;
    luck = any ? std::max<int>(luck, m.luck) : m.luck;
    any = true;
  }
  return std::max(0, chance + luck / 10);
}

}  // namespace battle
