/*
 * Builds item and magic lists by scanning the numbers upward, so entries come out ascending. Both
 * functions clear the caller's buffer first, so an earlier list and its page are lost on each
 * call.
 */
#include "game/state/PartyLists.h"

namespace game {

int ListItems(const PartyRoster& party, const data::DatabaseTables& tables, int filter, int member,
              ListBuffer& out) {
  out = ListBuffer{};
  // Without a valid member hero is -1, and the equipment filters then take nothing; the other two
  // filters ignore it.
  const int hero = member >= 0 && member < static_cast<int>(data::kHeroCount)
                       ? party.members[static_cast<size_t>(member)].heroNumber & 7
                       : -1;
  for (int n = 0; n < static_cast<int>(data::kItemCount); ++n) {
    if (party.items[static_cast<size_t>(n)] <= 0) continue;
    const data::ItemRecord& item = tables.Item(n);
    bool take = false;
    if (filter == kListAllItems) {
      take = true;
    } else if (filter == kListBattleItems) {
      take = item.kind > data::kItemValuable;
    } else if (filter >= 0 && filter <= 4) {
      // Each hero has one bit: an equipMask of 5 admits heroes 0 and 2.
      take =
          item.kind == filter && hero >= 0 && ((static_cast<uint16_t>(item.equipMask) >> hero) & 1);
    }
    if (take) out.entries[static_cast<size_t>(out.count++)] = n;
  }
  return out.count;
}

int ListMagic(const PartyRoster& party, const data::DatabaseTables& tables, bool fieldOnly,
              int member, ListBuffer& out) {
  out = ListBuffer{};
  if (member < 0 || member >= static_cast<int>(data::kHeroCount)) return 0;
  const PartyMember& m = party.members[static_cast<size_t>(member)];
  const auto& levels = party.magicLevels[static_cast<size_t>(m.heroNumber & 7)];
  for (int n = 0; n < static_cast<int>(data::kMagicCount); ++n) {
    const int learnt = levels[static_cast<size_t>(n)];
    // A level 4 member does not list magic learnt at 5; 0 or less means never learnt.
    if (learnt <= 0 || learnt > m.level) continue;
    if (fieldOnly && tables.Magic(n).Rule().field == data::FieldUse::BattleOnly) continue;
    out.entries[static_cast<size_t>(out.count++)] = n;
  }
  return out.count;
}

}  // namespace game
