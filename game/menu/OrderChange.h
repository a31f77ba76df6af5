// The new marching order the player chooses in the menu: the member records
// and the order follow it, and the walkers stay where they stood, each place
// now taken by the walker of the member who holds it.
#pragma once

#include <span>
#include <vector>

#include "game/field/Field.h"
#include "game/state/PartyRoster.h"

namespace menu {

// The members chosen for the first places (indices into the party, in the
// order chosen) with the ones not chosen after them, in party order. Repeats
// and indices outside the party are skipped.
std::vector<int> CompleteOrder(std::span<const int> chosen, int partySize);

// Rewrites the party in the new order (newOrder[i] is the member that takes
// place i; a permutation of 0 .. party size − 1, else nothing changes).
// Without a vehicle the walkers take over the old places; field may be null.
bool RewriteOrder(game::PartyRoster& party, field::Field* field, std::span<const int> newOrder);

}  // namespace menu
