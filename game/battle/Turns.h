// The pure rules of a round: who acts in which order, who can still fight,
// and the chance of fleeing.
#pragma once

#include <vector>

#include "game/battle/BattleState.h"
#include "game/data/Database.h"
#include "game/state/PartyRoster.h"

namespace battle {

// actor 0..3 a battle member, 10 + i enemy slot i.
struct TurnEntry {
  int actor = 0;
  int key = 0;
};
constexpr int kEnemyActorBase = 10;

// Inserts before the first entry whose key is not higher: on equal keys the
// later entry goes first.
void InsertTurn(std::vector<TurnEntry>& order, TurnEntry entry);
// Members with HP left, then enemies with HP left, each keyed by agility plus
// random 0 to 9, highest first.
std::vector<TurnEntry> BuildTurnOrder(const BattleState& battle, const game::PartyRoster& party);

// Battle members with HP left and no paralysis.
int CanFightCount(const game::PartyRoster& party);
// A battle member may be asked for a command: HP left, neither paralysed nor asleep.
bool GivesCommand(const game::PartyRoster& party, int member);

// During auto battle a healer may cast instead of its command: a single heal
// when exactly one battle member is critical (HP at most a quarter) or weak
// (at most half), else a group heal; of those the member knows and can pay
// for, the one whose power is closest to the worst deficit.
void ChooseAutoHeal(const game::PartyRoster& party, const data::DatabaseTables& tables, int member,
                    const std::vector<int>& learned, BattleCommand& command);

// Percent chance that an escape succeeds.
int EscapeChance(const BattleState& battle, const game::PartyRoster& party);

}  // namespace battle
