// Everything that stands on the field: the party walkers, the vehicles and
// the event characters, with their step, animation and route state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/data/EventFile.h"

namespace field {

// The event file's records as the field knows them.
using data::Bytes;
using data::EventCommandRecord;
using data::EventFile;
using data::EventFileName;
using data::EventFileProblems;
using data::EventHeader;
using data::EventPageTable;
using data::EventReadResult;
using data::EventString;
using data::kCondFlag;
using data::kCondGold;
using data::kCondItem;
using data::kCondParty;
using data::kEventCommandSize;
using data::kEventHeaderSize;
using data::kEventRouteSlots;
using data::kEventTextSlots;
using data::kPageCount;
using data::kTriggerAction;
using data::kTriggerAuto;
using data::kTriggerTouch;
using data::ReadEventFile;
using data::ReadEventHeader;
using data::WriteEventFile;

// Display modes.
constexpr int kShown = 25;
constexpr int kHidden = 26;
constexpr int kRemoved = 27;  // an event: gone; a party walker: a ghost

// Animation types.
constexpr int kAnimWalk = 18;
constexpr int kAnimSpinCw = 19;
constexpr int kAnimSpinCcw = 20;
constexpr int kAnimRandom = 21;
constexpr int kAnimFixed = 22;
constexpr int kAnimWalkNoFrames = 23;
constexpr int kAnimFixedNoFrames = 24;

// Movement types.
constexpr int kMoveStand = 0;
constexpr int kMoveApproach = 1;
constexpr int kMoveFlee = 2;
constexpr int kMoveRandom = 3;
constexpr int kMovePlayer = 5;
constexpr int kMoveBoarding = 6;
constexpr int kMoveLeaving = 7;
constexpr int kMoveAutoWalk = 9;

// Route modes.
constexpr int kRouteRunning = 0;
constexpr int kRouteNone = 28;
constexpr int kRouteRepeat = 29;
constexpr int kRouteBack = 30;
constexpr int kRouteBackAndForth = 31;

// Commands: 0..3 steps, 4..7 turns, 17 a wait; -1 none.
constexpr int kNoCommand = -1;
constexpr int kCommandWait = 17;

// Vehicle kinds.
constexpr int kOnFoot = 0;
constexpr int kWagon = 1;
constexpr int kSled = 2;
constexpr int kBoat = 3;
constexpr int kShip = 4;
constexpr int kBalloon = 5;
constexpr int kAirship = 6;

// Terrain kinds each vehicle kind may enter (bit t = terrain t).
constexpr std::array<uint16_t, 7> kPassMasks{0x0C8F, 0x0481, 0x0004, 0x0030,
                                             0x0060, 0x3DFF, 0x3FFF};
constexpr int kTerrainCounter = 13;

inline bool CanEnter(int vehicle, int terrain) {
  if (vehicle < 0 || vehicle > 6 || terrain < 0 || terrain > 15) return false;
  return (kPassMasks[vehicle] >> terrain) & 1;
}
inline bool HasRear(int vehicle) { return vehicle == kWagon || vehicle == kSled; }
inline bool Airborne(int vehicle) { return vehicle == kBalloon || vehicle == kAirship; }

constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};

struct MapCharacter {
  virtual ~MapCharacter() = default;

  int x = -1, y = -1;
  int targetX = -1, targetY = -1;
  int onScreen = 0;
  uint16_t eventNumber = 0;
  int oneShot = 2;
  int facing = 2;
  int movementType = kMovePlayer;
  int command = kNoCommand;
  int graphic = 0;
  int reserved = 0;
  int phase = 0;
  int animCounter = 0;
  int animFrame = 0;
  int layer = 1;
  int speed = 2;
  int speedCounter = 0;
  int vehicle = kOnFoot;
  int animType = kAnimWalk;
  int display = kShown;
  int cooldown = 1;
  int routeLength = 0;
  int routePos = 0;
  int routeMode = kRouteNone;
  int routeStep = 1;
  Bytes route;

  virtual bool IsEventCharacter() const { return false; }

  bool IsRemovedEvent() const { return display == kRemoved && eventNumber != 0; }
  bool HasRoute() const { return routeMode != kRouteNone; }
  bool Stepping() const { return command >= 0 && command <= 3; }
  // Stands on a cell: nothing under way.
  bool OnCell() const { return command == kNoCommand && phase == 0; }

  void AttachRoute(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
      ClearRoute();
      return;
    }
    route.assign(bytes.begin(), bytes.end());
    routeLength = static_cast<int>(route.size());
    routeMode = kRouteRunning;
    routePos = 0;
    routeStep = 1;
  }
  void ClearRoute() {
    route.clear();
    routeLength = 0;
    routePos = 0;
    routeMode = kRouteNone;
    routeStep = 1;
  }
  // Stands still at (cx, cy).
  void PlaceAt(int cx, int cy) {
    x = targetX = cx;
    y = targetY = cy;
    command = kNoCommand;
    phase = 0;
  }
};

// A character of an event: a MapCharacter with its page table and routes.
struct EventCharacter : MapCharacter {
  int resumeIndex = 0;
  int currentPage = -1;
  EventPageTable pages;
  std::array<Bytes, kPageCount> pageRoutes;

  bool IsEventCharacter() const override { return true; }
  int Trigger() const { return currentPage >= 0 ? pages.trigger(currentPage) : kTriggerAction; }
};

}  // namespace field
