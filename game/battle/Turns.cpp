/*
 * Works out the order of a round, who can be commanded, an automatic heal and the odds of escape,
 * leaving the battle state and the party unchanged. The turn order draws on the shared random
 * generator, so building it twice can give two different orders. The healing choice writes into
 * the caller's command and leaves it untouched when no heal fits.
 */
#include "game/battle/Turns.h"

#include <algorithm>
#include <cstdlib>

#include "game/battle/ActionContext.h"
#include "game/common/Random.h"

namespace battle {

// Relies on the list already running from highest to lowest key: adding 8 to 12, 8, 5 gives 12,
// new 8, old 8, 5.
void InsertTurn(std::vector<TurnEntry>& order, TurnEntry entry) {
  auto at = std::find_if(order.begin(), order.end(),
                         [&](const TurnEntry& e) { return e.key <= entry.key; });
  order.insert(at, entry);
}

std::vector<TurnEntry> BuildTurnOrder(const BattleState& battle, const game::PartyRoster& party) {
  std::vector<TurnEntry> order;
  // Each call takes one random draw, so in a seeded run the order of visits and who is still
  // standing decide which draw a combatant gets.
  auto keyOf = [](const data::Battler& b) {
    return std::max(-1000, b.agility + game::Random::UpTo(9));
  };
  for (int i = 0; i < party.BattleMemberCount(); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp > 0) InsertTurn(order, {i, keyOf(m)});
  }
  // Enemies are inserted after the members, so an enemy wins a tie with a member. Slot 3 becomes
  // actor 13.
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
    // Sleeping members still count here, while GivesCommand leaves them out.
    if (m.hp > 0 && !(m.status & data::kStatusParalysis)) ++n;
  }
  return n;
}

bool GivesCommand(const game::PartyRoster& party, int member) {
  if (member < 0 || member >= party.BattleMemberCount()) return false;
  const data::Battler& m = party.members[static_cast<size_t>(member)];
  return m.hp > 0 && !(m.status & data::kNoCommandMask);
}

void ChooseAutoHeal(const game::PartyRoster& party, const data::DatabaseTables& tables, int member,
                    const std::vector<int>& learned, BattleCommand& command) {
  if (member < 0 || member >= party.BattleMemberCount()) return;
  int weak = 0, critical = 0, hurt = 0, deficit = 0;
  for (int i = 0; i < party.BattleMemberCount(); ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp <= 0) continue;
    // Whole-number division sets both limits: with 50 maximum HP, 25 is weak, and 12 is critical
    // as well as weak.
    if (m.hp <= m.maxHp / 2) ++weak;
    if (m.hp <= m.maxHp / 4) ++critical;
    if (m.maxHp - m.hp > deficit) deficit = m.maxHp - m.hp, hurt = i;
  }
  const data::Battler& caster = party.members[static_cast<size_t>(member)];
  auto castable = [&](int kind) {
    std::vector<int> out;
    for (int m : learned) {
      const data::MagicRecord& r = tables.Magic(m);
      if (r.kind == kind && caster.mp >= r.mpCost) out.push_back(m);
    }
    return out;
  };
  std::vector<int> candidates;
  if (critical > 0) {
    // Critical members are considered first, so a single critical one still gets a single heal
    // when others are merely weak.
    if (critical == 1) candidates = castable(data::kMagicRestoreHp);
    if (candidates.empty()) candidates = castable(data::kMagicRestoreHpAll);
  }
  if (candidates.empty() && weak > 0) {
    if (weak == 1) candidates = castable(data::kMagicRestoreHp);
    if (candidates.empty()) candidates = castable(data::kMagicRestoreHpAll);
  }
  if (candidates.empty()) return;
  int best = candidates[0];
  for (int m : candidates) {
    // For a deficit of 60, power 80 (off by 20) beats power 30 (off by 30). The strict comparison
    // keeps the earlier learned magic on a tie.
    if (std::abs(tables.Magic(m).power - deficit) < std::abs(tables.Magic(best).power - deficit)) {
      best = m;
    }
  }
  command.command = kMagic;
  command.magic = best;
  command.target = tables.Magic(best).Rule().Group() ? 0 : hurt;
}

int EscapeChance(const BattleState& battle, const game::PartyRoster& party) {
  // Starting at 99 means that agility above 99 counts as 99.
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
    // Safe form: no division by zero; the chance of equal speeds.
    // Only reached when the slowest member's agility is 0 or less: nobody is
    // faster than anybody, so the chance is that of equal speeds.
    chance = 90;
  } else {
    // Lowest 30 against highest 40 gives 75 - 10 = 65; a highest luck of 25 then adds 2, for 67.
    chance = lowest * 100 / highest - 10;
  }
  return std::max(0, chance + HighestLuck(party) / 10);
}

}  // namespace battle
