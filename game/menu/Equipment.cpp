/*
 * Swaps one piece of a party member's equipment and reports the effect. ChangeEquipment first
 * checks all its arguments, then moves the items between bag and slot, and only then works out the
 * stat, because the defence sum reads the slots as they are after the change. The before and after
 * values go to EquipmentChangeLine, which turns their difference into text. A refused change
 * returns with done false and the party untouched.
 */
#include "game/menu/Equipment.h"

#include "game/battle/Format.h"
#include "game/battle/Values.h"
#include "game/menu/MenuTexts.h"

namespace menu {

namespace {

// An empty slot (-1) or any other number outside the table counts as 0, so callers can add up
// slots without checking them.
int Power(const data::DatabaseTables& tables, int item) {
  return item >= 0 && item < static_cast<int>(data::kItemCount) ? tables.Item(item).power : 0;
}

}  // namespace

std::string EquipmentChangeLine(int slot, int before, int after) {
  if (before == after) return {};
  const char* label = slot == 0   ? texts::kAttack
                      : slot == 4 ? texts::kMagicDefence
                                  : texts::kDefence;
  // The wording carries the sign and the number is always positive: 12 to 9 reads as a fall of 3.
  if (after > before) return battle::Format(texts::kRose, label, after - before);
  return battle::Format(texts::kFell, label, before - after);
}

EquipmentChange ChangeEquipment(game::PartyRoster& party, const data::DatabaseTables& tables,
                                const data::SystemText& texts, int member, int slot, int item) {
  EquipmentChange change;
  if (member < 0 || member >= party.partySize || member >= static_cast<int>(data::kHeroCount))
    return change;
  if (slot < 0 || slot >= kEquipmentSlots) return change;
  if (item < 0 || item >= static_cast<int>(data::kItemCount)) return change;
  int16_t& count = party.items[static_cast<size_t>(item)];
  if (count <= 0) return change;
  data::Battler& m = party.members[static_cast<size_t>(member)];
  // Equipment is stored by hero number, not by place in the party; the mask keeps the index within
  // 0..7.
  auto& equipment = party.equipment[static_cast<size_t>(m.heroNumber & 7)];

  const int oldItem = equipment[static_cast<size_t>(slot)];
  const int oldAttack = m.attack, oldDefence = m.defence;
  // Taken from the old item's power, not from the stored stat, so for slot 4 the reported change
  // compares the two items.
  const int oldMagicDefence = oldItem >= 0 ? Power(tables, oldItem) : 0;

  // Putting on the item already worn is harmless: a count of 3 goes to 2 and back to 3, and the
  // change line stays empty.
  count = battle::Store16(count - 1);
  equipment[static_cast<size_t>(slot)] = static_cast<int8_t>(item);
  if (oldItem >= 0 && oldItem < static_cast<int>(data::kItemCount)) {
    // No cap here: the replaced item always comes back.
    int16_t& back = party.items[static_cast<size_t>(oldItem)];
    back = battle::Store16(back + 1);
  }

  change.done = true;
  change.oldItem = oldItem;
  change.equippedText = battle::Format(texts::kEquipped, m.name.Str().c_str(),
                                       tables.Item(item).name.Str().c_str(), texts.Get(120).data());
  if (slot == 0) {
    m.attack = battle::Store16(m.strength + Power(tables, item));
    change.before = oldAttack;
    change.after = m.attack;
  } else if (slot <= 3) {
    // Slots 1 to 3 all feed defence, so the sum is made afresh from vitality: 20 with powers 5, 3
    // and 0 gives 28.
    m.defence = battle::Store16(m.vitality + Power(tables, equipment[1]) +
                                Power(tables, equipment[2]) + Power(tables, equipment[3]));
    change.before = oldDefence;
    change.after = m.defence;
  } else {
    m.magicDefence = battle::Store16(Power(tables, item));
    change.before = oldMagicDefence;
    change.after = m.magicDefence;
  }
  change.changeLine = EquipmentChangeLine(slot, change.before, change.after);
  return change;
}

}  // namespace menu
