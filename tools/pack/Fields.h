// The names the game source gives to the number fields of the records, shared
// by the compiler and the decompiler so both always agree.
#pragma once

#include <cstdint>
#include <vector>

#include "game/data/Battler.h"
#include "game/data/Database.h"
#include "game/data/MagicKinds.h"
#include "game/data/ProjectFile.h"
#include "tools/pack/SourceText.h"

namespace pack {

// Ties the keywords of the game sources to the integer members of the records. Each table entry
// holds a key, a getter, a setter and the range allowed in source text. Reading goes through
// SetField, which searches a table for the statement's keyword, checks the number and stores it.
// Writing walks the same table and calls the getters, so the order of a table is also the order of
// the lines written. The name arrays at the end do the same job for numbers written as words, with
// the array index as the number.
template <class R>
struct IntField {
  // Only the pointer is kept, so the text must live as long as the table; string literals do.
  const char* key;
  // Widening to int64_t lets signed and unsigned 32-bit members share one getter type without
  // loss.
  int64_t (*get)(const R&);
  // Casts down to the member's type without a check, so the value must already be within lo..hi.
  void (*set)(R&, int64_t);
  int64_t lo;
  int64_t hi;
};

// Typed as int64_t so that the unsigned limit stays positive; in 32 signed bits UINT32_MAX would
// become -1.
constexpr int64_t kS16Lo = -32768, kS16Hi = 32767;
constexpr int64_t kS32Lo = INT32_MIN, kS32Hi = INT32_MAX;
constexpr int64_t kU32Hi = UINT32_MAX;

// Sets the record's field that the statement's keyword names, read in its
// range; false when the keyword names none of the fields.
template <class R>
bool SetField(Args& a, const std::vector<IntField<R>>& fields, R& record) {
  // The first match wins, so a key repeated within one table would never reach its second entry.
  for (const auto& f : fields) {
    if (a.Keyword() != f.key) continue;
    // The number is read only after a match, so after a false return the caller can still parse
    // the same statement in another way. The key also serves as the description handed to Int.
    f.set(record, a.Int(f.lo, f.hi, f.key));
    return true;
  }
  return false;
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of IntField.
// The range given must fit the member's type, because the setter's cast would cut off larger
// values.
#define KV_FIELD(R, key, member, lo, hi)                                               \
  IntField<R> {                                                                        \
    key, [](const R& r) -> int64_t { return r.member; },                               \
        [](R& r, int64_t v) { r.member = static_cast<decltype(r.member)>(v); }, lo, hi \
  }

inline const std::vector<IntField<data::HeroRecord>>& HeroFields() {
  using R = data::HeroRecord;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<IntField<R>> f = {
      KV_FIELD(R, "graphic", graphic, 0, kU32Hi),
      KV_FIELD(R, "in-party", inStartingParty, 0, kU32Hi),
      KV_FIELD(R, "level", level, kS32Lo, kS32Hi),
      KV_FIELD(R, "hp", hp, kS32Lo, kS32Hi),
      KV_FIELD(R, "mp", mp, kS32Lo, kS32Hi),
      KV_FIELD(R, "vitality", vitality, kS32Lo, kS32Hi),
      KV_FIELD(R, "strength", strength, kS32Lo, kS32Hi),
      KV_FIELD(R, "intelligence", intelligence, kS32Lo, kS32Hi),
      KV_FIELD(R, "agility", agility, kS32Lo, kS32Hi),
      KV_FIELD(R, "luck", luck, kS32Lo, kS32Hi),
      KV_FIELD(R, "attack", attack, kS32Lo, kS32Hi),
      KV_FIELD(R, "defence", defence, kS32Lo, kS32Hi),
  };
  return f;
}

inline const std::vector<IntField<data::Battler>>& BattlerFields() {
  using R = data::Battler;
  static const std::vector<IntField<R>> f = {
      KV_FIELD(R, "level", level, kS16Lo, kS16Hi),
      KV_FIELD(R, "hp", hp, kS16Lo, kS16Hi),
      KV_FIELD(R, "magic-defence", magicDefence, kS16Lo, kS16Hi),
      KV_FIELD(R, "max-hp", maxHp, kS16Lo, kS16Hi),
      KV_FIELD(R, "unused-08", unused08, kS16Lo, kS16Hi),
      KV_FIELD(R, "mp", mp, kS16Lo, kS16Hi),
      KV_FIELD(R, "max-mp", maxMp, kS16Lo, kS16Hi),
      KV_FIELD(R, "vitality", vitality, kS16Lo, kS16Hi),
      KV_FIELD(R, "strength", strength, kS16Lo, kS16Hi),
      KV_FIELD(R, "agility", agility, kS16Lo, kS16Hi),
      KV_FIELD(R, "intelligence", intelligence, kS16Lo, kS16Hi),
      KV_FIELD(R, "luck", luck, kS16Lo, kS16Hi),
      KV_FIELD(R, "defence", defence, kS16Lo, kS16Hi),
      KV_FIELD(R, "attack", attack, kS16Lo, kS16Hi),
      KV_FIELD(R, "sleep-counter", sleepCounter, kS16Lo, kS16Hi),
      KV_FIELD(R, "experience", experience, kS32Lo, kS32Hi),
      KV_FIELD(R, "gold", gold, kS32Lo, kS32Hi),
      KV_FIELD(R, "status", status, 0, 0xFFFF),
      KV_FIELD(R, "unused-2a", unused2A, kS16Lo, kS16Hi),
      KV_FIELD(R, "hero-number", heroNumber, -128, 127),
      KV_FIELD(R, "unused-b0", unusedB0, kS32Lo, kS32Hi),
      KV_FIELD(R, "unused-b4", unusedB4, kS32Lo, kS32Hi),
  };
  return f;
}

inline const std::vector<IntField<data::ItemRecord>>& ItemFields() {
  using R = data::ItemRecord;
  static const std::vector<IntField<R>> f = {
      KV_FIELD(R, "price", price, kS16Lo, kS16Hi),
      KV_FIELD(R, "power", power, kS16Lo, kS16Hi),
  };
  return f;
}

inline const std::vector<IntField<data::MagicRecord>>& MagicFields() {
  using R = data::MagicRecord;
  static const std::vector<IntField<R>> f = {
      KV_FIELD(R, "animation", animation, kS16Lo, kS16Hi),
      KV_FIELD(R, "mp", mpCost, kS16Lo, kS16Hi),
      KV_FIELD(R, "power", power, kS16Lo, kS16Hi),
  };
  return f;
}

#undef KV_FIELD

// Names of the system music slots, the map kinds, the item and magic kinds.
inline const char* const kMusicSlotNames[12] = {"walk",   "wagon",   "sled",     "boat",
                                                "ship",   "balloon", "airship",  "encounter",
                                                "battle", "victory", "level-up", "inn"};
inline const char* const kGrowthNames[5] = {"strength", "vitality", "intelligence", "agility",
                                            "luck"};
inline const char* const kEquipmentSlotNames[5] = {"weapon", "armour", "shield", "helmet", "other"};
// The first five names match kEquipmentSlotNames index for index, and 13 to 17 follow the order of
// kGrowthNames: 13 is raise-strength, 17 is raise-luck.
inline const char* const kItemKindNames[18] = {
    "weapon",        "armour",         "shield",         "helmet",
    "other",         "valuable",       "restore-hp",     "restore-mp",
    "cure-poison",   "cure-status",    "revive",         "raise-max-hp",
    "raise-max-mp",  "raise-strength", "raise-vitality", "raise-intelligence",
    "raise-agility", "raise-luck"};
// A bare pointer carries no length, so the user must bound the index.
inline const char* const* const kMagicKindNames = data::kMagicKindNames.data();

}  // namespace pack
