// The rewards of a won battle, experience and level-ups, and the level
// change that events perform.
#pragma once

#include <string>
#include <string_view>

#include "game/battle/ActionContext.h"
#include "game/state/PartyLimits.h"

namespace battle {

// Pays out the battle's gold, experience and dropped item and puts back the
// stats the battle's magic raised or lowered.
void CollectVictory(ActionContext& ctx);
// which: a party member, or -1 for every one. Mode 1 adds the sum (half of it
// to members five to eight), mode 0 sets the experience to it; then levels up.
void GainExperience(ActionContext& ctx, int which, int mode, int32_t sum);
// The event command's level change: bit 0 of the target code relative, the
// rest 0 for the whole party or hero h + 1. Nothing is shown.
void ChangeLevel(game::GameState& state, const game::GameData& data, int low, int high,
                 int targetCode);
// attack = strength + the weapon's power; defence = vitality + the powers of
// the armour, shield and helmet.
void RecomputeAttack(game::PartyRoster& party, const data::DatabaseTables& tables, int member);
void RecomputeDefence(game::PartyRoster& party, const data::DatabaseTables& tables, int member);
// "%sが%dポイント上がった\n" or "%sが%d ポイント下がった\n"; empty when equal.
std::string ChangeLine(std::string_view label, int oldValue, int newValue);

using game::kMaxExperience;
using game::kMaxLevel;
// The experience level n needs: (n - 1)² × 10.
constexpr int32_t ExperienceForLevel(int n) { return (n - 1) * (n - 1) * 10; }

}  // namespace battle
