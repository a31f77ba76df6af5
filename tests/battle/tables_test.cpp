// The built-in animation tables and the animation numbers of magic.
#include <gtest/gtest.h>

#include "game/battle/AnimationTables.h"

namespace battle {
namespace {

// A start mode of -1 means staggered starts, which need the longer minimum of 10 ticks to spread
// over; the others get 3. Both values are checked through the first effect of each group
// animation.
TEST(Animations, GroupAnimationsHaveTenStaggeredEffects) {
  for (int a : {24, 30, 47}) {
    const AnimationRecord* r = Animation(a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->effectCount, 10);
    const int e = r->effects[0];
    EXPECT_EQ(r->minimumLength, Effect(e)->startMode == -1 ? 10 : 3) << a;
  }
  // Animation 24 is effect 30 (staggered): minimum length 10.
  EXPECT_EQ(Animation(24)->effects[0], 30);
  EXPECT_EQ(Animation(24)->minimumLength, 10);
  EXPECT_EQ(Animation(0)->effectCount, 1);
  EXPECT_EQ(Animation(0)->minimumLength, 3);
  // Number 99 is the last valid one, so it returns a record, while 100 and -1 below return null.
  EXPECT_EQ(Animation(99)->effects[0], 0);
  EXPECT_EQ(Animation(99)->frameDelay, 1);
  EXPECT_EQ(Animation(66)->effects[0], 1);  // the list starts again
  EXPECT_EQ(Animation(100), nullptr);
  EXPECT_EQ(Animation(-1), nullptr);
}

// The numbers are spread over single and group animations to catch a colour range that begins or
// ends at the wrong place. Whole tints are compared, so a stray grey value shows as well as a
// wrong colour.
TEST(Animations, Flashes) {
  struct Case {
    int a;
    graphics::TintMode mode;
    int red, green, blue, grey;
  } cases[] = {{0, graphics::TintMode::SoftFlash, 180, 0, 0, 0},
               {29, graphics::TintMode::SoftFlash, 0, 0, 180, 0},
               {10, graphics::TintMode::FlashTwice, 180, 180, 0, 0},
               {40, graphics::TintMode::SoftFlash, 130, 0, 0, 0},
               {50, graphics::TintMode::FlashTwice, 130, 130, 130, 1},
               {60, graphics::TintMode::SoftFlash, 180, 180, 180, 0}};
  for (const Case& c : cases) {
    const AnimationRecord* r = Animation(c.a);
    EXPECT_EQ(r->tintMode, c.mode) << c.a;
    // The casts are needed because brace initialisation does not allow an int variable to narrow
    // to a byte.
    EXPECT_EQ(r->tint, (graphics::Tint{static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                                       static_cast<uint8_t>(c.blue), static_cast<uint8_t>(c.grey)}))
        << c.a;
  }
}

// Effects 0 and 41 are the two ends of the table, and 42 is the first number to return null. The
// numbers between them sample the position modes and a repeat count.
TEST(Effects, RecordsAndSounds) {
  EXPECT_EQ(Effect(3)->repeat, 2);
  EXPECT_EQ(Effect(3)->positionMode, kPositionRandom);
  EXPECT_EQ(Effect(7)->positionMode, kPositionAbove);
  EXPECT_EQ(Effect(40)->positionMode, kPositionBelow);
  EXPECT_EQ(Effect(41)->positionMode, kPositionCentred);
  EXPECT_EQ(Effect(41)->startMode, -1);
  EXPECT_EQ(Effect(0)->startMode, 0);
  EXPECT_EQ(SoundName(Effect(0)->sound), "flamer.wav");
  EXPECT_EQ(SoundName(Effect(41)->sound), "metal.wav");
  EXPECT_EQ(SoundName(52), "error.wav");
  EXPECT_EQ(SoundName(53), "");
  EXPECT_EQ(Effect(42), nullptr);
}

// Numbers are handed out in table order with a separate counter for each kind, so a magic's
// animation depends on how many of its kind come before it, not on its own index.
TEST(MagicAnimations, CountersRunPerKindAndWrap) {
  data::DatabaseTables tables;
  // Every record gets a kind without animations first, so that only the records set below move a
  // counter.
  for (auto& m : tables.magic) m.kind = 99;  // no animation of its own
  tables.magic[3].kind = data::kMagicDamage;
  tables.magic[7].kind = data::kMagicDamage;
  tables.magic[50].kind = data::kMagicDamage;
  tables.magic[4].kind = data::kMagicDamageAll;
  for (int m = 60; m < 66; ++m) tables.magic[m].kind = data::kMagicRestoreHpAll;
  tables.magic[10].kind = data::kMagicSleep;
  tables.magic[11].kind = data::kMagicReturn;
  const auto numbers = MagicAnimationNumbers(tables);
  // The three damage magics 3, 7 and 50 take 0, 1 and 2. Magic 4 lies between them but counts in
  // its own range, which begins at 24.
  EXPECT_EQ(numbers[3], 0);
  EXPECT_EQ(numbers[7], 1);
  EXPECT_EQ(numbers[50], 2);
  EXPECT_EQ(numbers[4], 24);
  EXPECT_EQ(numbers[10], 52);
  EXPECT_EQ(numbers[11], 65);
  // The group heals have five numbers, 44 to 48, so the sixth one starts again at 44.
  const int heals[] = {44, 45, 46, 47, 48, 44};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(numbers[60 + i], heals[i]);
  // Magics 0 to 19 now use up all twenty damage numbers, 0 to 19. Magic 50 is the twenty-first and
  // wraps to 0.
  for (int m = 0; m < 20; ++m) tables.magic[m].kind = data::kMagicDamage;
  EXPECT_EQ(MagicAnimationNumbers(tables)[19], 19);
  EXPECT_EQ(MagicAnimationNumbers(tables)[50], 0);  // wrapped after 19
  // Writes the computed numbers into the magic records, so it has to run before an animation is
  // looked up by magic number.
  BuildAnimations(tables);
  EXPECT_EQ(tables.magic[19].animation, 19);
  EXPECT_EQ(AnimationOfMagic(tables, 19), 19);
  // A magic number past the table gives -1, not an animation.
  EXPECT_EQ(AnimationOfMagic(tables, 100), -1);
}

}  // namespace
}  // namespace battle
