// The party change that events make, on the roster: heroes join, leave, or
// the party becomes exactly a set of heroes. The walkers follow in the field
// (Field::FollowPartyChange).
#pragma once

#include <cstdint>

#include "game/state/PartyRoster.h"

namespace game {

constexpr int kPartyAdd = 0;
constexpr int kPartyRemove = 1;
constexpr int kPartyExactly = 2;

// `mask` bit h is hero h. Those who stay keep their order, newcomers follow
// in hero order, every hero keeps its own record. A change that would leave
// nobody (or an unknown mode) changes nothing and returns false.
bool ChangePartyMembers(PartyRoster& party, uint32_t mask, int mode);

}  // namespace game
