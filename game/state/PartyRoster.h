// The party roster that the game window holds: the eight member records (the
// party first, in marching order), item counts, gold, equipment and the magic
// each hero knows, built from the project file's hero templates for a new game.
#pragma once

#include <algorithm>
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

// The members an event command's target names: 0 every party member, k the
// record of hero k wherever it stands in the array, in the party or not.
template <typename Fn>
void ForEachTarget(PartyRoster& party, int target, Fn&& fn) {
  if (target == 0) {
    const int size = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
    for (int i = 0; i < size; ++i) fn(party.members[static_cast<size_t>(i)]);
  } else if (target >= 1 && target <= static_cast<int>(data::kHeroCount)) {
    for (PartyMember& m : party.members) {
      if (m.heroNumber == target - 1) {
        fn(m);
        break;
      }
    }
  }
}

// The roster of a new game: heroes marked for the starting party first, in
// hero order, then the others; the starting items, gold and equipment.
PartyRoster BuildParty(const data::ProjectFile& project, const data::DatabaseTables& tables);

}  // namespace game
