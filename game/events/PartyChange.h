// The party change that command 0x17 makes, whole: the roster changes (heroes join,
// leave, or the party becomes exactly a set of heroes), the walkers follow
// the old player character, and the event pages are chosen again.
#pragma once

#include <cstdint>

#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/state/PartyRosterChange.h"

namespace events {

using game::kPartyAdd;
using game::kPartyExactly;
using game::kPartyRemove;

// `mask` bit h is hero h. A hero who joins walks with its own figure from
// the project. A change that would leave nobody changes nothing and returns
// false.
bool ChangeParty(game::GameState& state, const game::GameData& data, field::Field& field,
                 uint32_t mask, int mode);

}  // namespace events
