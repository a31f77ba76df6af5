// A party of the given heroes, in that order, on a 20 x 20 field: the other
// heroes follow in hero order, each record tells its hero by its HP (100 +
// hero), and each hero's walker figure is 10 + hero.
#pragma once

#include <algorithm>
#include <vector>

#include "tests/field/FieldWorld.h"

namespace menutest {

struct PartyWorld : fieldtest::World {
  explicit PartyWorld(std::vector<uint8_t> party) {
    AddMap(1, 20, 20);
    partySize = static_cast<int>(party.size());
    std::vector<uint8_t> all = party;
    for (uint8_t h = 0; h < 8; ++h)
      if (std::find(party.begin(), party.end(), h) == party.end()) all.push_back(h);
    for (size_t i = 0; i < 8; ++i) {
      order[i] = all[i];
      members[i].heroNumber = static_cast<int8_t>(all[i]);
      members[i].hp = static_cast<int16_t>(100 + all[i]);
    }
    for (int h = 0; h < 8; ++h)
      project.heroes[static_cast<size_t>(h)].graphic = static_cast<uint32_t>(10 + h);
    Start(1, 5, 5);
  }
  // The party's heroes in marching order.
  std::vector<int> Order() const {
    return std::vector<int>(state.party.order.begin(),
                            state.party.order.begin() + state.party.partySize);
  }
};

}  // namespace menutest
