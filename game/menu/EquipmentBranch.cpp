// The equipment branch of the party menu: member, slot, and one of the items
// the member may put there.
#include "game/menu/Equipment.h"
#include "game/menu/PartyMenu.h"

namespace menu {

void PartyMenu::EquipMemberChosen(int member) {
  if (member < 0 || member >= state_.party.partySize) return;
  // SlotChosen and EquipItemChosen both work on this member, so it must be set before the slot
  // list opens.
  chosenMember_ = member;
  std::string text;
  for (size_t s = 0; s < kEquipmentSlots; ++s) {
    if (s > 0) text += '\n';
    // Texts 10 to 14 name the five slots, in slot order, so the chosen row is the slot number.
    text += data_.texts.Get(10 + s);
  }
  toolkit_.OpenListWindow(110, 115, 160, kEquipmentSlots, text, 0, ui::kWrapLeft, kTargetListSlot,
                          0);
  Deactivate(kMemberListSlot);
}

void PartyMenu::SlotChosen(int slot) {
  if (slot < 0 || slot >= kEquipmentSlots) return;
  chosenSlot_ = slot;
  // Fills items_ as well as returning the count. With nothing to put on, the return below comes
  // before Deactivate, so the slot list is not switched off.
  if (game::ListItems(state_.party, data_.databases, slot, chosenMember_, items_) == 0) {
    Popup(kTargetListSlot, 91);
    return;
  }
  OpenPagedList(kItemListSlot, 180, 130, items_.count);
  Deactivate(kTargetListSlot);
}

void PartyMenu::EquipItemChosen(int index) {
  if (index < 0 || index >= items_.count) return;
  // The row only means something through items_, which SlotChosen filled for this member and slot.
  const int item = items_.entries[static_cast<size_t>(index)];
  toolkit_.CloseWindowSlot(kItemListSlot, true);
  const EquipmentChange change =
      ChangeEquipment(state_.party, data_.databases, data_.texts, chosenMember_, chosenSlot_, item);
  if (change.done) {
    state_.pagesDirty = true;
    services_.ShowMessage(change.equippedText, 0.5, true);
    if (!change.changeLine.empty()) services_.ShowMessage(change.changeLine, 1, true);
    services_.CloseMessageWindow();
  }
  // Runs after a refused change too, so the player is back at the slot list either way.
  Activate(kTargetListSlot);
}

}  // namespace menu
