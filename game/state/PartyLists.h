// The lists the menus, battles and shops show of the party's things: the
// carried items that pass a filter and the magic a member knows, in number
// order, into the one shared list buffer.
#pragma once

#include <array>

#include "game/data/Database.h"
#include "game/state/PartyRoster.h"

namespace game {

// Up to 100 item or magic numbers, with the page the list shows.
struct ListBuffer {
  std::array<int, 100> entries{};
  int count = 0;
  int page = 0;
};

// Item filters: every carried item (the item menu, the sell list), the
// battle's usable items (kinds above 5), or 0..4 for what the member's hero
// may put in that equipment slot.
constexpr int kListAllItems = -1;
constexpr int kListBattleItems = -2;

// Carried items (count above 0) that pass the filter; returns the count.
int ListItems(const PartyRoster& party, const data::DatabaseTables& tables, int filter, int member,
              ListBuffer& out);

// The magic the member knows (0 < learning level <= its level): all of it
// for battles, only the kinds aimed at the party (11 and above) on the field.
int ListMagic(const PartyRoster& party, const data::DatabaseTables& tables, bool fieldOnly,
              int member, ListBuffer& out);

}  // namespace game
