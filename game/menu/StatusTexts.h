// What the status window shows of one member: each text with the field of
// the status panel it goes into.
#pragma once

#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/PartyRoster.h"

namespace menu {

struct PanelText {
  int field = 0;
  std::string text;  // CP932
};

// "-----" at the highest level; else level × level × 10 − experience (0
// once the experience has passed it, after a level was taken away).
std::string NextLevelText(const data::Battler& member);

std::vector<PanelText> StatusWindowTexts(const game::PartyRoster& party, const game::GameData& data,
                                         int member);

}  // namespace menu
