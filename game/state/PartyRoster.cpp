/*
 * Builds the roster of a new game from the project's hero templates and reports who is in a party
 * as a bit mask. BuildParty first sets equipment and magic for each hero, then walks the heroes
 * twice to place their records, and last copies items and gold. Records are indexed by place while
 * equipment and magic are indexed by hero number, so heroNumber and order are the links between
 * the two.
 */
#include "game/state/PartyRoster.h"

namespace game {

// The & 7 keeps every shift between 0 and 7. An order of 2, 0 with partySize 2 gives binary 101,
// or 5.
uint32_t PartyRoster::PartyMask() const {
  uint32_t mask = 0;
  for (int i = 0; i < partySize; ++i) mask |= 1u << (order[i] & 7);
  return mask;
}

namespace {

PartyMember MemberFromHero(const data::HeroRecord& hero, int heroNumber,
                           const data::DatabaseTables& tables,
                           const std::array<int8_t, 5>& equipment) {
  PartyMember m;
  m.level = static_cast<int16_t>(hero.level);
  m.hp = m.maxHp = static_cast<int16_t>(hero.hp);
  m.mp = m.maxMp = static_cast<int16_t>(hero.mp);
  m.vitality = static_cast<int16_t>(hero.vitality);
  m.strength = static_cast<int16_t>(hero.strength);
  m.intelligence = static_cast<int16_t>(hero.intelligence);
  m.agility = static_cast<int16_t>(hero.agility);
  m.luck = static_cast<int16_t>(hero.luck);
  m.attack = static_cast<int16_t>(hero.attack);
  m.defence = static_cast<int16_t>(hero.defence);
  m.name = data::FixedText<21>();
  m.name.Set(hero.name.View());
  m.magicEffectiveness = hero.magicEffectiveness;
  m.heroNumber = static_cast<int8_t>(heroNumber);
  // The fifth slot's item power is the member's magic defence.
  int other = equipment[4];
  // An empty slot is -1 and fails the lower bound, so magicDefence then stays as the member was
  // initialised.
  if (other >= 0 && other < static_cast<int>(data::kItemCount)) {
    m.magicDefence = tables.Item(other).power;
  }
  return m;
}

}  // namespace

PartyRoster BuildParty(const data::ProjectFile& project, const data::DatabaseTables& tables) {
  PartyRoster roster;
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    const data::HeroRecord& hero = project.heroes[h];
    for (size_t s = 0; s < 5; ++s) {
      uint8_t item = hero.equipment[s];
      // The no-equipment mark and item numbers past the table both become -1, so readers have a
      // single empty value to test.
      roster.equipment[h][s] = (item == data::kNoEquipment || item >= data::kItemCount)
                                   ? int8_t{-1}
                                   : static_cast<int8_t>(item);
    }
    for (size_t m = 0; m < 100; ++m)
      roster.magicLevels[h][m] = static_cast<int8_t>(hero.magicLevels[m]);
  }
  // Party members first, in hero order; the others keep their records behind them.
  int slot = 0;
  // Pass 0 takes the starting party and pass 1 the rest, so each hero fills exactly one slot. With
  // heroes 0 and 3 marked, the slots hold 0, 3, 1, 2, 4 and so on, and partySize ends at 2.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t h = 0; h < data::kHeroCount; ++h) {
      bool inParty = project.heroes[h].inStartingParty != 0;
      if (inParty != (pass == 0)) continue;
      roster.members[slot] =
          MemberFromHero(project.heroes[h], static_cast<int>(h), tables, roster.equipment[h]);
      roster.order[slot] = static_cast<uint8_t>(h);
      ++slot;
      if (pass == 0) ++roster.partySize;
    }
  }
  for (size_t i = 0; i < data::kItemCount; ++i) {
    roster.items[i] = static_cast<int16_t>(project.startingItems[i]);
  }
  roster.gold = static_cast<int32_t>(project.startingGold);
  return roster;
}

}  // namespace game
