// How a script run ends and what it leaves of the running pass: the
// tick-interrupted flag after a script, a map change or boarding; which
// windows close; a mouse walk that survives scripts and routes.
#include <gtest/gtest.h>

#include "FieldWorld.h"
#include "game/common/Random.h"

namespace {

using namespace fieldtest;

// The party walks right along row 5 of a long map whose every step may
// meet enemy party 1 (one step per encounter).
struct EncounterWorld : World {
  explicit EncounterWorld(bool touchEventOnFirstStep) {
    data::MapRecord& m = AddMap(1, 60, 20);
    m.encounters[0] = static_cast<uint16_t>(1 | (1 << 9));
    databases.enemyParties[0].terrain = kGrass;
    databases.enemyParties[0].count = 1;
    if (touchEventOnFirstStep) {
      field::EventPageTable pages = Pages();
      pages.SetTrigger(0, field::kTriggerTouch);
      pages.SetLayer(0, 0);
      WriteEvent(9, pages);
      PlaceEvent(1, 6, 5, 9);
    }
  }
};

// Whether the first step right (onto x = 6) meets an encounter, for a seed.
bool FirstStepMeetsEnemies(uint32_t seed, bool touchEvent, int* runs = nullptr) {
  EncounterWorld w(touchEvent);
  game::Random::Seed(seed);
  EXPECT_TRUE(w.Start(1, 5, 5));
  w.Pass();
  w.Step(1);
  EXPECT_EQ(w.Leader().x, 6);
  if (runs) *runs = static_cast<int>(w.field->Runs().size());
  return !w.services.battles.empty();
}

TEST(ScriptRun, ATouchEventsCellGetsNoEncounterTestInTheSamePass) {
  // A seed whose first step meets the enemies when nothing else happens.
  uint32_t seed = 0;
  for (uint32_t s = 1; s < 100 && seed == 0; ++s) {
    if (FirstStepMeetsEnemies(s, false)) seed = s;
  }
  ASSERT_NE(seed, 0u);
  int runs = 0;
  EXPECT_FALSE(FirstStepMeetsEnemies(seed, true, &runs))
      << "the script's end skips the rest of the pass";
  EXPECT_EQ(runs, 1);
}

TEST(ScriptRun, WhatEachEndReportsAndLeavesBehind) {
  struct Case {
    const char* what;
    game::ScriptEnd reported;  // what the script says of itself
    bool changeMap, quit;
    game::ScriptEnd expected;
  } cases[] = {
      {"ran to its end", game::ScriptEnd::Finished, false, false, game::ScriptEnd::Finished},
      {"waits for a route", game::ScriptEnd::Suspended, false, false, game::ScriptEnd::Suspended},
      {"moved the party away", game::ScriptEnd::Finished, true, false, game::ScriptEnd::LeftMap},
      {"the game quits", game::ScriptEnd::Finished, false, true, game::ScriptEnd::Stopped},
  };
  for (const Case& c : cases) {
    World w;
    w.AddMap(1, 30, 20);
    w.AddMap(2, 30, 20);
    field::EventPageTable pages = Pages();
    w.WriteEvent(9, pages);
    w.PlaceEvent(1, 6, 5, 9);
    ASSERT_TRUE(w.Start(1, 5, 5));
    w.Pass();
    w.services.scriptEnd = c.reported;
    w.script = [&](const field::EventFile&, int, int, field::EventCharacter*) {
      if (c.changeMap) w.field->EnterMap(2, 3, 3);
      if (c.quit) w.quit = 1;
    };
    field::EventCharacter* e = w.field->FindEvent(9);
    ASSERT_NE(e, nullptr);
    w.tickInterrupted = false;
    const int closeAll = w.services.closeAll;
    EXPECT_EQ(w.field->RunEvent(9, e), c.expected) << c.what;
    EXPECT_TRUE(w.tickInterrupted) << c.what;
    EXPECT_FALSE(w.scriptRunning) << c.what;
    EXPECT_EQ(w.services.closeMessage, 1) << c.what << ": the message window closes";
    // Only a map change closes every window (with the reset).
    EXPECT_EQ(w.services.closeAll - closeAll, c.changeMap ? 1 : 0) << c.what;
  }
}

TEST(ScriptRun, MapChangesAndBoardingInterruptThePass) {
  World w;
  w.AddMap(1, 30, 20);
  w.AddMap(2, 30, 20);
  field::EventPageTable boat = Pages();
  boat.SetVehicle(0, field::kBoat);
  w.WriteEvent(9, boat);
  w.PlaceEvent(1, 6, 5, 9);
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Pass();
  w.tickInterrupted = false;
  ASSERT_TRUE(w.field->Board(*w.field->FindEvent(9)));
  EXPECT_TRUE(w.tickInterrupted) << "boarding";
  w.tickInterrupted = false;
  ASSERT_TRUE(w.field->EnterMap(2, 4, 4));
  EXPECT_TRUE(w.tickInterrupted) << "a map change";
}

// A villager whose script, resumed when its route ends, takes the party to
// another map: the pass stops there instead of moving the villager that is
// gone (the sanitizers see any use of it).
TEST(ScriptRun, AResumedScriptThatLeavesTheMapStopsThePass) {
  World w;
  w.AddMap(1, 30, 20);
  w.AddMap(2, 30, 20);
  field::EventPageTable pages = Pages();
  pages.SetTrigger(0, field::kTriggerAuto);
  w.WriteEvent(9, pages);
  w.PlaceEvent(1, 8, 8, 9);
  int runs = 0;
  w.script = [&](const field::EventFile&, int, int index, field::EventCharacter* c) {
    ++runs;
    if (index == 0 && c) {
      // Walk one step, then go on at command 1.
      c->AttachRoute(field::Bytes{1});
      c->resumeIndex = 1;
      w.field->Resume() = {9, 0, 1, c};
      return;
    }
    w.field->EnterMap(2, 3, 3);
  };
  ASSERT_TRUE(w.Start(1, 5, 5));
  for (int i = 0; i < 40 && w.field->CurrentMap() == 1; ++i) w.Pass();
  EXPECT_EQ(w.field->CurrentMap(), 2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(w.field->FindEvent(9), nullptr);
}

// The leader walks right by itself along a mouse drag, across an empty touch
// event and past a villager whose route ends; neither stops the walk.
TEST(ScriptRun, MouseAutoWalkGoesOnPastScriptsAndRouteEnds) {
  World w;
  w.AddMap(1, 40, 20);
  field::EventPageTable touch = Pages();
  touch.SetTrigger(0, field::kTriggerTouch);
  touch.SetLayer(0, 0);
  w.WriteEvent(9, touch);
  w.PlaceEvent(1, 8, 5, 9);
  w.WriteEvent(10, Pages(), {field::Bytes{2}, {}, {}, {}});
  w.PlaceEvent(1, 10, 2, 10);
  int scripts = 0;
  w.script = [&](const field::EventFile&, int, int, field::EventCharacter*) { ++scripts; };
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Pass();
  const int resets = w.services.closeAllWithReset;
  w.state.input.drag = {true, 0, 0, 1, 21, true};
  w.Leader().movementType = field::kMoveAutoWalk;
  for (int i = 0; i < 200 && w.Leader().x < 20; ++i) {
    w.tickInterrupted = false;
    w.field->ClearPendingVehicleAction();
    field::FieldInput in;
    in.dragDirection = w.state.input.drag.direction;
    if (!w.scriptRunning) w.field->PlayerInput(in);
    if (!w.tickInterrupted) w.field->Tick();
  }
  EXPECT_EQ(scripts, 1) << "the touch event ran";
  EXPECT_FALSE(w.field->FindEvent(10)->HasRoute()) << "the villager's route ended";
  EXPECT_EQ(w.Leader().x, 20);
  EXPECT_EQ(w.Leader().movementType, field::kMoveAutoWalk);
  EXPECT_TRUE(w.state.input.drag.autoWalk);
  EXPECT_EQ(w.services.closeAllWithReset, resets);
}

}  // namespace
