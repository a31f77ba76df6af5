// The item and magic branches of the party menu: the item list, the magic
// member and magic lists, the target list and the town list, and using or
// casting what was chosen.
#include <algorithm>

#include "game/battle/Actions.h"
#include "game/battle/Format.h"
#include "game/menu/PartyMenu.h"

namespace menu {

namespace {

constexpr int kTargetListX = 180;
constexpr int kTargetListWidth = 240;
// Where the target list stands after a keyboard choice.
constexpr int kTargetListDefaultY = 130;

}  // namespace

// With nothing to list, the main menu is left active under the popup. It is deactivated only once
// the item list has been opened.
void PartyMenu::OpenItemList() {
  if (game::ListItems(state_.party, data_.databases, game::kListAllItems, 0, items_) == 0) {
    Popup(kMainMenuSlot, 90);
    return;
  }
  OpenPagedList(kItemListSlot, 120, 80, items_.count);
  Deactivate(kMainMenuSlot);
}

void PartyMenu::ItemChosen(int index) {
  if (index < 0 || index >= items_.count) return;
  chosenItem_ = items_.entries[static_cast<size_t>(index)];
  // Set before the target or town list opens, because TargetChosen, TownChosen and Cancel read it
  // to tell an item from a magic.
  targetForMagic_ = false;
  const ItemPlan plan = PlanItemUse(data_.databases, chosenItem_);
  switch (plan.route) {
    case ItemRoute::BattleOnly:
      Popup(kItemListSlot, 93);
      break;
    case ItemRoute::AtOnce:
      // The plan's target is -1 for item kinds below kItemRestoreHp and 0 for an item whose magic
      // needs no choice.
      UseChosenItem(plan.target);
      break;
    case ItemRoute::Towns:
      OpenTownList(kItemListSlot);
      break;
    case ItemRoute::Targets:
      OpenTargetList(kItemListSlot, plan.mpColumn);
      break;
  }
}

void PartyMenu::MagicMemberChosen(int member) {
  if (member < 0 || member >= state_.party.partySize) return;
  if (MemberGreyedForMagic(state_.party, member)) return;
  // Must be set before the list opens: PaintPage greys the magic rows by this member's MP.
  acting_ = member;
  if (game::ListMagic(state_.party, data_.databases, true, member, magic_) == 0) {
    Popup(kMemberListSlot, 95);
    return;
  }
  OpenPagedList(kMagicListSlot, 140, 80, magic_.count);
  Deactivate(kMemberListSlot);
}

void PartyMenu::MagicChosen(int index) {
  if (index < 0 || index >= magic_.count) return;
  const int m = magic_.entries[static_cast<size_t>(index)];
  const data::MagicRecord& magic = data_.databases.Magic(m);
  // The mask keeps the index between 0 and 7. Greyed rows can still report a choice, so the MP
  // test is made again here.
  if (magic.GreyedFor(state_.party.members[static_cast<size_t>(acting_ & 7)].mp)) return;
  chosenMagic_ = m;
  targetForMagic_ = true;
  switch (PlanMagic(magic.Rule())) {
    case MagicRoute::AtOnce:
      CastChosenMagic(0);
      break;
    case MagicRoute::Towns:
      OpenTownList(kMagicListSlot);
      break;
    case MagicRoute::Targets:
      OpenTargetList(kMagicListSlot, magic.Rule().mpColumn);
      break;
  }
}

void PartyMenu::OpenTargetList(int callingSlot, bool mpColumn) {
  const game::PartyRoster& party = state_.party;
  // An empty party still gets a list of one blank row, since the loops below also stop at
  // partySize.
  const int rows = std::clamp(party.partySize, 1, static_cast<int>(data::kHeroCount));
  std::string text;
  for (int i = 0; i < party.partySize && i < rows; ++i) {
    if (i > 0) text += '\n';
    text += party.members[static_cast<size_t>(i)].name.Str();
  }
  // A mouse choice puts the list where the pointer is.
  const int y = lastMouseY_ >= 0 ? std::max(0, lastMouseY_ - 10) : kTargetListDefaultY;
  toolkit_.OpenListWindow(kTargetListX, y, kTargetListWidth, rows, text, 0, ui::kWrapLeft,
                          kTargetListSlot, 0);
  if (ui::ToolkitWindow* w = Window(kTargetListSlot)) {
    for (int i = 0; i < party.partySize && i < rows; ++i) {
      const data::Battler& m = party.members[static_cast<size_t>(i)];
      // The names take fields 1 to rows, then come four fields for each member. With three rows,
      // member 1 has fields 8 to 11, as 3 + 4 * 1 + 1 is 8.
      const int base = rows + 4 * i + 1;
      w->SetFieldText(base, mpColumn ? "MP" : "HP");
      w->SetFieldText(base + 1, battle::Format("%d", mpColumn ? m.mp : m.hp));
      w->SetFieldText(base + 2, "/");
      w->SetFieldText(base + 3, battle::Format("%d", mpColumn ? m.maxMp : m.maxHp));
    }
  }
  Deactivate(callingSlot);
}

void PartyMenu::TargetChosen(int row) {
  if (row < 0 || row >= state_.party.partySize) return;
  if (targetForMagic_) {
    CastChosenMagic(row);
  } else {
    UseChosenItem(row);
  }
}

void PartyMenu::OpenTownList(int callingSlot) {
  towns_.Open(toolkit_, state_.places, data_.project, data_.texts, Riding(), callingSlot);
}

void PartyMenu::TownChosen(int index) {
  const int town = towns_.Town(index);
  // A negative answer means no town stands in that row, and the list stays open.
  if (town < 0) return;
  if (targetForMagic_) {
    CastChosenMagic(town);
  } else {
    UseChosenItem(town);
  }
}

void PartyMenu::UseChosenItem(int target) {
  if (chosenItem_ < 0) return;
  // Whether the item asks for a target or not, the first member able to
  // act uses it.
  const int user = FirstAbleMember(state_.party);
  // The windows go before the item acts, but menuRequest stays set until CloseMenu below. The menu
  // passes itself in the context, so the action reaches the game through its ActionStage and
  // BattleMessages overrides.
  CloseMenuWindows();
  battle::ActionContext ctx{state_, data_, *this, *this, nullptr};
  battle::UseItem(ctx, chosenItem_, user, target);
  chosenItem_ = -1;
  CloseMenu();
}

void PartyMenu::CastChosenMagic(int target) {
  if (chosenMagic_ < 0) return;
  battle::ActionContext ctx{state_, data_, *this, *this, nullptr};
  // The caster is the member whose magic list was open, not the first able one as with items.
  // chosenMagic_ is cleared only after the call has used it.
  battle::CastMagic(ctx, chosenMagic_, acting_, target, false);
  chosenMagic_ = -1;
  CloseMenu();
}

}  // namespace menu
