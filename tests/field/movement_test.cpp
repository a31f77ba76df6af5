// The field's map, movement, routes, vehicles and encounters, driven through
// main-loop passes on small worlds built in memory.
#include <gtest/gtest.h>

#include "game/common/Random.h"
#include "tests/field/FieldWorld.h"

namespace {

using namespace fieldtest;
using field::MapCharacter;

// The view is 20 by 15 cells and entry puts the leader at column 9, row 6: (20,20) gives (11,14).
// A bounded map clamps the origin, here to 50 - 20 = 30 and 40 - 15 = 25; a looping one wraps it,
// so x = 2 gives 2 - 9 + 64 = 57.
TEST(FieldMap, ScrollOriginOnEntry) {
  struct Case {
    uint32_t kind;
    int w, h, x, y, sx, sy;
  } cases[] = {
      {data::kMapBounded, 50, 40, 3, 2, 0, 0},
      {data::kMapBounded, 50, 40, 45, 38, 30, 25},
      {data::kMapBounded, 50, 40, 20, 20, 11, 14},
      {data::kMapLooping, 64, 64, 2, 3, 57, 61},
      {data::kMapLooping, 64, 64, 40, 40, 31, 34},
      // Smaller than the view: the origin stays at the map's corner.
      {data::kMapBounded, 10, 8, 9, 7, 0, 0},
  };
  for (const Case& c : cases) {
    World w;
    w.AddMap(1, c.w, c.h, c.kind);
    ASSERT_TRUE(w.Start(1, c.x, c.y));
    EXPECT_EQ(w.field->ScrollX(), c.sx) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    EXPECT_EQ(w.field->ScrollY(), c.sy) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

TEST(FieldMap, RefusedEntriesChangeNothing) {
  World w;
  w.AddMap(1, 30, 20);
  w.AddMap(2, 10, 10, data::kMapArea);
  w.AddMap(3, 0, 0);  // absent
  ASSERT_TRUE(w.Start(1, 5, 5));
  // Map numbers out of range, an area, an absent map, and cells just off the 30 by 20 map, where x
  // ends at 29 and y at 19.
  for (auto [m, x, y] : std::vector<std::tuple<int, int, int>>{
           {-1, 0, 0}, {500, 0, 0}, {2, 1, 1}, {3, 0, 0}, {1, 30, 0}, {1, 0, 20}, {1, -1, 3}}) {
    EXPECT_FALSE(w.field->EnterMap(m, x, y)) << m << " " << x << "," << y;
    EXPECT_EQ(w.field->CurrentMap(), 1);
    EXPECT_EQ(w.Leader().x, 5);
  }
}

// The children form a sibling chain, 2 then 3 then 5, and a later one replaces an earlier one.
// Area 2 spans 0 to 9 and area 3 spans 5 to 14, so (7,7) becomes 3. Area 4 also covers (1,1) but
// hangs below area 2 and is not applied.
TEST(FieldMap, AreasLaterChildWinsAndGrandchildrenAreSkipped) {
  World w;
  data::MapRecord& parent = w.AddMap(1, 30, 20);
  parent.firstChild = 2;
  data::MapRecord& a = w.AddMap(2, 10, 10, data::kMapArea);
  a.areaX = 0, a.areaY = 0, a.nextSibling = 3, a.firstChild = 4;
  data::MapRecord& b = w.AddMap(3, 10, 10, data::kMapArea);
  b.areaX = 5, b.areaY = 5, b.nextSibling = 5;
  data::MapRecord& grandchild = w.AddMap(4, 3, 3, data::kMapArea);
  grandchild.areaX = 0, grandchild.areaY = 0;
  data::MapRecord& outside = w.AddMap(5, 4, 4, data::kMapArea);
  outside.areaX = 28, outside.areaY = 18;  // cut at the map's edge
  ASSERT_TRUE(w.Start(1, 15, 15));
  EXPECT_EQ(w.field->AreaAt(1, 1), 2);
  EXPECT_EQ(w.field->AreaAt(7, 7), 3);  // the overlap belongs to the later area
  EXPECT_EQ(w.field->AreaAt(14, 14), 3);
  EXPECT_EQ(w.field->AreaAt(15, 15), 1);
  EXPECT_EQ(w.field->AreaAt(29, 19), 5);
}

// Directions in these tests are 0 up, 1 right, 2 down and 3 left; adding 4 makes the command a
// turn on the spot.
TEST(FieldMovement, LeaderStepsRightThreeCells) {
  World w;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 3, 5));
  for (int i = 0; i < 3; ++i) w.Step(1);
  EXPECT_EQ(w.Leader().x, 6);
  EXPECT_EQ(w.Leader().y, 5);
  EXPECT_EQ(w.Leader().facing, 1);
}

TEST(FieldMovement, SpeedTwoCrossesACellInEightTicks) {
  World w;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 3, 5));
  // Only the gaps between arrivals are compared, since the first arrival also depends on when the
  // walk began. Eight ticks for 32 pixels are 4 pixels a tick.
  std::vector<uint64_t> arrivals;
  int x = w.Leader().x;
  for (int i = 0; i < 40; ++i) {
    w.Pass(1);
    if (w.Leader().x != x) {
      x = w.Leader().x;
      arrivals.push_back(w.field->Ticks());
    }
  }
  ASSERT_GE(arrivals.size(), 3u);
  EXPECT_EQ(arrivals[1] - arrivals[0], 8u);
  EXPECT_EQ(arrivals[2] - arrivals[1], 8u);
}

TEST(FieldMovement, ViewScrollsAndStopsAtABoundedEdge) {
  World w;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 5, 7));
  ASSERT_EQ(w.field->ScrollX(), 0);
  std::vector<int> scrolls;
  // scrolls[i] belongs to x = 6 + i, so scrolls[13] is taken at x = 19, where the origin reaches
  // 10. 24 steps reach x = 29; the last six push against the edge and change nothing.
  for (int i = 0; i < 30; ++i) {
    w.Step(1);
    scrolls.push_back(w.field->ScrollX());
  }
  // The leader walks to column 9 of the view, the view follows up to its edge
  // (30 - 20), then the leader goes on alone up to the map's last column.
  EXPECT_EQ(scrolls[3], 0);  // x = 9: column 9
  EXPECT_EQ(scrolls[4], 1);  // x = 10, still at column 9
  EXPECT_EQ(scrolls[13], 10);
  EXPECT_EQ(w.field->ScrollX(), 10);
  EXPECT_EQ(w.Leader().x, 29);
  EXPECT_EQ(w.field->PixelX(), 320);
}

TEST(FieldMovement, LoopingMapWrapsWithoutASeam) {
  World w;
  w.AddMap(1, 64, 64, data::kMapLooping);
  // The origin is 57, so the view lies across the seam from the start: it shows columns 57 to 63,
  // then 0 to 12.
  ASSERT_TRUE(w.Start(1, 2, 3));
  for (int i = 0; i < 3; ++i) w.Step(3);
  EXPECT_EQ(w.Leader().x, 63);
  w.Step(3);
  EXPECT_EQ(w.Leader().x, 62);
  // The view wraps with the leader: it stays at its column.
  EXPECT_EQ((w.Leader().x - w.field->ScrollX() + 64) % 64, 9);
  for (int i = 0; i < 4; ++i) w.Step(1);
  EXPECT_EQ(w.Leader().x, 2);
}

TEST(FieldMovement, TerrainBlocksByVehicleKind) {
  struct Case {
    int vehicle, terrain;
    bool moves;
    int command;  // after the refused step: a turn (d + 4) or none
  } cases[] = {
      {field::kOnFoot, kShallows, false, 5}, {field::kWagon, kShallows, false, -1},
      {field::kOnFoot, kGrass, true, -1},    {field::kBoat, kShallows, true, -1},
      {field::kBoat, kGrass, false, 5},      {field::kBalloon, kWall, false, 5},
      {field::kAirship, kWall, true, -1},    {field::kSled, kSnow, true, -1},
  };
  for (const Case& c : cases) {
    World w;
    w.AddMap(1, 30, 20);
    w.SetTile(1, 6, 5, c.terrain);
    ASSERT_TRUE(w.Start(1, 5, 5));
    w.Pass();
    MapCharacter& leader = w.Leader();
    leader.vehicle = c.vehicle;
    leader.facing = 2;
    w.field->StartStep(leader, 1);
    // A refused walker, boat or balloon gets the turn 1 + 4 = 5 and already faces right; a refused
    // wagon gets no command and keeps facing down.
    EXPECT_EQ(leader.command, c.moves ? 1 : c.command) << c.vehicle << " on " << c.terrain;
    if (!c.moves) {
      EXPECT_EQ(leader.facing, c.command == 5 ? 1 : 2) << c.vehicle << " on " << c.terrain;
      w.Passes(10);
      EXPECT_EQ(leader.x, 5);
    }
  }
}

TEST(FieldMovement, WalkingIntoABoundedEdgeNeitherMovesNorTurns) {
  World w;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 0, 0));
  w.Pass();
  w.Leader().facing = 2;
  // Unlike refused terrain, which turns a walker towards it, the map's edge gives no command and
  // leaves the old facing.
  w.field->StartStep(w.Leader(), 3);
  EXPECT_EQ(w.Leader().command, field::kNoCommand);
  EXPECT_EQ(w.Leader().facing, 2);
}

TEST(FieldMovement, FollowersRetraceTheLeader) {
  World w;
  w.partySize = 3;
  w.AddMap(1, 30, 20);
  w.SetTile(1, 8, 6, kWall);  // followers on foot pass it: they never test terrain
  ASSERT_TRUE(w.Start(1, 6, 5));
  w.Pass();
  // An airship may enter the wall at (8,6), so the leader can draw the followers over it; after
  // the last step walker 1 stands on that cell.
  w.Leader().vehicle = field::kAirship;
  w.Step(1);  // (7,5)
  w.Step(1);  // (8,5)
  w.Step(2);  // (8,6)
  EXPECT_EQ(w.Leader().x, 8);
  EXPECT_EQ(w.Leader().y, 6);
  EXPECT_EQ(w.field->Walker(1).x, 8);
  EXPECT_EQ(w.field->Walker(1).y, 5);
  EXPECT_EQ(w.field->Walker(2).x, 7);
  EXPECT_EQ(w.field->Walker(2).y, 5);
  w.Step(3);
  EXPECT_EQ(w.field->Walker(1).x, 8);
  EXPECT_EQ(w.field->Walker(1).y, 6);
}

TEST(WalkingParty, WalkerListFollowsTheParty) {
  World w;
  w.partySize = 3;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 6, 5));
  EXPECT_EQ(w.field->WalkersShown(), 3);
  const uint8_t order[] = {2, 0};
  w.field->SetWalkerList(order);
  // Compares addresses: the player character is the walker of the first hero listed, the same
  // object and not a copy.
  EXPECT_EQ(&w.field->PlayerCharacter(), &w.field->HeroWalker(2));
  EXPECT_EQ(w.field->WalkersListed(), 2);
  EXPECT_EQ(w.field->WalkersShown(), 2);
  w.field->SetWalkerList({});
  EXPECT_EQ(w.field->WalkersShown(), 1);  // the field always has a player character
}

// Runs a route on an event character standing in view and returns the cells
// it stood on after each completed movement.
std::vector<std::pair<int, int>> WalkRoute(const field::Bytes& route, int moves,
                                           bool* ended = nullptr) {
  World w;
  w.AddMap(1, 30, 20);
  field::EventPageTable pages = Pages();
  w.WriteEvent(7, pages, {route, {}, {}, {}});
  w.PlaceEvent(1, 10, 10, 7);
  EXPECT_TRUE(w.Start(1, 3, 3));
  field::EventCharacter* e = w.field->FindEvent(7);
  EXPECT_NE(e, nullptr);
  std::vector<std::pair<int, int>> cells;
  // The limit of 2000 passes ends the loop for a route that keeps going without completing a step.
  int guard = 0;
  while (static_cast<int>(cells.size()) < moves && e->HasRoute() && ++guard < 2000) {
    // Stepping is read before the pass and the command after it, so a cell is recorded on the pass
    // that completes a step, which a turn never does.
    const bool moving = e->Stepping();
    w.Pass();
    if (moving && e->command == field::kNoCommand) cells.push_back({e->x, e->y});
  }
  if (ended) *ended = !e->HasRoute();
  return cells;
}

TEST(FieldRoutes, ForwardBackAndRepeat) {
  using Cells = std::vector<std::pair<int, int>>;
  bool ended = false;
  // 30 retraces the steps made so far and ends: two up from (10,10), then two down. The limit of
  // 10 is not reached; the route itself ends the walk.
  EXPECT_EQ(WalkRoute({0, 0, 30}, 10, &ended), (Cells{{10, 9}, {10, 8}, {10, 9}, {10, 10}}));
  EXPECT_TRUE(ended);
  // 31 goes forth and back without end, so here the move limit stops the walk and ended is false.
  EXPECT_EQ(WalkRoute({0, 31}, 5, &ended), (Cells{{10, 9}, {10, 10}, {10, 9}, {10, 10}, {10, 9}}));
  EXPECT_FALSE(ended);
  // 29 starts the route over. Alone, as in the next call, it has no step to repeat and the route
  // ends.
  EXPECT_EQ(WalkRoute({1, 29}, 3, &ended), (Cells{{11, 10}, {12, 10}, {13, 10}}));
  EXPECT_EQ(WalkRoute({29}, 3, &ended), Cells{});
  EXPECT_TRUE(ended);
  // An unknown byte is skipped; turns and display codes take no cell.
  EXPECT_EQ(WalkRoute({40, 5, 26, 2}, 3, &ended), (Cells{{10, 11}}));
  EXPECT_TRUE(ended);
}

TEST(FieldRoutes, RelativeCodes) {
  // Player facing left (3), the character facing up (0).
  struct Case {
    uint8_t code;
    int command;
  } cases[] = {{8, 3},  {9, 1},  {10, 0}, {11, 2}, {12, 7},
               {13, 5}, {14, 4}, {15, 6}, {16, 0}, {17, 17}};
  for (const Case& c : cases) {
    World w;
    w.AddMap(1, 30, 20);
    ASSERT_TRUE(w.Start(1, 3, 3));
    w.Pass();
    w.Leader().facing = 3;
    MapCharacter e;
    e.eventNumber = 9;
    // Position and target are equal while a character stands still. This one is not among the
    // map's events, so RouteStep is called on it directly.
    e.x = e.targetX = 10;
    e.y = e.targetY = 10;
    e.facing = 0;
    e.AttachRoute(field::Bytes{c.code});
    // Codes 12 to 15 give the commands of 8 to 11 plus 4, turns instead of steps: 8 gives 3 and 12
    // gives 7. 17 comes out as it went in.
    w.field->RouteStep(e, 3, 3);
    EXPECT_EQ(e.command, c.command) << int(c.code);
  }
}

TEST(FieldRoutes, LeaderRouteCopiesDisplayToWalkers) {
  World w;
  w.partySize = 2;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Pass();
  // A display code, a step right and another display code. Twelve passes use up the route, and
  // walker 1 must end with the same display as the leader.
  w.Leader().AttachRoute(field::Bytes{26, 1, 25});
  for (int i = 0; i < 12; ++i) w.Pass();
  EXPECT_EQ(w.Leader().x, 6);
  EXPECT_FALSE(w.Leader().HasRoute());
  EXPECT_EQ(w.Leader().display, field::kShown);
  EXPECT_EQ(w.field->Walker(1).display, field::kShown);
}

TEST(FieldMovement, ApproachAndFleeHeadForOrAwayFromThePlayer) {
  for (int type : {field::kMoveApproach, field::kMoveFlee}) {
    World w;
    w.AddMap(1, 30, 20);
    field::EventPageTable pages = Pages();
    pages.SetMovement(0, type);
    w.WriteEvent(3, pages);
    w.PlaceEvent(1, 12, 10, 3);
    ASSERT_TRUE(w.Start(1, 5, 5));
    game::Random::Seed(5);
    w.Passes(400);
    field::EventCharacter* e = w.field->FindEvent(3);
    // The distance starts at 7 + 5 = 12 and the leader stands still, so at most 3 means the event
    // came closer and more than 12 that it went away. The seed makes the draws repeatable.
    const int distance = std::abs(e->x - 5) + std::abs(e->y - 5);
    if (type == field::kMoveApproach) {
      EXPECT_LE(distance, 3);
    } else {
      EXPECT_GT(distance, 12);
    }
  }
}

TEST(FieldMovement, BoatOnLayerZeroCanBeWalkedOnto) {
  World w;
  w.AddMap(1, 30, 20);
  w.SetTile(1, 6, 5, kShallows);
  field::EventPageTable boat = Pages();
  // Shallows refuse a step on foot, so it is the boat on layer 0 that opens the cell.
  boat.SetLayer(0, 0);
  boat.SetVehicle(0, field::kBoat);
  w.WriteEvent(4, boat);
  w.PlaceEvent(1, 6, 5, 4);
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Step(1);
  EXPECT_EQ(w.Leader().x, 6);
  // A wagon may not.
  World v;
  v.AddMap(1, 30, 20);
  v.SetTile(1, 6, 5, kShallows);
  v.WriteEvent(4, boat);
  v.PlaceEvent(1, 6, 5, 4);
  ASSERT_TRUE(v.Start(1, 5, 5));
  v.Pass();
  v.Leader().vehicle = field::kWagon;
  v.Step(1);
  EXPECT_EQ(v.Leader().x, 5);
}

// A world with a vehicle event whose action-key script boards it.
struct VehicleWorld : World {
  explicit VehicleWorld(int kind, int terrainUnder) {
    AddMap(1, 30, 20);
    SetTile(1, 6, 5, terrainUnder);
    field::EventPageTable pages = Pages();
    pages.SetVehicle(0, kind);
    pages.SetGraphic(0, 5);
    WriteEvent(20, pages);
    PlaceEvent(1, 6, 5, 20);
    // Boards only when run for the vehicle itself; c is null when an event runs without a
    // character. The lambda holds this, so the world must not be copied.
    script = [this](const field::EventFile&, int, int, field::EventCharacter* c) {
      if (c && c->eventNumber == 20) field->Board(*c);
    };
  }
};

TEST(FieldVehicles, BoardSailAndLeaveABoat) {
  VehicleWorld w(field::kBoat, kShallows);
  for (int x = 7; x < 12; ++x) w.SetTile(1, x, 5, kShallows);
  w.partySize = 2;
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Passes(3);
  w.Leader().facing = 1;
  w.Pass(-1, platform::VK_SPACE);  // the boat's script boards it
  EXPECT_EQ(w.state.movementLock, 1);
  // Boarding takes a number of passes, during which lock 1 is set; it is released once the party
  // rides.
  for (int i = 0; i < 40 && !w.field->Riding(); ++i) w.Pass();
  ASSERT_TRUE(w.field->Riding());
  EXPECT_EQ(w.state.movementLock, 0);
  EXPECT_EQ(w.Leader().vehicle, field::kBoat);
  EXPECT_EQ(w.Leader().eventNumber, 0);
  // While ridden, the boat is kept in slot 0 under its event number and is gone from the map's
  // events; the leader takes on its vehicle kind.
  EXPECT_EQ(w.field->Slot(0).eventNumber, 20);
  EXPECT_EQ(w.field->FindEvent(20), nullptr);
  // The boat stood in front of the party: riding it starts there.
  EXPECT_EQ(w.Leader().x, 6);
  w.Step(1);
  w.Step(1);
  EXPECT_EQ(w.Leader().x, 8);
  // Leaving towards water is refused; towards grass the party steps out.
  w.Step(0);  // turn up: (8,4) is grass
  ASSERT_EQ(w.Leader().x, 8);
  w.Leader().facing = 1;
  // The cell ahead, (9,5), is still water, so there is nowhere to step out.
  EXPECT_FALSE(w.field->LeaveVehicle());
  w.Leader().facing = 0;
  w.Pass(-1, platform::VK_RETURN);
  for (int i = 0; i < 40 && w.state.movementLock != 0; ++i) w.Pass();
  EXPECT_FALSE(w.field->Riding());
  EXPECT_EQ(w.Leader().y, 4);
  EXPECT_EQ(w.Leader().vehicle, field::kOnFoot);
  EXPECT_EQ(w.Leader().movementType, field::kMovePlayer);
  // The boat stays at x = 8, where the party left it, and keeps its slot and event number.
  EXPECT_EQ(w.field->Slot(0).character->x, 8);
  EXPECT_EQ(w.field->Slot(0).character->eventNumber, 20);
}

TEST(FieldVehicles, AirshipLandsOnlyOnWagonOrSledGround) {
  struct Case {
    // under is the ship's cell, front the one the party would step onto. Both must allow it: a
    // wall below fails with grass ahead, and grass below fails with shallows ahead.
    int under, front;
    bool lands;
  } cases[] = {{kWall, kGrass, false},
               {kSnow, kGrass, true},
               {kGrass, kShallows, false},
               {7, kGrass, true},
               {8, kGrass, false}};
  for (const Case& c : cases) {
    VehicleWorld w(field::kAirship, kGrass);
    ASSERT_TRUE(w.Start(1, 5, 5));
    w.Passes(3);
    w.Leader().facing = 1;
    w.Pass(-1, platform::VK_SPACE);
    for (int i = 0; i < 40 && !w.field->Riding(); ++i) w.Pass();
    ASSERT_TRUE(w.field->Riding());
    EXPECT_EQ(w.Leader().layer, 2);
    w.SetTile(1, 6, 5, c.under);
    w.SetTile(1, 7, 5, c.front);
    w.field->EnterMap(1, 6, 5);  // the map's cells afresh; the ship stays in its slot
    w.Pass();
    w.Leader().facing = 1;
    EXPECT_EQ(w.field->LeaveVehicle(), c.lands) << c.under << " / " << c.front;
  }
}

TEST(FieldVehicles, SlotVehicleTravelsToAnotherMap) {
  VehicleWorld w(field::kShip, 5);
  w.AddMap(2, 40, 40, data::kMapLooping, 5);
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.Passes(3);
  w.Leader().facing = 1;
  w.Pass(-1, platform::VK_SPACE);
  for (int i = 0; i < 40 && !w.field->Riding(); ++i) w.Pass();
  ASSERT_TRUE(w.field->Riding());
  // Entering another map while riding takes the ship along: the slot's map becomes 2 and the
  // leader is still a ship there.
  ASSERT_TRUE(w.field->EnterMap(2, 10, 11));
  EXPECT_EQ(w.field->Slot(0).map, 2u);
  EXPECT_EQ(w.Leader().x, 10);
  EXPECT_EQ(w.Leader().vehicle, field::kShip);
  // Back on map 1 the ship's cell does not make a second ship.
  ASSERT_TRUE(w.field->EnterMap(1, 6, 5));
  EXPECT_EQ(w.field->FindEvent(20), nullptr);
}

TEST(WalkingEncounters, StepsTenFireBetweenNineAndEleven) {
  struct Case {
    int vehicle, low, high;
  } cases[] = {{field::kOnFoot, 9, 11}, {field::kWagon, 18, 22}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      World w;
      data::MapRecord& m = w.AddMap(1, 200, 20, data::kMapLooping);
      // The low nine bits are the party, the bits above them the step count: 7 + 10 * 512 = 5127
      // is party 7 after about 10 steps. A wagon doubles the range, from 9 to 11 up to 18 to 22.
      m.encounters[3] = static_cast<uint16_t>(7 | (10 << 9));
      // Parties count from 1 and this table from 0, so party 7 is entry 6. Its terrain has to
      // match the ground walked on.
      w.databases.enemyParties[6].terrain = kGrass;
      w.databases.enemyParties[6].count = 1;
      game::Random::Seed(seed);
      ASSERT_TRUE(w.Start(1, 5, 5));
      w.Pass();
      w.Leader().vehicle = c.vehicle;
      int steps = 0;
      while (w.field->Encounters().empty() && steps < 60) {
        w.Step(1);
        ++steps;
      }
      ASSERT_EQ(w.field->Encounters().size(), 1u) << seed;
      EXPECT_EQ(w.field->Encounters()[0].party, 7);
      EXPECT_GE(steps, c.low) << seed;
      EXPECT_LE(steps, c.high) << seed;
      EXPECT_EQ(w.field->EncounterSteps(), 0);
    }
  }
}

TEST(WalkingEncounters, TerrainMustMatchAndAirshipsMeetNothing) {
  World w;
  data::MapRecord& m = w.AddMap(1, 200, 20, data::kMapLooping);
  m.encounters[0] = static_cast<uint16_t>(1 | (3 << 9));
  w.databases.enemyParties[0].terrain = kSnow;
  ASSERT_TRUE(w.Start(1, 5, 5));
  for (int i = 0; i < 20; ++i) w.Step(1);
  EXPECT_TRUE(w.field->Encounters().empty());
  // Now the ground matches the party's terrain, yet the airship meets nothing. The same twenty
  // steps on foot do bring an encounter, so the vehicle is what made the difference.
  for (int x = 0; x < 200; ++x) w.SetTile(1, x, 5, kSnow);
  w.field->EnterMap(1, 30, 5);
  w.Pass();
  w.Leader().vehicle = field::kAirship;
  for (int i = 0; i < 20; ++i) w.Step(1);
  EXPECT_TRUE(w.field->Encounters().empty());
  w.Leader().vehicle = field::kOnFoot;
  for (int i = 0; i < 20; ++i) w.Step(1);
  EXPECT_FALSE(w.field->Encounters().empty());
}

TEST(WalkingEncounters, EnteringAnotherAreaRestartsTheCount) {
  World w;
  data::MapRecord& m = w.AddMap(1, 60, 20);
  m.firstChild = 2;
  data::MapRecord& area = w.AddMap(2, 10, 20, data::kMapArea);
  area.areaX = 20, area.areaY = 0;
  ASSERT_TRUE(w.Start(1, 10, 5));
  // Nine steps end at x = 19, the last cell before the area. The tenth sets the count to 0 and is
  // not counted itself.
  for (int i = 0; i < 9; ++i) w.Step(1);
  EXPECT_EQ(w.field->EncounterSteps(), 9);
  w.Step(1);  // onto x = 20: the area
  EXPECT_EQ(w.field->EncounterSteps(), 0);
  EXPECT_EQ(w.field->EncounterArea(), 2);
}

TEST(WalkingParty, PoisonStepDamagesFlashesAndDowns) {
  World w;
  w.partySize = 2;
  w.members[0].status = data::kStatusPoison;
  w.members[0].hp = 7;
  w.members[1].status = data::kStatusPoison;
  w.members[1].hp = 30;
  w.AddMap(1, 30, 20);
  ASSERT_TRUE(w.Start(1, 5, 5));
  w.data.texts.entries[45].text = "!";
  w.members[0].name.Set("A");
  w.Step(1);
  // Each step costs a poisoned member 5 points: 7 to 2, then to 0 rather than -3.
  EXPECT_EQ(w.members[0].hp, 2);
  EXPECT_EQ(w.members[1].hp, 25);
  w.Step(1);
  EXPECT_EQ(w.members[0].hp, 0);
  // The message is the name followed by text entry 45, and only the member who fell gets one.
  EXPECT_EQ(w.services.battleMessages, std::vector<std::string>{"A!"});
  EXPECT_FALSE(w.field->PartyWipedOut());
  // Member 1 still has 20 points but is out of action when paralysed, and with member 0 down
  // nobody is left.
  w.members[1].status |= data::kStatusParalysis;
  EXPECT_TRUE(w.field->PartyWipedOut());
}

}  // namespace
