// The party menu's choices that do not need a window: which entries are
// greyed, how a chosen item or magic goes on, who uses a field item, and
// how many towns the town list has.
#pragma once

#include <cstdint>
#include <string>

#include "game/data/Database.h"
#include "game/state/GameState.h"
#include "game/ui/TownList.h"

namespace menu {

// Rows of the main menu.
constexpr int kMenuItems = 0;
constexpr int kMenuMagic = 1;
constexpr int kMenuEquipment = 2;
constexpr int kMenuStatus = 3;
constexpr int kMenuOrder = 4;
constexpr int kMenuSystem = 5;

// What the greying of the main menu and the system list looks at.
struct MenuConditions {
  int partySize = 0;
  bool leaderBetweenTiles = false;
  bool eventRunning = false;
  bool playerRouteRunning = false;
  bool scriptWaitsToResume = false;
  bool saveAllowed = false;
};

// Bit r set: row r is greyed.
uint32_t MainMenuDisabledMask(const MenuConditions& c);
uint32_t SystemListDisabledMask(const MenuConditions& c);

// How an item chosen in the item menu goes on.
enum class ItemRoute {
  BattleOnly,  // refused with a popup
  AtOnce,      // used without asking for a target
  Towns,       // the town list names the target
  Targets,     // the target list names the member
};

struct ItemPlan {
  ItemRoute route = ItemRoute::AtOnce;
  int target = -1;        // for AtOnce
  bool mpColumn = false;  // for Targets: the list shows MP instead of HP
};

ItemPlan PlanItemUse(const data::DatabaseTables& tables, int item);

enum class MagicRoute { AtOnce, Towns, Targets };
MagicRoute PlanMagic(const data::MagicKindRule& rule);

// The member who uses an item on the field: the first in the party who is
// alive and not paralysed, member 0 when there is none.
int FirstAbleMember(const game::PartyRoster& party);

// Leading positive entries of the town list.
using ui::TownCount;

// A member who cannot cast on the field: a battle member who is down or
// whose status keeps it from acting.
bool MemberGreyedForMagic(const game::PartyRoster& party, int member);

}  // namespace menu
