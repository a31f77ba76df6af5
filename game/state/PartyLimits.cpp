/*
 * Pulls a roster's numbers back into range in place, using one limit for every item count.
 */
#include "game/state/PartyLimits.h"

#include <algorithm>

namespace game {

namespace {

// Raising hi to at least lo keeps std::clamp's bounds ordered: a maxHp of -5 gives 0.
int16_t Within(int16_t v, int lo, int hi) {
  return static_cast<int16_t>(std::clamp<int>(v, lo, std::max(lo, hi)));
}

}  // namespace

int ItemCountLimit(uint32_t maxItemCount) {
  // Capping before the cast turns 40000 into 32767.
  return static_cast<int>(std::min<uint32_t>(maxItemCount, INT16_MAX));
}

void ClampPartyValues(PartyRoster& party, uint32_t maxItemCount) {
  for (PartyMember& m : party.members) {
    m.hp = Within(m.hp, 0, m.maxHp);
    m.mp = Within(m.mp, 0, m.maxMp);
    m.level = Within(m.level, kMinLevel, kMaxLevel);
    m.experience = std::clamp(m.experience, 0, kMaxExperience);
    m.status &= kKnownStatusBits;
  }
  party.gold = std::clamp(party.gold, 0, kMaxGold);
  const int cap = ItemCountLimit(maxItemCount);
  for (int16_t& count : party.items) count = Within(count, 0, cap);
}

}  // namespace game
