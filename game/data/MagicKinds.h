// What each of the 22 magic kinds is, in one table: whom it aims at and
// whether at one or a whole side, whether a fallen target is replaced when
// the spell comes to be cast, which run of animations it draws from, how it
// is used on the field, and the name the game sources give it. Command input,
// rounds, the animation tables, items, the party menu and the game compiler
// all read it; adding a kind is one row here and its effect in the casting.
// (The magic lists grey a magic by its cost, the same for every kind:
// MagicRecord::GreyedFor.)
#pragma once

#include <array>
#include <cstddef>

namespace data {

// Whom a magic is cast at, and so what the command input asks next.
enum class MagicTarget {
  OneEnemy,    // the enemy list
  AllEnemies,  // every standing enemy; nothing is asked
  OneMember,   // the member list
  AllMembers,  // every living member; nothing is asked
  Town,        // the town list names a town map
  ReturnTown,  // the return town; nothing is asked
};

// How the party menu treats the kind on the field.
enum class FieldUse {
  BattleOnly,  // not in the field's magic list; an item of it is refused
  NoEffect,    // in the list, but an item of it used on the field is spent for nothing
  Field,       // works on the field as in battle
};

struct MagicKindRule {
  const char* name;  // in the game sources
  MagicTarget target;
  // A target that fell before the spell is cast is replaced by the most hurt
  // living battler of its side.
  bool retarget;
  // Animations: a run from first to last handed out in turn over the magic
  // table, or the one number first when first == last.
  int firstAnimation;
  int lastAnimation;
  // Cast on the party side, the animation's first effect sounds before the
  // flash.
  bool soundOnParty;
  FieldUse field;
  // The target list shows MP instead of HP.
  bool mpColumn;

  // Aimed at the caster's own side (the party, for a member).
  constexpr bool AimedAtOwnSide() const {
    return target == MagicTarget::OneMember || target == MagicTarget::AllMembers ||
           target == MagicTarget::Town || target == MagicTarget::ReturnTown;
  }
  constexpr bool Group() const {
    return target == MagicTarget::AllEnemies || target == MagicTarget::AllMembers;
  }
  // Whether the effectiveness of the target is looked at (the kinds over a
  // whole side use each battler's own, teleports none).
  constexpr bool SingleTarget() const {
    return target == MagicTarget::OneEnemy || target == MagicTarget::OneMember;
  }
};

constexpr size_t kMagicKindCount = 22;

// Rows in kind order (the numbers stored in MAGIC.DAT).
inline constexpr std::array<MagicKindRule, kMagicKindCount> kMagicKinds = {{
    // name, target, retarget, first and last animation, sound, field use, MP column
    {"damage", MagicTarget::OneEnemy, true, 0, 19, true, FieldUse::BattleOnly, false},
    {"damage-all", MagicTarget::AllEnemies, false, 24, 47, true, FieldUse::BattleOnly, false},
    {"poison", MagicTarget::OneEnemy, true, 48, 48, true, FieldUse::BattleOnly, false},
    {"paralysis", MagicTarget::OneEnemy, true, 49, 49, true, FieldUse::BattleOnly, false},
    {"silence", MagicTarget::OneEnemy, true, 50, 50, true, FieldUse::BattleOnly, false},
    {"confusion", MagicTarget::OneEnemy, true, 51, 51, true, FieldUse::BattleOnly, false},
    {"sleep", MagicTarget::OneEnemy, true, 52, 52, true, FieldUse::BattleOnly, false},
    {"instant-down", MagicTarget::OneEnemy, true, 53, 53, true, FieldUse::BattleOnly, false},
    {"lower-attack", MagicTarget::OneEnemy, true, 54, 54, true, FieldUse::BattleOnly, false},
    {"lower-defence", MagicTarget::OneEnemy, true, 55, 55, true, FieldUse::BattleOnly, false},
    {"lower-agility", MagicTarget::OneEnemy, true, 56, 56, true, FieldUse::BattleOnly, false},
    {"restore-hp", MagicTarget::OneMember, true, 20, 23, true, FieldUse::Field, false},
    {"restore-hp-all", MagicTarget::AllMembers, false, 44, 48, true, FieldUse::Field, false},
    {"restore-mp", MagicTarget::OneMember, true, 57, 57, true, FieldUse::Field, true},
    {"cure-poison", MagicTarget::OneMember, true, 58, 58, true, FieldUse::Field, false},
    {"cure-status", MagicTarget::OneMember, true, 59, 59, true, FieldUse::Field, false},
    {"revive", MagicTarget::OneMember, false, 60, 60, true, FieldUse::Field, false},
    {"raise-attack", MagicTarget::OneMember, true, 61, 61, true, FieldUse::NoEffect, false},
    {"raise-defence", MagicTarget::OneMember, true, 62, 62, true, FieldUse::NoEffect, false},
    {"raise-agility", MagicTarget::OneMember, true, 63, 63, true, FieldUse::NoEffect, false},
    {"teleport", MagicTarget::Town, false, 64, 64, false, FieldUse::Field, false},
    {"return", MagicTarget::ReturnTown, false, 65, 65, false, FieldUse::Field, false},
}};

// A kind number outside the table (a damaged MAGIC.DAT) has no effect when
// cast; it is asked for and aimed like a single spell on a member.
inline constexpr MagicKindRule kUnknownMagicKind = {"",   MagicTarget::OneMember, true, 0, 0,
                                                    true, FieldUse::Field,        false};

constexpr const MagicKindRule& MagicKindOf(int kind) {
  return kind >= 0 && static_cast<size_t>(kind) < kMagicKindCount
             ? kMagicKinds[static_cast<size_t>(kind)]
             : kUnknownMagicKind;
}

// The names in kind order, for the compiler and the decompiler.
inline constexpr std::array<const char*, kMagicKindCount> kMagicKindNames = [] {
  std::array<const char*, kMagicKindCount> names{};
  for (size_t k = 0; k < kMagicKindCount; ++k) names[k] = kMagicKinds[k].name;
  return names;
}();

}  // namespace data
