/*
 * Applies an add, remove or exact-set change to the party by way of bit masks of hero numbers.
 * ChangePartyMembers works out the new mask, then the marching order, then which record belongs to
 * which hero. It writes to the roster only after all of that, so a refused change leaves it
 * untouched.
 */
#include "game/state/PartyRosterChange.h"

#include <algorithm>
#include <vector>

namespace game {

bool ChangePartyMembers(PartyRoster& party, uint32_t mask, int mode) {
  const uint32_t old = party.PartyMask() & 0xFF;
  mask &= 0xFF;
  // With old 0011 and mask 0110 in binary, add gives 0111, remove gives 0001 and exactly gives
  // 0110.
  uint32_t next = old;
  if (mode == kPartyExactly) {
    next = mask;
  } else if (mode == kPartyAdd) {
    next = old | mask;
  } else if (mode == kPartyRemove) {
    next = old & ~mask;
  } else {
    return false;
  }
  if (next == 0) return false;

  // Those who stay keep their order; newcomers follow in hero order.
  std::vector<int> order;
  const int size = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
  for (int i = 0; i < size; ++i) {
    const int h = party.order[static_cast<size_t>(i)] & 7;
    // The search drops a hero listed twice in the old order, who would otherwise take two places.
    if ((next >> h) & 1 && std::find(order.begin(), order.end(), h) == order.end())
      order.push_back(h);
  }
  for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h)
    if ((next >> h) & 1 && !((old >> h) & 1)) order.push_back(h);

  // Every hero keeps its own record: find each by its hero number (a record
  // whose number is taken twice or missing keeps a free place).
  std::array<int, data::kHeroCount> recordOf;
  recordOf.fill(-1);
  std::array<bool, data::kHeroCount> used{};
  for (size_t i = 0; i < data::kHeroCount; ++i) {
    const int h = party.members[i].heroNumber;
    // The first record with a given number wins; a later duplicate stays unused and goes to a hero
    // without a record below.
    if (h >= 0 && h < static_cast<int>(data::kHeroCount) && recordOf[static_cast<size_t>(h)] < 0) {
      recordOf[static_cast<size_t>(h)] = static_cast<int>(i);
      used[i] = true;
    }
  }
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    if (recordOf[h] >= 0) continue;
    for (size_t i = 0; i < data::kHeroCount; ++i) {
      if (used[i]) continue;
      used[i] = true;
      recordOf[h] = static_cast<int>(i);
      break;
    }
  }
  // The new party comes first and all others follow in hero order, the same arrangement BuildParty
  // makes.
  std::vector<int> heroes = order;
  for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h)
    if (!((next >> h) & 1)) heroes.push_back(h);
  // A copy is needed because the loop overwrites places whose records are still to be moved.
  const std::array<PartyMember, data::kHeroCount> before = party.members;
  for (size_t i = 0; i < data::kHeroCount; ++i)
    party.members[i] = before[static_cast<size_t>(recordOf[static_cast<size_t>(heroes[i])])];

  party.partySize = static_cast<int>(order.size());
  party.order.fill(0);
  for (size_t i = 0; i < order.size(); ++i) party.order[i] = static_cast<uint8_t>(order[i]);

  return true;
}

}  // namespace game
