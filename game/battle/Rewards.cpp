/*
 * Pays out a won battle and carries level changes through to the party's stats. CollectVictory
 * announces the gains, adds the gold, puts the battle-altered stats back and then calls
 * GainExperience, which hands each member who passes a threshold to LevelUp. LevelUp and
 * ChangeLevel both take a snapshot, change the five grown stats and let Derive rebuild what
 * depends on them. Putting the saved stats back has to come before the experience, or it would
 * overwrite what a level-up has just computed. Members are indexed by party slot, but equipment
 * and learned magic by hero number.
 */
#include "game/battle/Rewards.h"

#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/battle/Values.h"
#include "game/common/Random.h"

namespace battle {

namespace {

// Null if the battler has no valid hero number; callers then leave the grown stats alone.
const data::HeroRecord* HeroOf(const game::GameData& data, const data::Battler& m) {
  const int h = m.heroNumber;
  if (h < 0 || h >= static_cast<int>(data::kHeroCount)) return nullptr;
  return &data.project.heroes[static_cast<size_t>(h)];
}

// An empty slot or an item number outside the table counts as 0, so callers can add up slots
// without checking.
int ItemPower(const game::PartyRoster& party, const data::DatabaseTables& tables, int hero,
              int slot) {
  const int item = party.equipment[static_cast<size_t>(hero)][static_cast<size_t>(slot)];
  if (item < 0 || item >= static_cast<int>(data::kItemCount)) return 0;
  return tables.Item(item).power;
}

int HeroIndex(const data::Battler& m) {
  return m.heroNumber >= 0 && m.heroNumber < static_cast<int>(data::kHeroCount) ? m.heroNumber : -1;
}

// Copy of the stats before a change, used to find out what moved and to print the differences.
struct Stats {
  int maxHp, maxMp, strength, vitality, intelligence, agility, luck, attack, defence;
};

Stats Snapshot(const data::Battler& m) {
  return {m.maxHp,   m.maxMp, m.strength, m.vitality, m.intelligence,
          m.agility, m.luck,  m.attack,   m.defence};
}

// After the five grown stats changed: attack, max MP, max HP and defence
// follow them, and HP and MP stay within their maxima.
void Derive(game::PartyRoster& party, const data::DatabaseTables& tables, int index,
            const Stats& before) {
  data::Battler& m = party.members[static_cast<size_t>(index)];
  // Each derived value is redone only if its source changed, so a level without growth in vitality
  // does not roll max HP again.
  if (m.strength != before.strength) RecomputeAttack(party, tables, index);
  if (m.intelligence != before.intelligence) {
    // Intelligence 12 gives 110 to 114. The value is replaced, not added to, so max MP gained in
    // another way is lost once intelligence changes; max HP below follows the same pattern, with
    // vitality 12 giving 120 to 124.
    m.maxMp = Store16(m.intelligence * 10 - 10 + game::Random::UpTo(4));
  }
  if (m.vitality != before.vitality) {
    m.maxHp = Store16(m.vitality * 10 + game::Random::UpTo(4));
    RecomputeDefence(party, tables, index);
  }
  // Has to follow the new maxima. HP and MP are only cut here, never filled up.
  if (m.hp > m.maxHp) m.hp = m.maxHp;
  if (m.mp > m.maxMp) m.mp = m.maxMp;
}

void LevelUp(ActionContext& ctx, int index, int oldLevel, int newLevel) {
  game::PartyRoster& party = ctx.Party();
  data::Battler& m = party.members[static_cast<size_t>(index)];
  const std::string name = Name(m);
  ctx.stage.PlaySystemMusic(data::kMusicLevelUp);
  ctx.Show(Format(texts::kLevelUp, name.c_str()), 0.7);
  // Must be taken before the stats grow, since Derive and the messages compare against it.
  const Stats before = Snapshot(m);
  if (const data::HeroRecord* hero = HeroOf(ctx.data, m)) {
    auto grow = [&](int16_t& stat, int table) {
      // Adds the difference between two table entries instead of taking the new entry, so earlier
      // raises survive: strength 25, with 20 in the table for the old level and 24 for the new,
      // becomes 29.
      stat = Store16(stat + hero->Growth(table, newLevel) - hero->Growth(table, oldLevel));
    };
    grow(m.strength, data::kGrowthStrength);
    grow(m.vitality, data::kGrowthVitality);
    grow(m.intelligence, data::kGrowthIntelligence);
    grow(m.agility, data::kGrowthAgility);
    grow(m.luck, data::kGrowthLuck);
  }
  Derive(party, ctx.data.databases, index, before);
  ctx.Show(Format(texts::kLevelFromTo, oldLevel, newLevel) +
               ChangeLine(texts::kLabelMaxHp, before.maxHp, m.maxHp) +
               ChangeLine(texts::kLabelMaxMp, before.maxMp, m.maxMp) +
               ChangeLine(texts::kLabelStrength, before.strength, m.strength),
           2);
  const std::string stats =
      ChangeLine(texts::kLabelVitality, before.vitality, m.vitality) +
      ChangeLine(texts::kLabelIntelligence, before.intelligence, m.intelligence) +
      ChangeLine(texts::kLabelAgility, before.agility, m.agility) +
      ChangeLine(texts::kLabelLuck, before.luck, m.luck);
  // The first window always has the level line; this one and the next are left out when none of
  // their stats changed.
  if (!stats.empty()) ctx.Show(stats, 2);
  const std::string derived = ChangeLine(texts::kLabelAttack, before.attack, m.attack) +
                              ChangeLine(texts::kLabelDefence, before.defence, m.defence);
  if (!derived.empty()) ctx.Show(derived, 2);
  const int hero = HeroIndex(m);
  if (hero >= 0) {
    // Goes through each level gained, so a jump from 3 to 5 also announces what is learned at 4.
    // The loop only shows messages and stores nothing.
    for (int level = oldLevel + 1; level <= newLevel; ++level) {
      for (size_t magic = 0; magic < data::kMagicCount; ++magic) {
        if (party.magicLevels[static_cast<size_t>(hero)][magic] != level) continue;
        ctx.Show(Format(texts::kMagicLearned, name.c_str(),
                        ctx.data.databases.magic[magic].name.Str().c_str()),
                 2);
      }
    }
  }
  m.level = static_cast<int16_t>(newLevel);
}

}  // namespace

// Returns an empty string for an unchanged value, which lets callers join several lines and test
// the whole for emptiness. The number is the distance without a sign: 30 to 27 prints 3 in the
// falling form.
std::string ChangeLine(std::string_view label, int oldValue, int newValue) {
  const std::string l(label);
  if (newValue > oldValue) return Format(texts::kChangeUp, l.c_str(), newValue - oldValue);
  if (newValue < oldValue) return Format(texts::kChangeDown, l.c_str(), oldValue - newValue);
  return {};
}

// The argument is a party slot, while the weapon in equipment slot 0 is looked up by the member's
// hero number. Without a hero, attack is plain strength.
void RecomputeAttack(game::PartyRoster& party, const data::DatabaseTables& tables, int member) {
  if (member < 0 || member >= static_cast<int>(data::kHeroCount)) return;
  data::Battler& m = party.members[static_cast<size_t>(member)];
  const int hero = HeroIndex(m);
  m.attack = Store16(m.strength + (hero >= 0 ? ItemPower(party, tables, hero, 0) : 0));
}

void RecomputeDefence(game::PartyRoster& party, const data::DatabaseTables& tables, int member) {
  if (member < 0 || member >= static_cast<int>(data::kHeroCount)) return;
  data::Battler& m = party.members[static_cast<size_t>(member)];
  const int hero = HeroIndex(m);
  int defence = m.vitality;
  if (hero >= 0) {
    // Equipment slots 1 to 3 add to defence; slot 0 belongs to attack.
    for (int slot = 1; slot <= 3; ++slot) defence += ItemPower(party, tables, hero, slot);
  }
  m.defence = Store16(defence);
}

// A which of -1 means the whole party, otherwise one slot. Mode 0 sets the experience to sum,
// other modes add it. Fallen members are passed over in both cases.
void GainExperience(ActionContext& ctx, int which, int mode, int32_t sum) {
  game::PartyRoster& party = ctx.Party();
  for (int i = 0; i < party.partySize && i < static_cast<int>(data::kHeroCount); ++i) {
    if (which != -1 && which != i) continue;
    data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp <= 0) continue;
    if (mode == 0) {
      m.experience = sum;
    } else {
      // Members behind the first kBattleMembers slots get half, rounded toward zero: 101 becomes
      // 50. The sum is formed in 64 bits so that it cannot overflow before it is clamped.
      const int64_t gain = i < kBattleMembers ? sum : sum / 2;
      m.experience = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{m.experience} + gain, std::numeric_limits<int32_t>::min(), kMaxExperience));
    }
    // Needed for mode 0, which stores the sum without a clamp.
    if (m.experience > kMaxExperience) m.experience = kMaxExperience;
    if (m.level >= kMaxLevel) continue;
    // A level is left once experience reaches ten times its square. From level 1 with 50
    // experience, 10 and 40 are passed and 90 is not, so the result is level 3. The search starts
    // at the current level and never lowers it.
    int level = std::max<int>(m.level, 0);
    while (level < kMaxLevel && int64_t{level} * level * 10 <= m.experience) ++level;
    if (level == m.level) continue;
    LevelUp(ctx, i, m.level, level);
  }
}

void CollectVictory(ActionContext& ctx) {
  if (ctx.battle == nullptr) return;
  BattleState& b = *ctx.battle;
  game::PartyRoster& party = ctx.Party();
  ctx.stage.PlaySystemMusic(data::kMusicVictory);
  const int members = party.BattleMemberCount();
  int living = 0, lastLiving = -1;
  for (int i = 0; i < members; ++i) {
    // The comma keeps both steps under the condition, so lastLiving is the slot of a standing
    // member.
    if (party.members[static_cast<size_t>(i)].hp > 0) ++living, lastLiving = i;
  }
  std::string text;
  if (b.goldSum > 0)
    text += Format(texts::kGoldGained, b.goldSum, ctx.data.project.currency.Str().c_str());
  if (b.experienceSum > 0) {
    // Also taken by a party of one; lastLiving is valid here because exactly one member was
    // counted.
    if (living == 1) {
      text += Format(texts::kOneGainsExp,
                     Name(party.members[static_cast<size_t>(lastLiving)]).c_str(), b.experienceSum);
    } else if (living < members) {
      text += Format(texts::kSurvivorsGainExp, b.experienceSum);
    } else {
      text += Format(texts::kEachGainsExp, b.experienceSum);
    }
  }
  if (!text.empty()) {
    ctx.Show(text, 1);
    // Added in 64 bits and stopped at the largest 32-bit value instead of wrapping around.
    party.gold = static_cast<int32_t>(
        std::min<int64_t>(int64_t{party.gold} + b.goldSum, std::numeric_limits<int32_t>::max()));
  }
  // Undoes what magic did to these three stats during the battle, for each slot and not just for
  // those who fought.
  for (size_t i = 0; i < data::kHeroCount; ++i) {
    party.members[i].attack = b.saved[i].attack;
    party.members[i].defence = b.saved[i].defence;
    party.members[i].agility = b.saved[i].agility;
  }
  if (b.experienceSum > 0) GainExperience(ctx, -1, 1, b.experienceSum);
  if (b.droppedItem >= 0 && b.droppedItem < static_cast<int>(data::kItemCount)) {
    ctx.Show(ctx.Text(129), 1);
    const data::ItemRecord& item = ctx.data.databases.Item(b.droppedItem);
    ctx.Show(Format(texts::kNameText, item.name.Str().c_str(), ctx.Text(130).data()), 1);
    int16_t& count = party.items[static_cast<size_t>(b.droppedItem)];
    count = Store16(count + 1);
    // A count of 1 means the item is new to the stock, so the pages must be rebuilt, as in UseItem
    // when the last one goes.
    if (count == 1) {
      ctx.state.pagesDirty = true;
      ctx.stage.ReselectPages();
    }
    const int cap = game::ItemCountLimit(ctx.data.project.itemCap);
    // The item is announced even when the stock is full: with a limit of 20, a count of 20 goes to
    // 21 and back to 20.
    if (count >= cap) count = static_cast<int16_t>(cap);
  }
}

void ChangeLevel(game::GameState& state, const game::GameData& data, int low, int high,
                 int targetCode) {
  int v = low;
  // Both ends can come up. If high is not above low, low is used as it is.
  if (high > low) v = low + game::Random::UpTo(high - low);
  // The lowest bit chooses between a relative and an absolute level, the rest is the target: 7
  // means relative with target 3.
  const bool relative = (targetCode & 1) != 0;
  const int target = targetCode >> 1;
  game::PartyRoster& party = state.party;
  game::ForEachTarget(party, target, [&](data::Battler& m) {
    // Recovers the slot from the address, which requires m to be an element of party.members
    // itself and not a copy.
    const int i = static_cast<int>(&m - party.members.data());
    const int level = std::clamp(relative ? m.level + v : v, 1, kMaxLevel);
    // Must run before the level is overwritten. Experience is only moved when the level rises; a
    // lowered level leaves it unchanged.
    if (level > m.level) m.experience = ExperienceForLevel(level);
    m.level = static_cast<int16_t>(level);
    const Stats before = Snapshot(m);
    if (const data::HeroRecord* hero = HeroOf(data, m)) {
      // Takes the table values outright, where LevelUp adds differences, so raises from items are
      // replaced here.
      m.strength = hero->Growth(data::kGrowthStrength, level);
      m.vitality = hero->Growth(data::kGrowthVitality, level);
      m.intelligence = hero->Growth(data::kGrowthIntelligence, level);
      m.agility = hero->Growth(data::kGrowthAgility, level);
      m.luck = hero->Growth(data::kGrowthLuck, level);
    }
    Derive(party, data.databases, i, before);
  });
}

}  // namespace battle
