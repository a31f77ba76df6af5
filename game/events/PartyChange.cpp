#include "game/events/PartyChange.h"

namespace events {

bool ChangeParty(game::GameState& state, field::Field& field, uint32_t mask, int mode) {
  if (!game::ChangePartyMembers(state.party, mask, mode)) return false;
  field.FollowPartyChange();
  state.pagesDirty = true;
  return true;
}

}  // namespace events
