// The battle scene: placing animation effects, and drawing blinks, lunges
// and animations into the screen.
#include "game/battle/Scene.h"

#include <gtest/gtest.h>

#include "game/common/Random.h"
#include "tests/battle/SceneFiles.h"
#include "tests/graphics/FakeDevice.h"

namespace battle {
namespace {

using platform::Rect;

// Slots from count on keep their value-initialised rectangles. The used ones are 100 wide and 150
// apart, so neighbours stay 50 pixels clear of each other and an effect's slot can be told from
// its place.
std::array<Rect, data::kEnemySlots> Row(int count) {
  std::array<Rect, data::kEnemySlots> rects{};
  for (int s = 0; s < count; ++s)
    rects[static_cast<size_t>(s)] = Rect::FromSize(60 + 150 * s, 150, 100, 100);
  return rects;
}

// Goes with Row: the same first count slots are marked as able to be drawn on, the rest stay
// false.
std::array<bool, data::kEnemySlots> Standing(int count) {
  std::array<bool, data::kEnemySlots> standing{};
  for (int s = 0; s < count; ++s) standing[static_cast<size_t>(s)] = true;
  return standing;
}

TEST(PlanAnimation, GroupMagicOverThreeEnemiesDrawsOnTheirSlotsOnly) {
  game::Random::Seed(3);
  // Target -1 asks for the whole group instead of one slot. The last argument gives the frame
  // count of each effect's strip, here 4 for all ten.
  const AnimationPlan plan =
      PlanAnimation(*Animation(24), -1, Row(3), Standing(3), std::vector<int>(10, 4));
  ASSERT_EQ(plan.effects.size(), 10u);
  std::vector<int> slots;
  // The slots are gathered in effect order, so the comparison below also fixes which enemy is
  // served first. The other seven effects stay in the plan with drawn false.
  for (const PlacedEffect& p : plan.effects) {
    if (p.drawn) slots.push_back(p.slot);
  }
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2}));
  // Effect 30 repeats twice: 8 ticks, staggered within the minimum of 10.
  EXPECT_EQ(plan.ticks, 10);
  EXPECT_EQ(plan.effects[0].start, 0);
  // An effect of 4 frames played twice lasts 8 ticks, so within 10 ticks the latest start is 10 -
  // 8 = 2.
  EXPECT_EQ(plan.effects[9].start, 2);
  // This holds for the undrawn effects too: none may start before tick 0 or run past the end of
  // the plan.
  for (const PlacedEffect& p : plan.effects) {
    EXPECT_GE(p.start, 0);
    EXPECT_LE(p.start + p.length, plan.ticks);
  }
}

// The expected places agree with a 128-pixel square effect. Centred on a 64-pixel enemy at 100 it
// starts at 100 + 32 - 64 = 68. For the enemy at 600, 400 the centred place would be 576, 376,
// which is pulled back to 640 - 128 = 512 and 480 - 128 = 352. For the one at -90 it would be
// -134, which becomes 0.
TEST(PlanAnimation, PositionsByModeAndScreenEdge) {
  struct Case {
    int animation;  // its one effect's position mode
    Rect rect;
    int x, y;
  } cases[] = {
      {0, Rect::FromSize(100, 100, 64, 64), 68, 68},    // effect 1: centred
      {4, Rect::FromSize(100, 100, 64, 64), 68, 68},    // effect 35: above
      {2, Rect::FromSize(100, 100, 64, 64), 68, 44},    // effect 4: below
      {0, Rect::FromSize(600, 400, 80, 80), 512, 352},  // kept inside the screen
      {0, Rect::FromSize(-90, -90, 40, 40), 0, 0},
  };
  // Animation 4 is effect 35: 32 above the top.
  cases[1].y = 100 - 32;
  for (const Case& c : cases) {
    // Only slot 1 has a rectangle and stands, so a plan that took its place from another slot
    // would show a wrong position or drawn false.
    std::array<Rect, data::kEnemySlots> rects{};
    rects[1] = c.rect;
    std::array<bool, data::kEnemySlots> standing{};
    standing[1] = true;
    // One frame count is enough here because each of these animations has a single effect.
    const AnimationPlan plan = PlanAnimation(*Animation(c.animation), 1, rects, standing, {3});
    ASSERT_EQ(plan.effects.size(), 1u);
    EXPECT_TRUE(plan.effects[0].drawn);
    EXPECT_EQ(plan.effects[0].x, c.x) << c.animation;
    EXPECT_EQ(plan.effects[0].y, c.y) << c.animation;
  }
}

// The plan lasts for the larger of the animation's minimum length and frames times repeat. Five
// frames once give 5, two frames once are raised to the minimum of 3, and four frames twice give
// 8.
TEST(PlanAnimation, LengthIsTheLongerOfThreeAndFramesTimesRepeat) {
  struct Case {
    int animation, frames, ticks;
  } cases[] = {{2, 5, 5}, {2, 2, 3}, {26, 4, 8}};  // effect 4 once; effect 3 twice
  for (const Case& c : cases) {
    const AnimationPlan plan = PlanAnimation(*Animation(c.animation), 0, Row(1), Standing(1),
                                             std::vector<int>(10, c.frames));
    EXPECT_EQ(plan.ticks, c.ticks) << c.animation;
    EXPECT_EQ(plan.effects[0].start, 0);
  }
  // A target that is not standing is not drawn.
  const AnimationPlan none = PlanAnimation(*Animation(0), 5, Row(3), Standing(3), {4});
  EXPECT_FALSE(none.effects[0].drawn);
}

// Stands in for the sound player and keeps the names in call order. Each name is copied into a
// string, so the list does not depend on how long the caller's view stays valid.
struct Sounds : SceneSounds {
  std::vector<std::string> played;
  void PlaySound(std::string_view name) override { played.emplace_back(name); }
};

// The screen is constructed with the device, so device has to be declared before it: members are
// built in declaration order. Each test makes its scene as a local, so the battle and the sounds
// outlive it.
struct SceneFixture : ::testing::Test {
  graphics::testing::FakeDevice device;
  graphics::Screen screen{nullptr, false, 640, 480, device};
  testing::GameFolder folder;
  data::DatabaseTables tables;
  BattleState battle;
  Sounds sounds;

  // Slot s holds monster s at x = 60 + 180 * s, which gives 60, 240 and 420, all at y = 150. Hit
  // points above zero make the enemies stand.
  void SetUp() override {
    battle.party.background = 0;
    battle.party.count = 3;
    battle.enemyCount = 3;
    for (int s = 0; s < 3; ++s) {
      battle.party.slots[static_cast<size_t>(s)] = {s, 60 + 180 * s, 150};
      battle.enemies[static_cast<size_t>(s)].hp = 10;
    }
    // File names count from one while the battle's number counts from zero, so background 0 is
    // bg01.bmp.
    folder.WriteBitmap("bg01.bmp", testing::GameFolder::Picture(640, 480, 7));
    // Three pictures of 96 by 80 go into the monster picture file, and the tables receive the
    // index that Load needs to find them.
    folder.WritePictures(3, 96, 80, tables);
  }
};

TEST_F(SceneFixture, LoadDrawsBackgroundAndMonsters) {
  BattleScene scene(screen, folder.path, battle, sounds);
  ASSERT_TRUE(scene.Load(tables));
  EXPECT_EQ(scene.EnemyRect(1), Rect::FromSize(240, 150, 96, 80));
  scene.DrawEnemies();
  const platform::Surface& back = screen.BackBuffer();
  // The point 320, 20 lies above the enemy row, which starts at y = 150, so it shows plain
  // background.
  const uint8_t backgroundColour = back.At(320, 20);
  EXPECT_NE(back.At(300, 200), backgroundColour);   // enemy 1
  // The x of 238 is two pixels left of enemy 1's rectangle, so an equal colour means the corner
  // pixel was not painted.
  EXPECT_EQ(back.At(240, 150), back.At(238, 150));  // its transparent corner
  // The scene sees this change without a new Load. Drawing again must also restore the background
  // where the enemy stood, not just leave the enemy out.
  battle.enemies[1].hp = 0;
  scene.DrawEnemies();
  EXPECT_EQ(back.At(300, 200), back.At(320, 20));
}

TEST_F(SceneFixture, MissingBackgroundIsReportedWithItsPath) {
  // Background 4 asks for bg05.bmp, which the fixture does not write.
  battle.party.background = 4;
  BattleScene scene(screen, folder.path, battle, sounds);
  EXPECT_FALSE(scene.Load(tables));
  const auto messages = device.Of(graphics::testing::DeviceEvent::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("bg05.bmp"), std::string::npos);
  // A search from the back limited to position 0 can match only at the very start, so this checks
  // the message's first bytes.
  EXPECT_EQ(messages[0].text.rfind("\xcc\xa7\xb2\xd9[", 0), 0u);
}

// Only numbers 0 to 2 have pictures. A number outside them must not make Load fail; the slot gets
// an empty rectangle instead.
TEST_F(SceneFixture, MonsterNumbersPastThePicturesDrawNothing) {
  battle.party.slots[2].monster = 75;  // no picture
  battle.party.slots[1].monster = -4;
  BattleScene scene(screen, folder.path, battle, sounds);
  ASSERT_TRUE(scene.Load(tables));
  EXPECT_EQ(scene.EnemyRect(2).Width(), 0);
  EXPECT_EQ(scene.EnemyRect(1).Width(), 0);
  // These two calls have no expectations after them: the test is that drawing and blinking accept
  // slots with empty rectangles.
  scene.DrawEnemies();
  scene.BlinkEnemy(2);
}

// The fixture has already stored the index in the tables, so cutting the file now leaves an index
// entry whose data ends too early. Load must drop that one picture and still succeed.
TEST_F(SceneFixture, APictureCutShortIsLeftOut) {
  // The index was taken from the whole file; the file now ends inside the
  // third picture.
  const std::string path = folder.path + "/MONSTPIC.DAT";
  auto bytes = platform::ReadWholeFile(path);
  ASSERT_TRUE(bytes);
  bytes->resize(bytes->size() - 100);
  platform::WriteWholeFile(path, *bytes);
  battle.party.slots[2].monster = 2;
  BattleScene scene(screen, folder.path, battle, sounds);
  ASSERT_TRUE(scene.Load(tables));
  // The cut is at the end of the file, so the first picture is complete and keeps its width of 96.
  EXPECT_EQ(scene.EnemyRect(0).Width(), 96);
  EXPECT_EQ(scene.EnemyRect(2).Width(), 0);
  scene.PlayAnimation(99, 2);  // nothing to place it on, and no strip either
}

TEST_F(SceneFixture, BlinkAndLunge) {
  BattleScene scene(screen, folder.path, battle, sounds);
  ASSERT_TRUE(scene.Load(tables));
  scene.DrawEnemies();
  scene.Present();
  // What each frame of the blink shows: enemy 0 is gone in frames 0 and 2
  // and back in 1 and 3; enemy 1 stays throughout.
  const uint8_t background = device.primary.At(320, 20);
  // Enemy 0 covers x 60 to 155 and y 150 to 229, so 100, 190 is inside it. The point 280, 190 is
  // inside enemy 1 in the same way.
  const uint8_t enemy = device.primary.At(100, 190);
  ASSERT_NE(enemy, background);
  const uint8_t other = device.primary.At(280, 190);
  ASSERT_NE(other, background);
  std::vector<uint8_t> shown, otherShown;
  // The hook runs at each wait of the blink, when the frame is already on the primary surface, so
  // it takes one sample per frame.
  device.onWait = [&] {
    shown.push_back(device.primary.At(100, 190));
    otherShown.push_back(device.primary.At(280, 190));
  };
  // Forgets the events of the first Present, so that the counts below belong to the blink alone.
  device.Clear();
  scene.BlinkEnemy(0);
  device.onWait = nullptr;
  EXPECT_EQ(shown, (std::vector<uint8_t>{background, enemy, background, enemy}));
  EXPECT_EQ(otherShown, (std::vector<uint8_t>{other, other, other, other}));
  EXPECT_EQ(device.primary.At(100, 190), enemy);
  EXPECT_EQ(device.Waits(), (std::vector<uint32_t>{40, 40, 40, 40}));
  EXPECT_EQ(device.Count(graphics::testing::DeviceEvent::VBlank), 4);
  device.Clear();
  scene.LungeEnemy(0, 0);
  // The list was not cleared after the blink, so a single entry also shows that the blink plays no
  // sound.
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"zap64.wav"}));
  // The lunge is paced by the vertical blank alone, one for each of its five frames, with no timed
  // waits.
  EXPECT_EQ(device.Count(graphics::testing::DeviceEvent::VBlank), 5);
  EXPECT_TRUE(device.Waits().empty());
  // The last frame of phase 0 shows the enemy 30 pixels lower.
  const platform::Surface& back = screen.BackBuffer();
  // The enemy's resting bottom edge is at 150 + 80 = 230, so y = 250 is normally background. Moved
  // down by 30 the enemy covers y 180 to 259 and reaches this point.
  EXPECT_NE(back.At(100, 150 + 80 + 20), back.At(320, 20));
  // Phase 1 brings the enemy back up, so the same point shows background again.
  scene.LungeEnemy(0, 1);
  EXPECT_EQ(back.At(100, 150 + 80 + 20), back.At(320, 20));
}

TEST_F(SceneFixture, GroupAnimationPlaysOverTheStandingEnemies) {
  // The strip holds four frames of 128 by 128 side by side, so its width gives the 4 frames that,
  // played twice, make 8 ticks.
  folder.WriteBitmap("Anm30.bmp", testing::GameFolder::Picture(4 * 128, 128, 90));
  BattleScene scene(screen, folder.path, battle, sounds);
  ASSERT_TRUE(scene.Load(tables));
  device.Clear();
  scene.PlayAnimation(24, -1);
  const AnimationPlan& plan = scene.LastAnimation();
  int drawn = 0;
  for (const PlacedEffect& p : plan.effects) drawn += p.drawn ? 1 : 0;
  EXPECT_EQ(drawn, 3);
  EXPECT_EQ(plan.ticks, 10);
  // Eleven waits of 100 for a plan of 10 ticks: one more than the tick count.
  EXPECT_EQ(device.Waits(), std::vector<uint32_t>(11, 100));
  // Effect 30's sound, "snarehit.wav", once per tick at most.
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played[0], "snarehit.wav");
  // The ten effects start at ticks 0 to 2, so at one sound per tick there can be at most three.
  EXPECT_LE(sounds.played.size(), 3u);
}

// No strip is written here. The animation must report the file name once and return before its
// first wait.
TEST_F(SceneFixture, MissingStripSkipsTheAnimation) {
  BattleScene scene(screen, folder.path, battle, sounds);
  ASSERT_TRUE(scene.Load(tables));
  device.Clear();
  scene.PlayAnimation(0, 1);
  const auto messages = device.Of(graphics::testing::DeviceEvent::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("Anm01.bmp"), std::string::npos);
  EXPECT_TRUE(device.Waits().empty());
}

}  // namespace
}  // namespace battle
