// Victory rewards, experience, level-ups and the event's level change.
#include "game/battle/Rewards.h"

#include <gtest/gtest.h>

#include "game/battle/BattleTexts.h"
#include "tests/battle/BattleWorld.h"

namespace battle {
namespace {

using testing::BattleWorld;

// Growth tables where every stat is the level itself, times a factor.
void LinearGrowth(BattleWorld& w, int hero, int factor) {
  // Five stat tables lie end to end, 100 bytes each, with level 1 at offset 0, so level 3 of table
  // 2 is entry 202. Values are capped at 255 to fit a byte; the factors used here, 1 and 2, stay
  // below that.
  for (int t = 0; t < 5; ++t) {
    for (int level = 1; level <= 100; ++level) {
      w.data.project.heroes[hero].growth[static_cast<size_t>(t * 100 + level - 1)] =
          static_cast<uint8_t>(std::min(255, level * factor));
    }
  }
}

TEST(Experience, ThresholdsGiveTheLevel) {
  // The expected levels follow a threshold of 10 * (level - 1)^2. 5 + 40 = 45 passes the 40 of
  // level 3 but not the 90 of level 4, while 9 stays just short of the 10 of level 2. Level 100
  // starts at 98010 and is the ceiling, whatever more is gained.
  struct Case {
    int level, exp, gain, newLevel;
  } cases[] = {{1, 5, 40, 3},      {1, 0, 9, 1},         {1, 0, 10, 2},       {9, 800, 10, 10},
               {1, 0, 98010, 100}, {99, 0, 200000, 100}, {100, 99000, 5, 100}};
  for (const Case& c : cases) {
    BattleWorld w(1);
    w.Member(0).level = static_cast<int16_t>(c.level);
    w.Member(0).experience = c.exp;
    GainExperience(w.ctx, -1, 1, c.gain);
    EXPECT_EQ(w.Member(0).level, c.newLevel) << c.level << " " << c.exp << " + " << c.gain;
    EXPECT_LE(w.Member(0).experience, kMaxExperience);
  }
}

TEST(Experience, ReserveMembersGetHalfAndTheDownNothing) {
  BattleWorld w(6);
  w.Member(2).hp = 0;
  // -1 addresses the whole party. Members from index 4 on are the reserve, and their half of 15 is
  // rounded down to 7.
  GainExperience(w.ctx, -1, 1, 15);
  EXPECT_EQ(w.Member(0).experience, 15);
  EXPECT_EQ(w.Member(2).experience, 0);
  EXPECT_EQ(w.Member(4).experience, 7);
  EXPECT_EQ(w.Member(5).experience, 7);
  EXPECT_EQ(w.Member(6).experience, 0);  // not in the party
  // Mode 0 sets the experience instead.
  GainExperience(w.ctx, 1, 0, 3);
  EXPECT_EQ(w.Member(1).experience, 3);
  EXPECT_EQ(w.Member(0).experience, 15);
}

TEST(Experience, AJumpOfLevelsGivesOneReportAndEveryMagicLearned) {
  BattleWorld w(1);
  LinearGrowth(w, 0, 2);
  // The stats start at the table's value for level 1 (1 * 2), so reaching level 3 must show each
  // one going from 2 to 6.
  w.Member(0).strength = 2;
  w.Member(0).vitality = 2;
  w.Member(0).intelligence = 2;
  w.Member(0).agility = 2;
  w.Member(0).luck = 2;
  w.SetMagic(7, data::kMagicDamage, 10, 1, "Fire");
  w.SetMagic(3, data::kMagicRestoreHp, 10, 1, "Cure");
  w.SetMagic(9, data::kMagicDamage, 10, 1, "Bolt");
  w.state.party.magicLevels[0][7] = 3;
  w.state.party.magicLevels[0][3] = 3;
  w.state.party.magicLevels[0][9] = 5;  // beyond the jump
  w.state.party.equipment[0][0] = 1;
  w.data.databases.items[1].power = 5;
  // 45 experience lies between the thresholds 40 and 90, so the member goes from level 1 straight
  // to 3.
  GainExperience(w.ctx, -1, 1, 45);
  const data::Battler& m = w.Member(0);
  EXPECT_EQ(m.level, 3);
  EXPECT_EQ(m.strength, 6);
  EXPECT_EQ(m.attack, 11);  // strength + the weapon
  EXPECT_EQ(m.defence, 6);
  // The new maximum is only held to a range. It is below the 100 the member started with, so the
  // HP line of the report is a decrease.
  EXPECT_GE(m.maxHp, 60);
  EXPECT_LE(m.maxHp, 64);
  const auto& shown = w.messages.shown;
  // One level-up line, three pages of stat changes and two spells make six. Bolt needs level 5 and
  // adds nothing.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], std::make_pair(Format(texts::kLevelUp, "Aki"), 0.7));
  EXPECT_EQ(shown[1].first, Format(texts::kLevelFromTo, 1, 3) +
                                ChangeLine(texts::kLabelMaxHp, 100, m.maxHp) +
                                ChangeLine(texts::kLabelMaxMp, 50, m.maxMp) +
                                ChangeLine(texts::kLabelStrength, 2, 6));
  EXPECT_EQ(shown[2].first,
            ChangeLine(texts::kLabelVitality, 2, 6) + ChangeLine(texts::kLabelIntelligence, 2, 6) +
                ChangeLine(texts::kLabelAgility, 2, 6) + ChangeLine(texts::kLabelLuck, 2, 6));
  EXPECT_EQ(shown[3].first,
            ChangeLine(texts::kLabelAttack, 10, 11) + ChangeLine(texts::kLabelDefence, 0, 6));
  // Cure comes before Fire because spells are reported by ascending number, 3 before 7, not in the
  // order they were set up above.
  EXPECT_EQ(shown[4], std::make_pair(Format(texts::kMagicLearned, "Aki", "Cure"), 2.0));
  EXPECT_EQ(shown[5], std::make_pair(Format(texts::kMagicLearned, "Aki", "Fire"), 2.0));
  EXPECT_TRUE(w.stage.Has(Format("music %d", data::kMusicLevelUp)));
}

// The line carries the size of the change without a sign, as the wording tells the direction. An
// equal value gives an empty string, so an unchanged stat leaves no line in a report.
TEST(ChangeLine, UpDownAndEqual) {
  EXPECT_EQ(ChangeLine("X", 3, 8), Format(texts::kChangeUp, "X", 5));
  EXPECT_EQ(ChangeLine("X", 8, 3), Format(texts::kChangeDown, "X", 5));
  EXPECT_EQ(ChangeLine("X", 4, 4), "");
}

TEST(ChangeLevel, BoundsAndExperience) {
  // Code 0 sets the level and code 1 adds to it, both held within 1 to 100. With low above high,
  // as in 7 and 3, low is used. A raise lifts experience to the new level's threshold (level 25:
  // 24 * 24 * 10 = 5760); a drop leaves it alone, so 20 to 10 keeps 3610.
  struct Case {
    int from, low, high, code, to;
    int32_t exp;
  } cases[] = {{1, 5, 5, 0, 5, 160},      {1, 7, 3, 0, 7, 360},      {10, 200, 200, 0, 100, 98010},
               {10, -50, -50, 1, 1, 810}, {20, 10, 10, 0, 10, 3610}, {20, 5, 5, 1, 25, 5760}};
  for (const Case& c : cases) {
    BattleWorld w(2);
    LinearGrowth(w, 0, 1);
    LinearGrowth(w, 1, 1);
    for (int i = 0; i < 2; ++i) {
      w.Member(i).level = static_cast<int16_t>(c.from);
      w.Member(i).experience = (c.from - 1) * (c.from - 1) * 10;
    }
    ChangeLevel(w.state, w.data, c.low, c.high, c.code);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(w.Member(i).level, c.to) << c.from << " " << c.low << " " << c.code;
      EXPECT_EQ(w.Member(i).experience, c.exp) << c.from << " " << c.low << " " << c.code;
      EXPECT_EQ(w.Member(i).strength, c.to);
    }
    // Unlike GainExperience, this level change reports nothing to the player.
    EXPECT_TRUE(w.messages.shown.empty());
  }
}

TEST(ChangeLevel, OneHeroWhereverItStands) {
  BattleWorld w(2);
  std::swap(w.Member(0), w.Member(5));               // hero 5 now first
  // The code's low bit chooses set or add, and the bits above it hold the hero number plus one,
  // with 0 there meaning everyone. The hero is found by number, not by position, even outside the
  // party of two.
  ChangeLevel(w.state, w.data, 9, 9, (0 + 1) << 1);  // hero 0, now a reserve
  EXPECT_EQ(w.Member(5).level, 9);
  EXPECT_EQ(w.Member(0).level, 1);
  EXPECT_EQ(w.Member(1).level, 1);
}

TEST(ChangeLevel, LoweredMemberCatchesUpWithFullReport) {
  BattleWorld w(1);
  LinearGrowth(w, 0, 1);
  w.Member(0).level = 20;
  w.Member(0).experience = 3610;
  ChangeLevel(w.state, w.data, 10, 10, 0);
  EXPECT_EQ(w.Member(0).experience, 3610);
  // The kept 3610 is already the threshold of level 20, so a single point more brings back all ten
  // levels at once.
  GainExperience(w.ctx, -1, 1, 1);
  EXPECT_EQ(w.Member(0).level, 20);
  // A reverse search limited to position 0 is a prefix test: the page must begin with the level
  // line, whatever stat changes follow.
  EXPECT_EQ(w.messages.shown.at(1).first.rfind(Format(texts::kLevelFromTo, 10, 20), 0), 0u);
}

TEST(CollectVictory, TextsByLivingMembers) {
  // The wording depends on who still stands: all four, several survivors, or one, who is then
  // named.
  struct Case {
    int down;  // members 0..down-1 are down
    std::string text;
  } cases[] = {{0, Format(texts::kGoldGained, 30, "G") + Format(texts::kEachGainsExp, 12)},
               {1, Format(texts::kGoldGained, 30, "G") + Format(texts::kSurvivorsGainExp, 12)},
               {3, Format(texts::kGoldGained, 30, "G") + Format(texts::kOneGainsExp, "Dan", 12)}};
  for (const Case& c : cases) {
    BattleWorld w(4);
    for (int i = 0; i < c.down; ++i) w.Member(i).hp = 0;
    w.battle.goldSum = 30;
    w.battle.experienceSum = 12;
    // Victory writes the saved stats back, so they are filled for all eight slots beforehand.
    for (int i = 0; i < 8; ++i) w.battle.saved[i] = {10, 0, 10};
    w.state.party.gold = 5;
    CollectVictory(w.ctx);
    // Only the first message is compared, since 12 experience passes the 10 needed for level 2 and
    // level-up messages can follow.
    EXPECT_EQ(w.messages.shown.at(0), std::make_pair(c.text, 1.0));
    EXPECT_EQ(w.state.party.gold, 35);
    EXPECT_EQ(w.Member(3).experience, 12);
    EXPECT_EQ(w.Member(0).experience, c.down > 0 ? 0 : 12);
    EXPECT_EQ(w.stage.calls.at(0), Format("music %d", data::kMusicVictory));
  }
}

TEST(CollectVictory, RestoresStatsAndPaysTheDropWithoutOtherRewards) {
  BattleWorld w(2);
  w.SetItem(6, data::kItemRestoreHp, 10, "Herb", 0);
  w.data.project.itemCap = 20;
  w.battle.droppedItem = 6;
  // The first saved value is attack and the last is agility. Slot 7 is checked below although the
  // party has two members, because the restore covers every slot.
  for (int i = 0; i < 8; ++i) w.battle.saved[i] = {7, 8, 9};
  w.Member(0).attack = 70;
  CollectVictory(w.ctx);
  EXPECT_EQ(w.Member(0).attack, 7);
  EXPECT_EQ(w.Member(7).agility, 9);
  EXPECT_EQ(w.state.party.items[6], 1);
  EXPECT_TRUE(w.stage.Has("pages"));
  // With no gold or experience won, the drop's two messages are the only ones shown.
  EXPECT_EQ(w.messages.Texts(), (std::vector<std::string>{
                                    w.T(129), Format(texts::kNameText, "Herb", w.T(130).c_str())}));
  // At the cap the count stays there.
  w.state.party.items[6] = 20;
  CollectVictory(w.ctx);
  EXPECT_EQ(w.state.party.items[6], 20);
}

}  // namespace
}  // namespace battle
