// The rules of single actions: the damage step every blow goes through, the
// physical attack, the 22 kinds of magic, items, status changes and the
// teleport magic. Battles call them for each turn, the party menu for the
// same effects on the field.
#pragma once

#include "game/battle/ActionContext.h"

namespace battle {

// Blows: 0 or 1 normal, 2 a strong enemy blow (always critical), 3 a blow of
// a double attack.
enum Strength : int { kNormalBlow = 0, kStrongBlow = 2, kDoubleBlow = 3 };

void ApplyDamage(ActionContext& ctx, int target, int amount);
void Attack(ActionContext& ctx, int attacker, int target, int strength);
// target: a member, 100 + an enemy slot, or for kind 20 the town map number.
void CastMagic(ActionContext& ctx, int magic, int caster, int target, bool fromItem);
// target -1 when none was chosen.
void UseItem(ActionContext& ctx, int item, int user, int target);
void CureStatuses(ActionContext& ctx, data::Battler& battler);
// 0 clears every status bit, 1 poison, 2 paralysis, 3 HP becomes 0.
void SetStatus(data::Battler& member, int operation);
// True when the party is (or, in battle, will be) moved to the town.
bool TeleportToTown(ActionContext& ctx, int town);

// The magic kind an item casts (item kind 18 and above), -1 for none.
int ItemMagicKind(const data::DatabaseTables& tables, int item);
int ItemMagic(const data::DatabaseTables& tables, int item);

}  // namespace battle
