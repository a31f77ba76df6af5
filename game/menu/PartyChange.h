// The party change that events make: heroes join, leave, or the party
// becomes exactly a set of heroes, and the walkers follow the old player
// character.
#pragma once

#include <cstdint>

#include "game/field/Field.h"
#include "game/state/GameState.h"

namespace menu {

constexpr int kPartyAdd = 0;
constexpr int kPartyRemove = 1;
constexpr int kPartyExactly = 2;

// `mask` bit h is hero h. A change that would leave nobody changes nothing
// and returns false.
bool ChangeParty(game::GameState& state, field::Field& field, uint32_t mask, int mode);

}  // namespace menu
