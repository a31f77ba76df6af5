// The rules of single actions: damage, attacks, magic, items and status.
#include "game/battle/Actions.h"

#include <gtest/gtest.h>

#include "game/battle/BattleTexts.h"
#include "game/battle/Values.h"
#include "tests/battle/BattleWorld.h"

namespace battle {
namespace {

using testing::BattleWorld;

// How often an attack of member 0 on enemy 0 misses by evasion, out of n.
int Evasions(int agilityAbove, int n) {
  // Each trial gets its own world and a seed made from `i`, so the rolls vary between trials but a
  // repeated run gives the same count. A miss may be worded in three ways, hence the three text
  // numbers.
  int misses = 0;
  for (int i = 0; i < n; ++i) {
    BattleWorld w;
    game::Random::Seed(static_cast<uint32_t>(i * 7919 + 3));
    w.Member(0).agility = 20;
    w.Enemy(0).agility = static_cast<int16_t>(20 + agilityAbove);
    // Enough HP that no blow can down the enemy.
    w.Enemy(0).hp = 1000;
    // Battlers share one numbering: party members count from 0, enemy slots from 100, so 100 is
    // enemy 0 and 101 enemy 1.
    Attack(w.ctx, 0, 100, kNormalBlow);
    const std::string first = w.messages.shown.at(0).first;
    for (size_t t : {80, 81, 82}) misses += first == "Slime" + w.T(t) ? 1 : 0;
  }
  return misses;
}

// At exactly ten above there is no miss at all; one more point makes about half the attacks miss.
// For 2000 trials that is 1000 with a standard deviation near 22, so the band of 100 either way is
// wide.
TEST(Attack, EvasionNeedsMoreThanTenAgilityAbove) {
  EXPECT_EQ(Evasions(10, 400), 0);
  const int misses = Evasions(11, 2000);
  EXPECT_GT(misses, 900);
  EXPECT_LT(misses, 1100);
}

// Critical blows of a member with this luck, out of n hits.
int Criticals(int luck, int n) {
  // Both sides keep the default agility of 10, so evasion never removes a hit from the sample.
  int criticals = 0;
  for (int i = 0; i < n; ++i) {
    BattleWorld w;
    game::Random::Seed(static_cast<uint32_t>(i * 104729 + 11));
    w.Member(0).luck = static_cast<int16_t>(luck);
    w.Member(0).attack = 50;
    w.Enemy(0).hp = 1000;
    Attack(w.ctx, 0, 100, kNormalBlow);
    criticals += w.messages.Has(w.T(71)) ? 1 : 0;
  }
  return criticals;
}

TEST(Attack, CriticalChanceFollowsLuck) {
  // The bands are centred on 200 and 600, the expected counts, with room for chance: the standard
  // deviations are about 14 and 23.
  struct Case {
    int luck, low, high;
  } cases[] = {{0, 140, 260}, {100, 520, 680}};  // 5 % and 15 % of 4000
  for (const Case& c : cases) {
    const int n = Criticals(c.luck, 4000);
    EXPECT_GE(n, c.low) << "luck " << c.luck;
    EXPECT_LE(n, c.high) << "luck " << c.luck;
  }
}

TEST(Attack, CriticalDoublesAndIsAnnouncedFirst) {
  BattleWorld w;
  w.Member(0).luck = 10000;  // always critical
  w.Member(0).attack = 20;
  w.Enemy(0).hp = 1000;
  w.Enemy(0).defence = 0;
  Attack(w.ctx, 0, 100, kNormalBlow);
  ASSERT_GE(w.messages.shown.size(), 2u);
  EXPECT_EQ(w.messages.shown[0].first, w.T(71));
  // The base is 20 - 0 = 20 and the spread a fifth of it, 16 to 24. Both ends are doubled, giving
  // 32 to 48. The message must name the doubled amount.
  const int dealt = 1000 - w.Enemy(0).hp;
  EXPECT_GE(dealt, 2 * 16);
  EXPECT_LE(dealt, 2 * 24);
  EXPECT_EQ(w.messages.shown[1].first,
            Format(texts::kDealtDamage, "Slime", dealt, w.T(87).c_str()));
}

TEST(Attack, StrongEnemyBlowIsAlwaysCritical) {
  BattleWorld w;
  w.Enemy(0).attack = 20;
  w.Member(0).hp = w.Member(0).maxHp = 1000;
  // Here the enemy strikes: attacker 100, target member 0. Luck is left alone, as the kind of blow
  // is what makes it critical.
  Attack(w.ctx, 100, 0, kStrongBlow);
  EXPECT_EQ(w.messages.shown.at(0).first, w.T(71));
  EXPECT_TRUE(w.stage.Has("hit 0"));
  // A hit on the party ends with the status window, after the HP has changed; drawn earlier it
  // would show the old value.
  EXPECT_EQ(w.stage.calls.back(), "status");
}

TEST(Attack, SpreadOfZeroGivesMinusOneZeroOrOne) {
  int counts[3] = {0, 0, 0};
  game::Random::Seed(5);
  for (int i = 0; i < 3000; ++i) {
    const int v = Spread(0);
    ASSERT_GE(v, -1);
    ASSERT_LE(v, 1);
    // Shifts -1, 0 and 1 to the indexes 0, 1 and 2. The assertions above must stop the test first,
    // or a value out of range would write outside the array.
    ++counts[v + 1];
  }
  for (int c : counts) EXPECT_NEAR(c, 1000, 120);
  // An attack whose base is 0 therefore lands one time in three.
  int hits = 0;
  for (int i = 0; i < 900; ++i) {
    BattleWorld w;
    game::Random::Seed(static_cast<uint32_t>(i * 31 + 1));
    // 5 - 10 falls below zero and counts as a base of 0, so damage comes from a spread of 1 alone.
    // That makes about 300 hits in 900.
    w.Member(0).attack = 5;
    w.Enemy(0).defence = 10;
    Attack(w.ctx, 0, 100, kNormalBlow);
    hits += w.Enemy(0).hp < 30 ? 1 : 0;
  }
  EXPECT_NEAR(hits, 300, 60);
}

TEST(Attack, NoDamageAndDownTargetTexts) {
  // A base of 0 can still deal 1 on some rolls, as the test above shows. This one relies on the
  // seed of 1 set by the world; changing that seed may turn the blow into a hit.
  BattleWorld w;
  w.Member(0).attack = 0;
  w.Enemy(0).defence = 100;
  Attack(w.ctx, 0, 100, kNormalBlow);
  ASSERT_EQ(w.messages.shown.size(), 1u);
  const std::string& text = w.messages.shown[0].first;
  EXPECT_TRUE(text == "Slime" + w.T(83) || text == "Slime" + w.T(84) || text == "Slime" + w.T(85));
  w.Clear();
  w.Enemy(1).hp = 0;
  Attack(w.ctx, 0, 101, kNormalBlow);
  ASSERT_EQ(w.messages.shown.size(), 1u);
  // A target already down gets one short message at half the usual factor, and no damage text.
  EXPECT_EQ(w.messages.shown[0], std::make_pair("Bat" + w.T(48), 0.5));
}

// The report gives the HP really lost, 3 and not 5. Going down also clears the poison and
// confusion.
TEST(ApplyDamage, PoisonOfFiveOnThreeHpReportsThreeAndDowns) {
  BattleWorld w;
  w.Member(1).hp = 3;
  w.Member(1).status = data::kStatusPoison | data::kStatusConfusion;
  ApplyDamage(w.ctx, 1, 5);
  EXPECT_EQ(w.Member(1).hp, 0);
  EXPECT_EQ(w.Member(1).status, 0);
  ASSERT_EQ(w.messages.shown.size(), 2u);
  EXPECT_EQ(w.messages.shown[0],
            std::make_pair(Format(texts::kTookDamage, "Ben", 3, w.T(86).c_str()), 0.5));
  EXPECT_EQ(w.messages.shown[1], std::make_pair("Ben" + w.T(45), 0.5));
  // The full list shows that ApplyDamage does not refresh the status window; in an attack that
  // call comes from outside it.
  EXPECT_EQ(w.stage.calls, (std::vector<std::string>{"sound punch.wav", "hit 1"}));
}

TEST(ApplyDamage, DefeatedEnemyPaysAndMayDrop) {
  BattleWorld w;
  w.Enemy(0).experience = 12;
  w.Enemy(0).gold = 7;
  // The high byte is the chance in percent and the low byte the item: 100 * 256 + 5 = 25605, which
  // still fits the signed 16-bit field.
  w.Enemy(0).drop = static_cast<int16_t>((100 << 8) | 5);  // item 5, always
  w.Enemy(1).experience = 3;
  w.Enemy(1).gold = 4;
  w.Enemy(1).drop = static_cast<int16_t>((100 << 8) | 6);
  // 50 damage exceeds the 30 HP of each enemy. Both rewards add up, while the drop stays with the
  // first enemy.
  ApplyDamage(w.ctx, 100, 50);
  ApplyDamage(w.ctx, 101, 50);
  EXPECT_EQ(w.battle.experienceSum, 15);
  EXPECT_EQ(w.battle.goldSum, 11);
  EXPECT_EQ(w.battle.droppedItem, 5);  // only the first drop counts
  EXPECT_EQ(w.stage.calls, (std::vector<std::string>{"sound punch.wav", "blink 0", "fade 0 3",
                                                     "sound punch.wav", "blink 1", "fade 1 3"}));
  EXPECT_EQ(w.messages.shown[0].first, Format(texts::kDealtDamage, "Slime", 30, w.T(87).c_str()));
  EXPECT_EQ(w.messages.shown[1].first, "Slime" + w.T(88));
}

TEST(CastMagic, MagicDefenceOnlyForNumbersToTenOnSingleTargets) {
  // The last row tells the two conditions apart: number 40 ignores the defence on a single target,
  // yet the same number is reduced when its kind hits all.
  struct Case {
    int magic, kind;
    bool reduced;
  } cases[] = {{5, data::kMagicDamage, true},
               {10, data::kMagicDamage, true},
               {11, data::kMagicDamage, false},
               {40, data::kMagicDamage, false},
               {40, data::kMagicDamageAll, true}};
  for (const Case& c : cases) {
    BattleWorld w;
    w.SetMagic(c.magic, c.kind, 50);
    // 100 % effectiveness less 100 of defence leaves 0 %, so 50 power becomes a base of 0 and the
    // spread alone remains. Unreduced, the result is 40 to 60, far from the limit of 1 tested
    // below.
    w.Member(1).magicDefence = 100;  // takes all of the 100 % effectiveness
    w.Member(1).hp = w.Member(1).maxHp = 500;
    CastMagic(w.ctx, c.magic, 100, 1, false);
    const int dealt = 500 - w.Member(1).hp;
    // 50 ± 10 in full; the defence leaves −1, 0 or 1.
    EXPECT_EQ(dealt <= 1, c.reduced) << "magic " << c.magic << " kind " << c.kind;
  }
}

TEST(CastMagic, EffectivenessIsClampedToTwoHundred) {
  BattleWorld w;
  w.SetMagic(3, data::kMagicDamage, 10);
  w.Member(0).magicEffectiveness[3] = 255;
  w.Member(0).hp = w.Member(0).maxHp = 500;
  // Subtracting -50 raises 255 to 305. Clamped to 200 %, 10 power gives 20 with a spread of 4,
  // hence 16 to 24; unclamped the base would be about 30.
  w.Member(0).magicDefence = -50;  // cursed: would give 305
  CastMagic(w.ctx, 3, 100, 0, false);
  const int dealt = 500 - w.Member(0).hp;
  EXPECT_GE(dealt, 16);
  EXPECT_LE(dealt, 24);
}

// The same spell meets three checks in turn: silence refuses it with the MP untouched, 7 MP
// refuses a cost of 8, and exactly 8 is enough. The caster's line is shown even when the cast then
// fails.
TEST(CastMagic, CasterMessagesSilenceAndMp) {
  BattleWorld w;
  w.SetMagic(20, data::kMagicRestoreHp, 30, 8, "Cure");
  w.Member(0).status = data::kStatusSilence;
  CastMagic(w.ctx, 20, 0, 1, false);
  EXPECT_EQ(w.messages.Texts(),
            (std::vector<std::string>{Format(texts::kUserItemText, "Aki", "Cure", w.T(60).c_str()),
                                      w.T(61)}));
  EXPECT_EQ(w.Member(0).mp, 50);
  w.Clear();
  w.Member(0).status = 0;
  w.Member(0).mp = 7;
  CastMagic(w.ctx, 20, 0, 1, false);
  EXPECT_EQ(w.messages.Texts().back(), w.T(62));
  EXPECT_EQ(w.Member(0).mp, 7);
  w.Clear();
  w.Member(0).mp = 8;
  CastMagic(w.ctx, 20, 0, 1, false);  // a full member: the MP is spent all the same
  EXPECT_EQ(w.Member(0).mp, 0);
  EXPECT_EQ(w.messages.Texts().back(), "Ben" + w.T(67));
}

TEST(CastMagic, HealStopsAtMaxHp) {
  BattleWorld w;
  w.SetMagic(20, data::kMagicRestoreHp, 300);
  // 40 plus roughly 300 would pass the maximum by far; the result must be exactly 100, with the
  // text for fully restored HP.
  w.Member(1).hp = 40;
  CastMagic(w.ctx, 20, 0, 1, false);
  EXPECT_EQ(w.Member(1).hp, 100);
  EXPECT_EQ(w.messages.Texts().back(), Format(texts::kHpRestored, "Ben"));
}

TEST(CastMagic, PartySideFlashesEnemySidePlaysAnimation) {
  BattleWorld w;
  w.SetMagic(0, data::kMagicDamage, 20);        // animation 0
  w.SetMagic(1, data::kMagicDamageAll, 20);     // animation 24
  w.SetMagic(2, data::kMagicRestoreHp, 20);     // animation 20
  w.SetMagic(3, data::kMagicRestoreHpAll, 20);  // animation 44
  // The second number of an animation call is the enemy slot, so target 101 gives 1. Magic on the
  // whole side gives -1.
  CastMagic(w.ctx, 0, 0, 101, false);
  CastMagic(w.ctx, 1, 0, 100, false);
  // An enemy heals its own side: the animation depends on where the target stands, not on who
  // casts.
  CastMagic(w.ctx, 3, 100, 100, false);
  EXPECT_TRUE(w.stage.Has("animation 0 1"));
  EXPECT_TRUE(w.stage.Has("animation 24 -1"));
  EXPECT_TRUE(w.stage.Has("animation 44 -1"));
  w.Clear();
  CastMagic(w.ctx, 2, 0, 1, false);
  // Animation 20 is effect 16 (sound 48, "healer.wav"), a soft white flash.
  EXPECT_EQ(w.stage.calls[0], "sound healer.wav");
  EXPECT_EQ(w.stage.calls[1], "flash 6 180 180 180");
}

TEST(CastMagic, StatusMagicSetsBitsWithNewOrAlreadyTexts) {
  // `text` is the line for a status newly set, and the next number is the line for one the target
  // already has: 30 and 31 for poison.
  struct Case {
    int kind;
    uint16_t bit;
    size_t text;
  } cases[] = {{data::kMagicPoison, data::kStatusPoison, 30},
               {data::kMagicParalysis, data::kStatusParalysis, 33},
               {data::kMagicSilence, data::kStatusSilence, 36},
               {data::kMagicConfusion, data::kStatusConfusion, 39},
               {data::kMagicSleep, data::kStatusSleep, 42}};
  for (const Case& c : cases) {
    BattleWorld w;
    // Power 100 with the default effectiveness of 100 makes both casts land, so the second one
    // must meet the status left by the first.
    w.SetMagic(50, c.kind, 100);
    CastMagic(w.ctx, 50, 0, 100, false);
    EXPECT_EQ(w.Enemy(0).status, c.bit);
    EXPECT_EQ(w.messages.Texts().back(), "Slime" + w.T(c.text));
    CastMagic(w.ctx, 50, 0, 100, false);
    EXPECT_EQ(w.messages.Texts().back(), "Slime" + w.T(c.text + 1));
  }
}

TEST(CastMagic, InstantDownGivesNoRewards) {
  BattleWorld w;
  w.SetMagic(50, data::kMagicInstantDown, 100);
  w.Enemy(0).experience = 50;
  w.Enemy(0).gold = 50;
  w.Enemy(0).drop = static_cast<int16_t>((100 << 8) | 1);
  // The enemy fades out as in an ordinary defeat, but experience, gold and the certain drop are
  // withheld; -1 stands for no dropped item.
  CastMagic(w.ctx, 50, 0, 100, false);
  EXPECT_EQ(w.Enemy(0).hp, 0);
  EXPECT_EQ(w.battle.experienceSum, 0);
  EXPECT_EQ(w.battle.goldSum, 0);
  EXPECT_EQ(w.battle.droppedItem, -1);
  EXPECT_TRUE(w.stage.Has("fade 0 3"));
}

TEST(CastMagic, DownTargetAndNoEffect) {
  BattleWorld w;
  // The cost stays at its default of 0, so the 30 casts below cannot run out of MP.
  w.SetMagic(50, data::kMagicRestoreHp, 100);
  w.Member(2).hp = 0;
  CastMagic(w.ctx, 50, 0, 2, false);
  EXPECT_EQ(w.messages.Texts().back(), w.T(65));
  w.Member(2).hp = 50;
  w.Member(2).magicEffectiveness[50] = 0;
  w.Clear();
  int noEffect = 0;
  for (int i = 0; i < 30; ++i) {
    // Restores the HP after a cast that healed 1, so that all rolls start from the same state.
    w.Member(2).hp = 50;
    CastMagic(w.ctx, 50, 0, 2, false);
    noEffect += w.messages.Texts().back() == "Cho" + w.T(66) ? 1 : 0;
  }
  // Effectiveness 0 is not immunity: a third of the casts still heal 1.
  EXPECT_GT(noEffect, 10);
  EXPECT_LT(noEffect, 30);
}

TEST(CastMagic, ReviveTakesThePowerUpToOneHundred) {
  BattleWorld w;
  w.SetMagic(60, data::kMagicRevive, 150);
  w.Member(1).hp = 0;
  w.Member(1).maxHp = 200;
  w.Member(1).status = data::kStatusDown;
  w.Member(1).magicEffectiveness[60] = 100;
  CastMagic(w.ctx, 60, 0, 1, false);
  // Power is capped at 100 %, which aims at the full 200 HP. A small random part may take off up
  // to 3, and the maximum keeps it from going over.
  EXPECT_GE(w.Member(1).hp, 197);
  EXPECT_LE(w.Member(1).hp, 200);
  EXPECT_EQ(w.Member(1).status & data::kStatusDown, 0);
  EXPECT_EQ(w.messages.Texts().back(), "Ben" + w.T(46));
  // A revived enemy is drawn again.
  w.Enemy(2).hp = 0;
  CastMagic(w.ctx, 60, 0, 102, false);
  EXPECT_TRUE(w.stage.Has("draw"));
  EXPECT_GT(w.Enemy(2).hp, 0);
}

TEST(CastMagic, TeleportAndReturn) {
  BattleWorld w;
  w.SetMagic(70, data::kMagicTeleport, 0);
  w.SetMagic(71, data::kMagicReturn, 0);
  data::MapRecord world;
  world.number = 1;
  world.kind = 0;
  world.width = 20;
  world.height = 20;
  data::MapRecord town;
  town.number = 5;
  // A town is a map record of the area kind that points to a spot on another map, here (4, 6) on
  // map 1.
  town.kind = data::kMapArea;
  town.destinationMap = 1;
  town.destinationX = 4;
  town.destinationY = 6;
  w.data.project.maps = {world, town};
  w.data.project.RebuildMapTable();
  w.battle.noEscape = true;
  // For teleport magic the target argument is a town number, not a battler. With escape barred,
  // the exit value must stay 0.
  CastMagic(w.ctx, 70, 0, 5, false);
  EXPECT_EQ(w.messages.Texts().back(), w.T(63));
  EXPECT_EQ(w.battle.exitValue, 0);
  w.battle.noEscape = false;
  CastMagic(w.ctx, 70, 0, 5, false);
  // Inside a battle the town number is handed over as the exit value, which ends the battle with
  // that destination.
  EXPECT_EQ(w.battle.exitValue, 5);
  EXPECT_TRUE(w.stage.Has("sound wibble.wav"));
  // No return town: nothing happens.
  w.battle.exitValue = 0;
  CastMagic(w.ctx, 71, 0, 0, false);
  EXPECT_EQ(w.messages.Texts().back(), w.T(64));
  w.state.places.returnTown = 5;
  // Return magic takes the town from `returnTown`; the target of 0 plays no part.
  CastMagic(w.ctx, 71, 0, 0, false);
  EXPECT_EQ(w.battle.exitValue, 5);
}

TEST(TeleportToTown, Conditions) {
  // Each failing row spoils one thing in the plain case. The map is 20 wide, so x runs from 0 to
  // 19 and 20 is the first value outside.
  struct Case {
    const char* what;
    int town;
    uint32_t destinationKind;
    int x, y;
    bool riding, ok;
  } cases[] = {{"plain", 5, 0, 4, 6, false, true},
               {"riding", 5, 0, 4, 6, true, false},
               {"area destination", 5, data::kMapArea, 4, 6, false, false},
               {"x outside", 5, 0, 20, 6, false, false},
               {"y outside", 5, 0, 4, -1, false, false},
               {"not a town", 1, 0, 4, 6, false, false},
               {"past 500", 501, 0, 4, 6, false, false}};
  for (const Case& c : cases) {
    BattleWorld w;
    // Without a battle the party is moved at once, which shows up as a "move" call on the stage.
    w.ctx.battle = nullptr;
    w.stage.riding = c.riding;
    data::MapRecord world;
    world.number = 1;
    world.kind = c.destinationKind;
    world.width = 20;
    world.height = 20;
    data::MapRecord town;
    town.number = 5;
    town.kind = data::kMapArea;
    town.destinationMap = 1;
    town.destinationX = c.x;
    town.destinationY = c.y;
    data::MapRecord far = town;
    // Town 501 really exists with a valid destination, so its refusal comes from the number and
    // not from a missing record.
    far.number = 501;
    w.data.project.maps = {world, town, far};
    w.data.project.RebuildMapTable();
    EXPECT_EQ(TeleportToTown(w.ctx, c.town), c.ok) << c.what;
    // A refused teleport must also leave the party where it is, not merely return false.
    EXPECT_EQ(w.stage.Has(Format("move 1 %d %d", c.x, c.y)), c.ok) << c.what;
  }
}

TEST(UseItem, TheLastOneChosenTwiceInARound) {
  BattleWorld w;
  w.SetItem(3, data::kItemRestoreHp, 30, "Herb", 1);
  w.Member(0).hp = 10;
  w.Member(1).hp = 10;
  // Item healing has no random spread: 10 + 30 is exactly 40. The bag is then empty, although a
  // second member may have chosen the same herb earlier in the round.
  UseItem(w.ctx, 3, 0, 0);
  EXPECT_EQ(w.Member(0).hp, 40);
  EXPECT_EQ(w.state.party.items[3], 0);
  EXPECT_TRUE(w.stage.Has("pages"));
  w.Clear();
  UseItem(w.ctx, 3, 1, 1);
  ASSERT_EQ(w.messages.shown.size(), 1u);
  EXPECT_EQ(w.messages.shown[0],
            std::make_pair(Format(texts::kUserItemText, "Ben", "Herb", w.T(122).c_str()), 1.0));
  EXPECT_EQ(w.Member(1).hp, 10);
  // The failed use stops after its message: no sound, no flash and no menu call.
  EXPECT_TRUE(w.stage.calls.empty());
}

TEST(UseItem, KindsBelowSixStayInTheBag) {
  BattleWorld w;
  w.SetItem(4, data::kItemWeapon, 30, "Sword", 2);
  UseItem(w.ctx, 4, 0, 0);
  // The use is announced and then has no effect, and the count stays at 2.
  EXPECT_EQ(w.state.party.items[4], 2);
  EXPECT_EQ(w.messages.Texts(),
            (std::vector<std::string>{
                Format(texts::kUserItemText, "Aki", "Sword", w.T(121).c_str()), w.T(64)}));
}

TEST(UseItem, ReviveItemPowerIsCapped) {
  // The power is a percentage of the 200 maximum HP: 150 is capped to 100 and gives 200, 50 gives
  // 100, and 0 still revives with 1 HP. The results are exact, unlike those of revive magic.
  struct Case {
    int power, hp;
  } cases[] = {{150, 200}, {50, 100}, {0, 1}};
  for (const Case& c : cases) {
    BattleWorld w;
    w.SetItem(8, data::kItemRevive, c.power, "Leaf", 1);
    w.Member(2).hp = 0;
    w.Member(2).maxHp = 200;
    w.Member(2).status = data::kStatusDown;
    UseItem(w.ctx, 8, 0, 2);
    EXPECT_EQ(w.Member(2).hp, c.hp) << "power " << c.power;
    EXPECT_EQ(w.Member(2).status, 0);
    EXPECT_EQ(w.messages.Texts().back(), "Cho" + w.T(46));
  }
}

TEST(UseItem, StatItemsRaiseLinkedStatsWithCaps) {
  BattleWorld w;
  w.SetItem(10, data::kItemRaiseVitality, 3, "Seed", 5);
  w.Member(0).vitality = 9;
  w.Member(0).defence = 20;
  // One point of vitality brings 1 defence and 10 maximum HP. Three points make 9990 + 30 = 10020,
  // which the cap cuts to 10000, yet the message still reports 30.
  w.Member(0).maxHp = 9990;
  UseItem(w.ctx, 10, 0, 0);
  EXPECT_EQ(w.Member(0).vitality, 12);
  EXPECT_EQ(w.Member(0).defence, 23);
  EXPECT_EQ(w.Member(0).maxHp, 10000);
  const std::string expected = Format(texts::kStatRaised, "Aki", texts::kLabelVitality, 3) +
                               Format(texts::kDefenceLine, 3) + Format(texts::kMaxHpLine, 30);
  EXPECT_EQ(w.messages.shown.back(), std::make_pair(expected, 1.0));
  // A negative power lowers; the linked attack keeps its floor of 0.
  w.SetItem(11, data::kItemRaiseStrength, -30, "Rot", 1);
  w.Member(0).strength = 10;
  w.Member(0).attack = 12;
  UseItem(w.ctx, 11, 0, 0);
  // Strength itself has no floor at 0: 10 - 30 gives -20. The linked attack would be 12 - 30 = -18
  // and stops at 0.
  EXPECT_EQ(w.Member(0).strength, -20);
  EXPECT_EQ(w.Member(0).attack, 0);
}

TEST(UseItem, MagicItemsCastWithoutCasterTextOrCost) {
  BattleWorld w;
  w.SetMagic(2, data::kMagicDamage, 20, 10, "Fire");
  // The item kind carries the magic number as an offset, so adding 2 casts magic 2. The spell's
  // cost of 10 must not touch the user's MP.
  w.SetItem(12, data::kItemCastsMagic + 2, 0, "Rod", 3);
  UseItem(w.ctx, 12, 0, 101);
  EXPECT_EQ(w.state.party.items[12], 2);
  EXPECT_EQ(w.Member(0).mp, 50);
  EXPECT_LT(w.Enemy(1).hp, 30);
  EXPECT_EQ(w.messages.Texts()[0], Format(texts::kUserItemText, "Aki", "Rod", w.T(121).c_str()));
  // No target chosen: nothing happens, but the item is gone.
  w.Clear();
  UseItem(w.ctx, 12, 0, -1);
  EXPECT_EQ(w.state.party.items[12], 1);
  EXPECT_EQ(w.messages.Texts().back(), w.T(64));
  // On the field an attack item does nothing.
  w.ctx.battle = nullptr;
  w.Clear();
  UseItem(w.ctx, 12, 0, 0);
  EXPECT_EQ(w.messages.Texts().back(), w.T(64));
  EXPECT_EQ(w.stage.calls.front(), "close windows");
}

TEST(CureStatuses, OneLinePerCuredStatusPoisonStays) {
  BattleWorld w;
  w.Member(0).status = data::kStatusPoison | data::kStatusParalysis | data::kStatusSleep;
  CureStatuses(w.ctx, w.Member(0));
  EXPECT_EQ(w.Member(0).status, data::kStatusPoison);
  // The cures are joined into one message with a line break after each. Their texts, 35 and 44,
  // come two after the "new" texts 33 and 42 of the same statuses.
  EXPECT_EQ(w.messages.shown.back(),
            std::make_pair("Aki" + w.T(35) + "\nAki" + w.T(44) + "\n", 1.0));
  // Poison alone is left, which does not count as something to cure, so the no-effect line is
  // shown at the shorter factor.
  CureStatuses(w.ctx, w.Member(0));
  EXPECT_EQ(w.messages.shown.back(), std::make_pair("Aki" + w.T(67), 0.5));
}

TEST(SetStatus, Operations) {
  data::Battler b = testing::MakeBattler("X", 50);
  b.status = data::kStatusSleep;
  // Operations 1 and 2 add poison and paralysis to the sleep already there, 0 wipes all the bits,
  // and 3 takes the HP to 0 while leaving the maximum alone.
  SetStatus(b, 1);
  SetStatus(b, 2);
  EXPECT_EQ(b.status, data::kStatusSleep | data::kStatusPoison | data::kStatusParalysis);
  SetStatus(b, 0);
  EXPECT_EQ(b.status, 0);
  SetStatus(b, 3);
  EXPECT_EQ(b.hp, 0);
  EXPECT_EQ(b.maxHp, 50);
}

TEST(Actions, NumbersOutsideTheTablesDoNothing) {
  BattleWorld w;
  w.state.party.gold = 500;
  w.SetItem(3, data::kItemRestoreHp, 40, "Herb", 2);
  w.Member(0).hp = 60;
  w.Enemy(0).hp = 20;
  // Whole tables are copied before the calls, so a stray write to any battler or item is noticed,
  // not just one to those named here.
  const auto members = w.state.party.members;
  const auto enemies = w.battle.enemies;
  const auto items = w.state.party.items;
  CastMagic(w.ctx, 100, 0, 100, false);
  CastMagic(w.ctx, -1, 0, 100, false);
  UseItem(w.ctx, 100, 0, 0);
  UseItem(w.ctx, -1, 0, 0);
  UseItem(w.ctx, 3, 9, 0);  // a member past the party uses a real item
  // 110 lies past the enemy slots. Member 7 below is a filled battler outside a party of four, and
  // 99 belongs to neither side.
  Attack(w.ctx, 0, 110, kNormalBlow);
  Attack(w.ctx, 7, 100, kNormalBlow);  // past the party
  ApplyDamage(w.ctx, 99, 5);
  ApplyDamage(w.ctx, 4, 5);  // past a party of four
  EXPECT_TRUE(w.messages.shown.empty());
  EXPECT_EQ(w.state.party.members, members);
  EXPECT_EQ(w.battle.enemies, enemies);
  EXPECT_EQ(w.state.party.items, items);
  EXPECT_EQ(w.state.party.gold, 500);
}

}  // namespace
}  // namespace battle
