// The party roster that the game window holds: the eight member records (the
// party first, in marching order), item counts, gold, equipment and the magic
// each hero knows, built from the project file's hero templates for a new game.
#pragma once

#include <array>
#include <cstdint>

#include "game/data/Battler.h"
#include "game/data/Database.h"
#include "game/data/ProjectFile.h"

namespace game {

using PartyMember = data::Battler;

struct PartyRoster {
  std::array<PartyMember, data::kHeroCount> members{};
  int partySize = 0;
  std::array<uint8_t, data::kHeroCount> order{};  // hero number of each party member
  std::array<int16_t, data::kItemCount> items{};
  int32_t gold = 0;
  std::array<std::array<int8_t, 5>, data::kHeroCount> equipment{};      // per hero, -1 = empty
  std::array<std::array<int8_t, 100>, data::kHeroCount> magicLevels{};  // per hero

  int BattleMemberCount() const { return partySize < 4 ? partySize : 4; }
  // Bit h set when hero h is in the party.
  uint32_t PartyMask() const;
};

// The roster of a new game: heroes marked for the starting party first, in
// hero order, then the others; the starting items, gold and equipment.
PartyRoster BuildParty(const data::ProjectFile& project, const data::DatabaseTables& tables);

}  // namespace game
