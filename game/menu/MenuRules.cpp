/*
 * Decides what the party menu greys and how a chosen item or magic goes on, from values passed in
 * and without changing any state. PlanItemUse finds the rule of the magic an item works as and
 * leans on PlanMagic for its target, so both kinds of choice split the same way.
 */
#include "game/menu/MenuRules.h"

#include <algorithm>

#include "game/battle/Actions.h"

namespace menu {

uint32_t MainMenuDisabledMask(const MenuConditions& c) {
  uint32_t mask = 0;
  if (c.partySize < 2 || c.leaderBetweenTiles) mask |= 1u << kMenuOrder;
  if (c.eventRunning || c.playerRouteRunning || c.scriptWaitsToResume) {
    // Sets bits 0, 1, 2 and 4, a mask of 23, so status and system stay open to the player.
    mask |= 1u << kMenuItems | 1u << kMenuMagic | 1u << kMenuEquipment | 1u << kMenuOrder;
  }
  return mask;
}

uint32_t SystemListDisabledMask(const MenuConditions& c) {
  // Bit 0 is the save row, the only one this list ever greys.
  return c.saveAllowed && !c.playerRouteRunning ? 0u : 1u;
}

ItemPlan PlanItemUse(const data::DatabaseTables& tables, int item) {
  const int kind = tables.ItemKindOf(item);
  const data::MagicKindRule& rule = data::MagicKindOf(battle::ItemMagicKind(tables, item));
  ItemPlan plan;
  if (rule.field == data::FieldUse::BattleOnly) {
    plan.route = ItemRoute::BattleOnly;
  } else if (kind < data::kItemRestoreHp) {
    // Tested before the rule's target, so these kinds never open a list, whatever target their
    // magic rule names.
    plan.route = ItemRoute::AtOnce;
    plan.target = -1;
  } else if (PlanMagic(rule) == MagicRoute::AtOnce) {
    plan.route = ItemRoute::AtOnce;
    plan.target = 0;
  } else if (rule.target == data::MagicTarget::Town) {
    plan.route = ItemRoute::Towns;
  } else {
    plan.route = ItemRoute::Targets;
    plan.mpColumn =
        rule.mpColumn || kind == data::kItemRestoreMp || kind == data::kItemRaiseIntelligence;
  }
  return plan;
}

MagicRoute PlanMagic(const data::MagicKindRule& rule) {
  switch (rule.target) {
    case data::MagicTarget::AllMembers:
    case data::MagicTarget::ReturnTown:
      return MagicRoute::AtOnce;
    case data::MagicTarget::Town:
      return MagicRoute::Towns;
    default:
      return MagicRoute::Targets;
  }
}

int FirstAbleMember(const game::PartyRoster& party) {
  const int size = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
  for (int i = 0; i < size; ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp > 0 && !(m.status & data::kStatusParalysis)) return i;
  }
  return 0;
}

bool MemberGreyedForMagic(const game::PartyRoster& party, int member) {
  // An index at or past the battle member count is not greyed, whatever that member's HP or
  // status.
  if (member < 0 || member >= party.BattleMemberCount()) return false;
  const data::Battler& m = party.members[static_cast<size_t>(member)];
  return m.hp <= 0 || (m.status & data::kCannotActMask) != 0;
}

}  // namespace menu
