#include "game/events/PartyChange.h"

namespace events {

bool ChangeParty(game::GameState& state, const game::GameData& data, field::Field& field,
                 uint32_t mask, int mode) {
  const uint32_t before = state.party.PartyMask();
  if (!game::ChangePartyMembers(state.party, mask, mode)) return false;
  // A hero who joins walks with its own figure: its walker may never have
  // been set up (a hero outside the starting party).
  const uint32_t joined = state.party.PartyMask() & ~before;
  for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h)
    if ((joined >> h) & 1)
      field.HeroWalker(h).graphic =
          static_cast<int>(data.project.heroes[static_cast<size_t>(h)].graphic);
  field.FollowPartyChange();
  state.pagesDirty = true;
  return true;
}

}  // namespace events
