// Changing a member's equipment: the item moves from the bag into the slot,
// the old one back into the bag, the stat of the slot is worked out again,
// and the messages say what was put on and how the stat changed.
#pragma once

#include <string>

#include "game/data/Database.h"
#include "game/data/SystemText.h"
#include "game/state/PartyRoster.h"

namespace menu {

constexpr int kEquipmentSlots = 5;

struct EquipmentChange {
  bool done = false;
  int oldItem = -1;  // what the slot held, -1 nothing
  // The stat of the slot (attack, defence or magic defence) before and after.
  int before = 0;
  int after = 0;
  std::string equippedText;  // "%sは%s%s": member, item, [120]
  std::string changeLine;    // empty when the stat stayed
};

// Puts item into equipment slot (0..4) of the party member. Equipment is
// only ever replaced: the old item goes back into the bag, its count rising
// even above the item cap. Nothing changes for a member, slot or item out
// of range, or an item the party does not carry.
EquipmentChange ChangeEquipment(game::PartyRoster& party, const data::DatabaseTables& tables,
                                const data::SystemText& texts, int member, int slot, int item);

// "攻撃力が3ポイント上がった\n" and its kin; empty when before == after.
std::string EquipmentChangeLine(int slot, int before, int after);

}  // namespace menu
