// The field's rules that are tables: what each vehicle kind may enter, the
// order held directions are tested in, the scroll margins at every view cell,
// and the random encounter test's draws; and what a party wiped out by
// poison leaves undone.
#include <gtest/gtest.h>

#include <set>

#include "game/common/Random.h"
#include "tests/field/FieldWorld.h"

namespace {

using namespace fieldtest;
using field::MapCharacter;

// Terrain kinds each vehicle kind may enter, written out kind by kind.
const std::set<int> kAllowed[7] = {
    {0, 1, 2, 3, 7, 10, 11},                         // on foot
    {0, 7, 10},                                      // wagon
    {2},                                             // sled
    {4, 5},                                          // boat
    {5, 6},                                          // ship
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13},     // balloon
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},  // airship
};

// What a leader of vehicle kind k is left with after trying to step right
// from (5, row): the step (1), a turn towards the obstacle (5), or nothing.
int TryStepRight(World& w, int kind, int row) {
  MapCharacter& leader = w.Leader();
  leader.PlaceAt(5, row);
  leader.vehicle = kind;
  leader.facing = 2;
  w.field->StartStep(leader, 1);
  const int command = leader.command;
  leader.PlaceAt(5, row);
  return command;
}

int Refused(int kind) {
  return kind == field::kWagon || kind == field::kSled ? field::kNoCommand : 1 + 4;
}

TEST(FieldPassability, EveryVehicleKindAgainstEveryTerrain) {
  // Column 6 holds terrain t on row t + 1; the leader tries each from column 5.
  World w;
  w.AddMap(1, 30, 20);
  for (int t = 0; t < 14; ++t) w.SetTile(1, 6, t + 1, t);
  ASSERT_TRUE(w.Start(1, 1, 0));  // the view shows rows 0..14
  w.Pass();
  for (int kind = 0; kind < 7; ++kind) {
    for (int t = 0; t < 14; ++t) {
      const bool allowed = kAllowed[kind].count(t) != 0;
      EXPECT_EQ(TryStepRight(w, kind, t + 1), allowed ? 1 : Refused(kind))
          << "vehicle kind " << kind << " onto terrain " << t;
    }
  }
}

TEST(FieldPassability, ABoatOrShipOnLayerZeroStandsInForTheTerrain) {
  // Every vehicle standing below the party on a wall (terrain 9, open only to
  // airships): a moored boat or ship lets walkers and fliers on, and keeps
  // every other vehicle off; any other vehicle leaves the wall a wall. A
  // same-level boat is met later, as a character, not as a shore.
  struct Moored {
    int kind, layer;
    std::set<int> movers;  // vehicle kinds that may step onto its cell
  } moored[] = {
      {field::kBoat, 0, {field::kOnFoot, field::kBalloon, field::kAirship}},
      {field::kShip, 0, {field::kOnFoot, field::kBalloon, field::kAirship}},
      {field::kWagon, 0, {field::kAirship}},
      {field::kBalloon, 0, {field::kAirship}},
      {field::kOnFoot, 0, {field::kAirship}},
      {field::kBoat, 1, {field::kAirship}},
  };
  World w;
  w.AddMap(1, 30, 20);
  for (size_t i = 0; i < std::size(moored); ++i) {
    const int row = 2 * static_cast<int>(i) + 1;
    w.SetTile(1, 6, row, kWall);
    field::EventPageTable pages = Pages();
    pages.SetLayer(0, moored[i].layer);
    pages.SetVehicle(0, moored[i].kind);
    pages.SetGraphic(0, 5);
    w.WriteEvent(40 + static_cast<int>(i), pages);
    w.PlaceEvent(1, 6, row, 40 + static_cast<int>(i));
  }
  ASSERT_TRUE(w.Start(1, 1, 0));  // the view shows rows 0..14
  w.Pass();                       // the drawn frame fills the grid that the test reads
  for (size_t i = 0; i < std::size(moored); ++i) {
    const int row = 2 * static_cast<int>(i) + 1;
    for (int kind = 0; kind < 7; ++kind) {
      const bool allowed = moored[i].movers.count(kind) != 0;
      EXPECT_EQ(TryStepRight(w, kind, row), allowed ? 1 : Refused(kind))
          << "vehicle kind " << kind << " onto a vehicle of kind " << moored[i].kind << " on layer "
          << moored[i].layer;
    }
  }
}

TEST(FieldPassability, ATileCharacterBelowThePartyGivesItsCellItsTerrain) {
  // A bridge drawn by a below-layer character over water, and a wall drawn
  // the same way over grass.
  struct Case {
    int ground, shown;
  } cases[] = {{kShallows, kGrass}, {kGrass, kWall}, {kGrass, kShallows}};
  World w;
  w.AddMap(1, 30, 20);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int row = 2 * static_cast<int>(i) + 1;
    w.SetTile(1, 6, row, cases[i].ground);
    field::EventPageTable pages = Pages();
    pages.SetLayer(0, 0);
    pages.SetGraphic(0, 256 + cases[i].shown);
    w.WriteEvent(60 + static_cast<int>(i), pages);
    w.PlaceEvent(1, 6, row, 60 + static_cast<int>(i));
  }
  ASSERT_TRUE(w.Start(1, 1, 0));  // the view shows rows 0..14
  w.Pass();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int row = 2 * static_cast<int>(i) + 1;
    for (int kind = 0; kind < 7; ++kind) {
      const bool allowed = kAllowed[kind].count(cases[i].shown) != 0;
      EXPECT_EQ(TryStepRight(w, kind, row), allowed ? 1 : Refused(kind))
          << "vehicle kind " << kind << " onto tile " << cases[i].shown << " over "
          << cases[i].ground;
    }
  }
}

TEST(FieldPassability, GhostsPassEverythingAndFixedFiguresDoNotTurn) {
  World w;
  w.AddMap(1, 30, 20);
  for (int t = 0; t < 14; ++t) w.SetTile(1, 6, t + 1, t);
  ASSERT_TRUE(w.Start(1, 1, 0));
  w.Pass();
  // A party ghost of any vehicle kind goes anywhere.
  w.Leader().display = field::kRemoved;
  for (int kind = 0; kind < 7; ++kind)
    for (int t = 0; t < 14; ++t)
      EXPECT_EQ(TryStepRight(w, kind, t + 1), 1) << "a ghost of kind " << kind << " onto " << t;
  w.Leader().display = field::kShown;
  // Refused on foot: the fixed animation types stand as they are, the others
  // turn towards the obstacle.
  struct Case {
    int anim, command;
  } cases[] = {{field::kAnimWalk, 5},          {field::kAnimSpinCw, 5},
               {field::kAnimSpinCcw, 5},       {field::kAnimRandom, 5},
               {field::kAnimFixed, -1},        {field::kAnimWalkNoFrames, 5},
               {field::kAnimFixedNoFrames, -1}};
  for (const Case& c : cases) {
    w.Leader().animType = c.anim;
    EXPECT_EQ(TryStepRight(w, field::kOnFoot, kWall + 1), c.command) << "animation " << c.anim;
    EXPECT_EQ(w.Leader().facing, c.command == 5 ? 1 : 2) << "animation " << c.anim;
  }
  w.Leader().animType = field::kAnimWalk;
}

TEST(FieldInputOrder, TheLockAndTheFirstTickKeepThePlayerStill) {
  // An action-key event below the leader, who faces it.
  World w;
  w.AddMap(1, 30, 20);
  w.WriteEvent(8, Pages());
  w.PlaceEvent(1, 10, 11, 8);
  ASSERT_TRUE(w.Start(1, 10, 10));
  // Right after the map entry nothing moves until a tick has passed.
  field::FieldInput up;
  up.directionHeld = [](int d) { return d == 0; };
  w.field->PlayerInput(up);
  EXPECT_EQ(w.Leader().command, field::kNoCommand);
  const int cooldown = w.field->FindEvent(8)->cooldown;
  w.field->Tick();
  EXPECT_EQ(w.field->FindEvent(8)->cooldown, cooldown) << "no event tick on the first";
  w.field->PlayerInput(up);
  EXPECT_EQ(w.Leader().command, 0);
  w.Leader().PlaceAt(10, 10);
  w.Passes(3);

  struct Case {
    int lock;
    bool moves;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    w.state.movementLock = c.lock;
    w.Leader().PlaceAt(10, 10);
    w.Leader().facing = 2;
    const size_t runs = w.field->Runs().size();
    field::FieldInput action;
    action.pendingKey = platform::VK_SPACE;
    w.field->PlayerInput(action);
    EXPECT_EQ(w.field->Runs().size(), runs + (c.moves ? 1 : 0)) << "lock " << c.lock;
    w.field->FindEvent(8)->cooldown = 0;
    w.Leader().PlaceAt(10, 10);
    w.field->PlayerInput(up);
    EXPECT_EQ(w.Leader().command, c.moves ? 0 : field::kNoCommand) << "lock " << c.lock;
  }
  w.state.movementLock = 0;
  w.Leader().PlaceAt(10, 10);
}

TEST(FieldInputOrder, HeldDirectionsAreTestedUpLeftDownRight) {
  // Every set of held directions: the first of up, left, down, right wins.
  World w;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 10, 10));
  w.Pass();
  const int order[] = {0, 3, 2, 1};
  for (int held = 0; held < 16; ++held) {
    int expected = field::kNoCommand;
    for (int d : order) {
      if (held & (1 << d)) {
        expected = d;
        break;
      }
    }
    w.Leader().PlaceAt(10, 10);
    field::FieldInput in;
    in.directionHeld = [held](int d) { return (held & (1 << d)) != 0; };
    w.field->PlayerInput(in);
    EXPECT_EQ(w.Leader().command, expected) << "held mask " << held;
  }
  w.Leader().PlaceAt(10, 10);
}

// Whether each of the four margins lets the view scroll, by the leader's view
// cell and where the view stands on the map.
struct MarginCase {
  const char* what;
  uint32_t kind;
  int w, h, x, y;                         // the map and where it is entered
  bool top, bottom, leftEdge, rightEdge;  // the view stands at that edge
};

TEST(FieldScroll, MarginsAtEveryViewCell) {
  const MarginCase cases[] = {
      {"looping", data::kMapLooping, 64, 64, 30, 30, false, false, false, false},
      {"bounded, inside", data::kMapBounded, 50, 40, 20, 20, false, false, false, false},
      {"bounded, top left", data::kMapBounded, 50, 40, 3, 2, true, false, true, false},
      {"bounded, bottom right", data::kMapBounded, 50, 40, 45, 38, false, true, false, true},
  };
  for (const MarginCase& c : cases) {
    World w;
    w.AddMap(1, c.w, c.h, c.kind);
    ASSERT_TRUE(w.Start(1, c.x, c.y));
    const int sx0 = w.field->ScrollX(), sy0 = w.field->ScrollY();
    for (int row = 0; row < field::kViewRows; ++row) {
      for (int column = 0; column < field::kViewColumns; ++column) {
        w.Leader().PlaceAt((sx0 + column) % c.w, (sy0 + row) % c.h);
        w.field->RecomputeMargins();
        const bool up = row < 8 && !c.top;
        const bool right = column > 8 && !c.rightEdge;
        const bool down = row > 6 && !c.bottom;
        const bool left = column < 10 && !c.leftEdge;
        EXPECT_EQ(w.field->Margin(0), up) << c.what << " up at " << column << "," << row;
        EXPECT_EQ(w.field->Margin(1), right) << c.what << " right at " << column << "," << row;
        EXPECT_EQ(w.field->Margin(2), down) << c.what << " down at " << column << "," << row;
        EXPECT_EQ(w.field->Margin(3), left) << c.what << " left at " << column << "," << row;
      }
    }
  }
}

TEST(FieldScroll, WalkingDownAndBackUpTheViewKeepsFollowing) {
  // Entered at view row 6: the first step down takes the leader to row 7
  // without scrolling; from there the view follows every step, down and up.
  World w;
  w.AddMap(1, 40, 60);
  ASSERT_TRUE(w.Start(1, 20, 30));
  ASSERT_EQ(w.field->ScrollY(), 24);
  std::vector<int> scroll, row;
  for (int d : {2, 2, 2, 2, 0, 0, 0, 0, 0, 0}) {
    w.Step(d);
    scroll.push_back(w.field->ScrollY());
    row.push_back(w.Leader().y - w.field->ScrollY());
  }
  EXPECT_EQ(w.Leader().y, 30 - 2);
  EXPECT_EQ(scroll, (std::vector<int>{24, 25, 26, 27, 26, 25, 24, 23, 22, 21}));
  EXPECT_EQ(row, (std::vector<int>{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  // Sideways the leader stays on column 9 both ways.
  for (int d : {1, 1, 3, 3, 3}) {
    w.Step(d);
    EXPECT_EQ(w.Leader().x - w.field->ScrollX(), 9) << "after a step " << d;
  }
  EXPECT_EQ(w.field->ScrollX(), 10);
}

// A map whose encounter slots are given as {slot, party, steps}.
struct Slot {
  int slot, party, steps;
};
void AddEncounterMap(World& w, std::initializer_list<Slot> slots) {
  data::MapRecord& m = w.AddMap(1, 30, 20);
  for (const Slot& s : slots) {
    m.encounters[static_cast<size_t>(s.slot)] = static_cast<uint16_t>(s.party | (s.steps << 9));
    w.databases.enemyParties[static_cast<size_t>(s.party - 1)].terrain = kGrass;
    w.databases.enemyParties[static_cast<size_t>(s.party - 1)].count = 1;
  }
}

// The test after each step, made until a battle starts: the step it fired on.
int FiringStep(World& w) {
  for (int n = 1; n <= 200; ++n) {
    w.field->RandomEncounterTest();
    if (!w.field->Encounters().empty()) return n;
  }
  return -1;
}

TEST(FieldEncounters, EveryThresholdFromStepsLessSpreadToStepsPlusSpreadOccurs) {
  // The counter meets a fresh threshold after each step, so a slot fires on
  // the first step that reaches that step's threshold: on any step from
  // s - spread to s + spread, the last only when every earlier draw was high.
  struct Case {
    int vehicle, steps, seeds;
    std::set<int> firing;
  } cases[] = {
      {field::kOnFoot, 10, 60, {9, 10, 11}},
      {field::kOnFoot, 5, 60, {4, 5, 6}},  // the spread is at least 1
      {field::kOnFoot, 20, 300, {18, 19, 20, 21, 22}},
      {field::kWagon, 10, 200, {18, 19, 20, 21, 22}},
      {field::kSled, 10, 200, {18, 19, 20, 21, 22}},  // doubled: 18, 20 or 22
  };
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int seed = 1; seed <= c.seeds; ++seed) {
      World w;
      AddEncounterMap(w, {{4, 2, c.steps}});
      ASSERT_TRUE(w.Start(1, 5, 5));
      w.Leader().vehicle = c.vehicle;
      game::Random::Seed(static_cast<uint32_t>(seed));
      seen.insert(FiringStep(w));
    }
    EXPECT_EQ(seen, c.firing) << "steps " << c.steps << ", vehicle kind " << c.vehicle;
  }
}

// The test's draws replayed on the shared generator: one discarded, ten for
// the slot order, one threshold per slot looked at. The step and the party of
// the first slot that fires.
std::pair<int, int> ExpectedEncounter(uint32_t seed, const std::array<uint16_t, 10>& slots) {
  game::Random::Seed(seed);
  for (int counter = 1; counter <= 200; ++counter) {
    game::Random::Next();
    std::array<int, 10> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) std::swap(order[i], order[game::Random::Next() % 10]);
    for (int k : order) {
      const int party = slots[k] & 0x1FF, steps = slots[k] >> 9;
      if (party == 0 || steps == 0) continue;
      const int spread = std::max(1, steps / 10);
      const int threshold = steps + game::Random::Next() % (2 * spread + 1) - spread;
      if (counter >= threshold) return {counter, party};
    }
  }
  return {-1, 0};
}

TEST(FieldEncounters, TheDrawsAreOneDiscardedThenTheOrderThenTheThresholds) {
  // Two slots close enough that the slot order decides which fires.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    World w;
    AddEncounterMap(w, {{2, 3, 12}, {7, 5, 11}});
    ASSERT_TRUE(w.Start(1, 5, 5));
    const std::pair<int, int> expected = ExpectedEncounter(seed, w.Map(1).encounters);
    game::Random::Seed(seed);
    const int step = FiringStep(w);
    ASSERT_EQ(w.field->Encounters().size(), 1u) << seed;
    EXPECT_EQ(step, expected.first) << "seed " << seed;
    EXPECT_EQ(w.field->Encounters()[0].party, expected.second) << "seed " << seed;
  }
}

TEST(FieldEncounters, TheCounterAndTheTerrainItIsTestedOn) {
  // The counter runs on while the party flies or leaves a vehicle, up to
  // 10000; a battle then comes on the first step that counts.
  {
    World w;
    AddEncounterMap(w, {{1, 2, 10}});
    ASSERT_TRUE(w.Start(1, 5, 5));
    game::Random::Seed(3);
    for (int kind : {field::kBalloon, field::kAirship}) {
      w.Leader().vehicle = kind;
      for (int i = 0; i < 15; ++i) w.field->RandomEncounterTest();
    }
    w.Leader().vehicle = field::kOnFoot;
    w.Leader().movementType = field::kMoveLeaving;
    for (int i = 0; i < 15; ++i) w.field->RandomEncounterTest();
    EXPECT_TRUE(w.field->Encounters().empty());
    EXPECT_EQ(w.field->EncounterSteps(), 45);
    w.Leader().movementType = field::kMovePlayer;
    w.field->RandomEncounterTest();
    ASSERT_EQ(w.field->Encounters().size(), 1u);
    EXPECT_EQ(w.field->Encounters()[0].step, 46);
  }
  {
    World w;
    w.AddMap(1, 30, 20);
    ASSERT_TRUE(w.Start(1, 5, 5));
    for (int i = 0; i < 10010; ++i) w.field->RandomEncounterTest();
    EXPECT_EQ(w.field->EncounterSteps(), 10000);
  }
  // The map's own tile counts, not the tile a character below shows there.
  for (int partyTerrain : {kGrass, kSnow}) {
    World w;
    AddEncounterMap(w, {{0, 1, 3}});
    w.databases.enemyParties[0].terrain = static_cast<uint8_t>(partyTerrain);
    field::EventPageTable snow = Pages();
    snow.SetLayer(0, 0);
    snow.SetGraphic(0, 256 + kSnow);
    w.WriteEvent(9, snow);
    w.PlaceEvent(1, 6, 5, 9);
    ASSERT_TRUE(w.Start(1, 5, 5));
    w.Pass();
    w.Leader().PlaceAt(6, 5);
    for (int i = 0; i < 30; ++i) w.field->RandomEncounterTest();
    EXPECT_EQ(w.field->Encounters().empty(), partyTerrain == kSnow) << partyTerrain;
  }
}

TEST(FieldEncounters, OnlyAShownLeaderWithoutARouteIsTested) {
  struct Case {
    const char* what;
    int display;
    bool route;
    int counted;
  } cases[] = {{"shown", field::kShown, false, 3},
               {"hidden", field::kHidden, false, 0},
               {"a ghost", field::kRemoved, false, 0},
               {"on a route", field::kShown, true, 0}};
  for (const Case& c : cases) {
    World w;
    w.AddMap(1, 30, 20);
    ASSERT_TRUE(w.Start(1, 5, 5));
    w.Pass();
    w.Leader().display = c.display;
    if (c.route) {
      w.Leader().AttachRoute(field::Bytes{1, 1, 1});
      for (int i = 0; i < 30; ++i) w.Pass();
      w.Leader().display = c.display;
    } else {
      for (int i = 0; i < 3; ++i) w.Step(1);
    }
    EXPECT_EQ(w.Leader().x, 8) << c.what;
    EXPECT_EQ(w.field->EncounterSteps(), c.counted) << c.what;
  }
}

// Walks one step right with passes of the main loop's shape; says whether a
// tick reported the party wiped out.
bool StepReportingWipe(World& w) {
  field::FieldInput in;
  in.directionHeld = [](int d) { return d == 1; };
  w.field->PlayerInput(in);
  bool wiped = false;
  for (int i = 0; i < 40 && w.Leader().command != field::kNoCommand; ++i) {
    bool now = false;
    w.field->Tick(&now);
    wiped = wiped || now;
  }
  return wiped;
}

TEST(FieldParty, APartyWipedOutByPoisonMeetsNoEncounter) {
  // An encounter every step; the only member poisoned with 5 HP or 30.
  struct Case {
    int hp;
    bool wiped;
  } cases[] = {{5, true}, {30, false}};
  for (const Case& c : cases) {
    World w;
    AddEncounterMap(w, {{0, 1, 1}});
    w.members[0].status = data::kStatusPoison;
    w.members[0].hp = static_cast<int16_t>(c.hp);
    game::Random::Seed(7);
    ASSERT_TRUE(w.Start(1, 5, 5));
    w.Pass();
    bool wiped = false;
    for (int i = 0; i < 3; ++i) wiped = StepReportingWipe(w) || wiped;
    EXPECT_EQ(w.Leader().x, 8) << c.hp;
    EXPECT_EQ(wiped, c.wiped) << c.hp;
    EXPECT_EQ(w.field->PartyWipedOut(), c.wiped) << c.hp;
    // The survivor meets the battle within these steps; the fallen party's
    // steps stop before the test (not even counted).
    EXPECT_EQ(w.field->Encounters().empty(), c.wiped) << c.hp;
    if (c.wiped) {
      EXPECT_EQ(w.field->EncounterSteps(), 0);
    }
  }
}

TEST(FieldParty, PoisonHurtsOnlyMembersOfThePartyWithHpLeft) {
  World w;
  w.partySize = 2;
  w.members[0].status = data::kStatusPoison;
  w.members[0].hp = 30;
  w.members[1].status = data::kStatusPoison;
  w.members[1].hp = 0;
  w.members[2].status = data::kStatusPoison;
  w.members[2].hp = 30;  // not in the party
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Step(1);
  EXPECT_EQ(w.members[0].hp, 25);
  EXPECT_EQ(w.members[1].hp, 0);
  EXPECT_EQ(w.members[2].hp, 30);
  EXPECT_TRUE(w.services.battleMessages.empty());
}

}  // namespace
