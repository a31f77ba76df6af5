// Turn order, who can fight, and the escape chance.
#include "game/battle/Turns.h"

#include <gtest/gtest.h>

#include "tests/battle/BattleWorld.h"

namespace battle {
namespace {

using testing::BattleWorld;

// InsertTurn places a new entry ahead of those with an equal key. The keys of 15 arrive as 0, 1,
// 10, 11 and so end up as 11, 10, 1, 0, behind key 20 and before key 5.
TEST(TurnOrder, TiesPutLaterEntriesFirst) {
  std::vector<TurnEntry> order;
  // Insertion order as a round builds it: members, then enemies.
  for (TurnEntry e : {TurnEntry{0, 15}, TurnEntry{1, 15}, TurnEntry{2, 20}, TurnEntry{10, 15},
                      TurnEntry{11, 15}, TurnEntry{12, 5}}) {
    InsertTurn(order, e);
  }
  std::vector<int> actors;
  for (const TurnEntry& e : order) actors.push_back(e.actor);
  EXPECT_EQ(actors, (std::vector<int>{2, 11, 10, 1, 0, 12}));
}

// Enemies appear in the order as 10 plus their slot, so enemy 2 is actor 12. Of three members and
// four enemies one each is down, which leaves five entries.
TEST(TurnOrder, OnlyTheLivingWithKeysInRange) {
  BattleWorld w(3, 4);
  w.Member(1).hp = 0;
  w.Enemy(2).hp = 0;
  // Far below the lowest key, so it must be held at -1000 instead of being sorted in as it is.
  w.Enemy(3).agility = -5000;
  // Each of the fifty builds from the same state has to meet the checks, not just the first.
  for (int round = 0; round < 50; ++round) {
    const auto order = BuildTurnOrder(w.battle, w.state.party);
    ASSERT_EQ(order.size(), 5u);
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_NE(order[i].actor, 1);
      EXPECT_NE(order[i].actor, 12);
      if (order[i].actor == 13) {
        EXPECT_EQ(order[i].key, -1000);
      }
      // The order runs from the highest key down, and equal neighbours are allowed.
      if (i > 0) {
        EXPECT_GE(order[i - 1].key, order[i].key);
      }
    }
  }
}

// The rows fit a member-to-enemy agility percentage less 10, plus a tenth of the luck, held
// between 0 and 95. For 10 against 20 with luck 55 that is 50 - 10 + 5 = 45. For 1 against 100 it
// would be -9 and becomes 0. An enemy agility of 0 gives the same 90 as equal agility.
TEST(EscapeChance, Table) {
  struct Case {
    const char* what;
    int memberAgility, enemyAgility, luck, chance;
  } cases[] = {{"members faster", 30, 20, 0, 95},
               {"equal", 20, 20, 0, 90},
               {"half as fast", 10, 20, 0, 40},
               {"luck adds a tenth", 10, 20, 55, 45},
               {"never below zero", 1, 100, 0, 0},
               {"all zero, no division by zero", 0, 0, 0, 90},
               {"negative agility against 0", -5, 0, 0, 90}};
  for (const Case& c : cases) {
    BattleWorld w(2, 2);
    // Both members and both enemies get the same values, so the ratio does not depend on whether
    // agility is summed or averaged.
    for (int i = 0; i < 2; ++i) {
      w.Member(i).agility = static_cast<int16_t>(c.memberAgility);
      w.Member(i).luck = static_cast<int16_t>(c.luck);
      w.Enemy(i).agility = static_cast<int16_t>(c.enemyAgility);
    }
    EXPECT_EQ(EscapeChance(w.battle, w.state.party), c.chance) << c.what;
  }
}

// Only member 1 and enemy 1 count: 20 against 40 is 50 percent, less 10 is 40. With the fallen
// included, 21 against 240 would bring the chance down to 0.
TEST(EscapeChance, MembersDownAndEnemiesGoneDoNotCount) {
  BattleWorld w(2, 2);
  w.Member(0).agility = 1;
  w.Member(0).hp = 0;
  w.Member(1).agility = 20;
  w.Enemy(0).agility = 200;
  w.Enemy(0).hp = 0;
  w.Enemy(1).agility = 40;
  w.Member(4).luck = 100;  // not in the party
  EXPECT_EQ(EscapeChance(w.battle, w.state.party), 40);
}

// The heal is chosen by how close its power is to the missing hit points. With 60 missing, magic
// 11 at 70 is 10 away and magic 10 at 30 is 30 away. With 5 MP only magic 10 can be paid for.
TEST(AutoHeal, ChoiceByHurtMembersAndDeficit) {
  struct Case {
    const char* what;
    int hp0, hp1, hp2;  // of max 100
    int mp;
    int command, magic, target;
  } cases[] = {
      {"nobody hurt", 100, 100, 100, 50, kFight, 0, 105},
      {"one weak: the single heal closest to 60", 40, 100, 100, 50, kMagic, 11, 0},
      {"two weak: the group heal", 40, 45, 100, 50, kMagic, 13, 0},
      {"one critical, two weak: the single heal", 20, 45, 100, 50, kMagic, 11, 0},
      {"too little MP: the cheap one", 40, 100, 100, 5, kMagic, 10, 0},
      {"no MP: the command stays", 40, 100, 100, 0, kFight, 0, 105},
      {"down members do not count", 0, 40, 100, 50, kMagic, 11, 1},
  };
  for (const Case& c : cases) {
    BattleWorld w(3, 1);
    w.Member(0).hp = static_cast<int16_t>(c.hp0);
    w.Member(1).hp = static_cast<int16_t>(c.hp1);
    w.Member(2).hp = static_cast<int16_t>(c.hp2);
    // Member 2 is the one choosing, so its MP decides which heals are possible.
    w.Member(2).mp = static_cast<int16_t>(c.mp);
    w.SetMagic(10, data::kMagicRestoreHp, 30, 5);
    w.SetMagic(11, data::kMagicRestoreHp, 70, 10);
    // The power of 60 matches the deficit exactly and costs just 1, so it would win if damage
    // magic were considered.
    w.SetMagic(12, data::kMagicDamage, 60, 1);
    w.SetMagic(13, data::kMagicRestoreHpAll, 40, 20);
    // Starts as a fight command against target 105, which has to survive when no heal is chosen.
    BattleCommand command{kFight, 105, 0, 0};
    ChooseAutoHeal(w.state.party, w.data.databases, 2, {10, 11, 12, 13}, command);
    EXPECT_EQ(command.command, c.command) << c.what;
    if (c.command == kMagic) {
      EXPECT_EQ(command.magic, c.magic) << c.what;
      EXPECT_EQ(command.target, c.target) << c.what;
    } else {
      EXPECT_EQ(command.target, 105) << c.what;
    }
  }
}

// Five members are in the party but only the first four fight, so the healthy fifth neither adds
// to the count nor gives a command.
TEST(CanFight, ParalysedMembersCountAsUnable) {
  BattleWorld w(5);
  for (int i = 0; i < 4; ++i) w.Member(i).status = data::kStatusParalysis;
  EXPECT_EQ(CanFightCount(w.state.party), 0);  // the fifth does not fight
  // The assignment replaces the paralysis. A sleeping member counts as able to fight again, yet
  // still gives no command.
  w.Member(2).status = data::kStatusSleep;
  EXPECT_EQ(CanFightCount(w.state.party), 1);
  EXPECT_FALSE(GivesCommand(w.state.party, 2));
  // Neither confusion nor silence, even together, takes the command away.
  w.Member(3).status = data::kStatusConfusion | data::kStatusSilence;
  EXPECT_TRUE(GivesCommand(w.state.party, 3));
  EXPECT_FALSE(GivesCommand(w.state.party, 4));
}

}  // namespace
}  // namespace battle
