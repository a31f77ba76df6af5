// The party change that events make, whole: the roster changes (heroes join,
// leave, or the party becomes exactly a set of heroes), the walkers follow
// the old player character, and the event pages are chosen again.
#pragma once

#include <cstdint>

#include "game/field/Field.h"
#include "game/state/GameState.h"
#include "game/state/PartyRosterChange.h"

namespace menu {

constexpr int kPartyAdd = game::kPartyAdd;
constexpr int kPartyRemove = game::kPartyRemove;
constexpr int kPartyExactly = game::kPartyExactly;

// `mask` bit h is hero h. A change that would leave nobody changes nothing
// and returns false.
bool ChangeParty(game::GameState& state, field::Field& field, uint32_t mask, int mode);

}  // namespace menu
