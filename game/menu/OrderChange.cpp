/*
 * Turns the player's picks into a full marching order and applies it. CompleteOrder builds the
 * permutation that RewriteOrder demands; RewriteOrder then moves member records and order entries
 * together and, given a field, lets the walkers swap places to match.
 */
#include "game/menu/OrderChange.h"

#include <algorithm>

namespace menu {

// With members 2 and 0 chosen from four, the result is 2, 0, 1, 3.
std::vector<int> CompleteOrder(std::span<const int> chosen, int partySize) {
  std::vector<int> order;
  for (int m : chosen)
    if (m >= 0 && m < partySize && std::find(order.begin(), order.end(), m) == order.end())
      order.push_back(m);
  for (int m = 0; m < partySize; ++m)
    if (std::find(order.begin(), order.end(), m) == order.end()) order.push_back(m);
  return order;
}

bool RewriteOrder(game::PartyRoster& party, field::Field* field, std::span<const int> newOrder) {
  const int n = party.partySize;
  if (n < 1 || n > static_cast<int>(data::kHeroCount) || static_cast<int>(newOrder.size()) != n)
    return false;
  // n entries, all in range and none repeated, must be a permutation. The whole check comes before
  // the first write, so a refusal leaves the party untouched.
  std::array<bool, data::kHeroCount> seen{};
  for (int m : newOrder) {
    if (m < 0 || m >= n || seen[static_cast<size_t>(m)]) return false;
    seen[static_cast<size_t>(m)] = true;
  }

  // Copies are needed because places are overwritten in turn: with the order 1, 0, place 0 is
  // already replaced when place 1 wants its old member.
  const std::array<game::PartyMember, data::kHeroCount> members = party.members;
  const std::array<uint8_t, data::kHeroCount> order = party.order;
  for (int i = 0; i < n; ++i) {
    const auto from = static_cast<size_t>(newOrder[static_cast<size_t>(i)]);
    party.members[static_cast<size_t>(i)] = members[from];
    party.order[static_cast<size_t>(i)] = order[from];
  }
  if (field == nullptr) return true;

  if (!field->Riding()) {
    // The places stay; who stands in them changes.
    std::array<field::MapCharacter, data::kHeroCount> before;
    // Saved by the old order and handed out below by the new one, from copies, since a walker may
    // be written before its own old place is read.
    for (int i = 0; i < n; ++i)
      before[static_cast<size_t>(i)] = field->HeroWalker(order[static_cast<size_t>(i)]);
    for (int i = 0; i < n; ++i) {
      const field::MapCharacter& was = before[static_cast<size_t>(i)];
      field::MapCharacter& w = field->HeroWalker(party.order[static_cast<size_t>(i)]);
      w.x = was.x;
      w.y = was.y;
      w.targetX = was.targetX;
      w.targetY = was.targetY;
      w.phase = was.phase;
      w.speedCounter = was.speedCounter;
      // Movement type and speed belong to the leading place, so only the new leader takes them
      // over.
      if (i == 0) {
        w.movementType = was.movementType;
        w.speed = was.speed;
      }
    }
  }
  field->SetWalkerList(std::span(party.order.data(), static_cast<size_t>(n)));
  return true;
}

}  // namespace menu
