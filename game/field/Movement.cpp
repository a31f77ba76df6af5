// Steps, phases, routes and the automatic movement types; the party's
// follow-the-leader queue; the per-tick update of event characters.
#include <algorithm>

#include "game/common/Random.h"
#include "game/field/Field.h"

namespace field {

// Moves everything on the field by commands: StartStep accepts, alters or refuses one, and Advance
// carries it out over four phases. StartStep checks the map edge, the view and the terrain, while
// Advance looks for other characters in the occupancy grid as the step proceeds. RouteStep turns a
// route or an automatic movement type into calls of StartStep. Followers repeat the leader's
// earlier commands from followerQueue_, and EventTick runs the whole sequence for an event
// character.
void Field::StartStep(MapCharacter& c, int d) {
  if (c.IsRemovedEvent()) return;
  c.command = d;
  if (d == kNoCommand) return;
  if (d >= 4 && d <= 7) {
    c.facing = d - 4;
    return;
  }
  if (d < 0 || d > 3) return;  // a wait, or nothing we know

  int tx = c.x + kDx[d], ty = c.y + kDy[d];
  if (!WrapCell(tx, ty)) {
    tx = c.x;
    ty = c.y;
  }
  c.targetX = tx;
  c.targetY = ty;
  if (tx == c.x && ty == c.y) {
    // Walking into a bounded map's edge neither moves nor turns.
    c.command = kNoCommand;
    return;
  }
  const bool walker = c.eventNumber == 0 && !c.IsEventCharacter();
  if (walker && &c != &PlayerCharacter()) return;  // followers retrace the leader
  if (c.eventNumber != 0 && !c.HasRoute() && !InsideView(tx, ty)) {
    c.command = kNoCommand;
    c.targetX = c.x;
    c.targetY = c.y;
    return;
  }

  bool blocked = false;
  if (c.display != kRemoved) {
    const MapCharacter* below = grid_.At(0, ViewColumn(tx), ViewRow(ty));
    if (below && below != &c && (below->vehicle == kBoat || below->vehicle == kShip)) {
      // A boat at the shore can be walked onto (or flown over).
      blocked = !(c.vehicle == kOnFoot || Airborne(c.vehicle));
    } else {
      // The mask has one bit per terrain: a wagon's 0x0481 admits terrains 0, 7 and 10.
      blocked = !CanEnter(c.vehicle, TerrainForMove(tx, ty));
    }
  }
  if (blocked) {
    // A blocked step becomes a turn towards the obstacle, so direction 1 gives command 5. A wagon,
    // a sled or a fixed figure drops the command instead.
    if (HasRear(c.vehicle) || c.animType == kAnimFixed || c.animType == kAnimFixedNoFrames) {
      c.command = kNoCommand;
    } else {
      c.facing = d;
      c.command = d + 4;
    }
    c.targetX = c.x;
    c.targetY = c.y;
    return;
  }
  if (HasRear(c.vehicle)) {
    const MapCharacter* same = grid_.At(1, ViewColumn(tx), ViewRow(ty));
    if (same && same != &c && same->graphic < 256) {
      c.command = kNoCommand;
      c.targetX = c.x;
      c.targetY = c.y;
    }
  }
}

// Returns the event to touch, or null: the event a walker ran into, or c itself when it ran into
// the player.
MapCharacter* Field::Advance(MapCharacter& c) {
  if (c.IsRemovedEvent() || c.command == kNoCommand) return nullptr;
  if (c.command >= 0 && c.command <= kCommandWait) ++c.phase;
  if (c.command >= 4 && c.command <= 7) {
    c.oneShot = c.command - 4;
    c.phase = 0;
    c.command = kNoCommand;
    return nullptr;
  }
  if (c.command == kCommandWait || c.command > 3 || c.command < 0) {
    if (c.phase >= 4 || c.command != kCommandWait) c.command = kNoCommand;
    return nullptr;
  }
  const int d = c.command;
  MapCharacter* result = nullptr;
  const int col = ViewColumn(c.targetX), row = ViewRow(c.targetY);
  if (!OccupancyGrid::Inside(0, col, row)) {
    // No collisions off the view.
    if (c.phase >= 4) {
      c.x = c.targetX;
      c.y = c.targetY;
      c.command = kNoCommand;
    }
    return nullptr;
  }
  const int layer = std::clamp(c.layer, 0, 2);
  MapCharacter* o = grid_.At(layer, col, row);
  if (c.eventNumber == 0) {
    // A walker is stopped in phase 1 and its phase goes back to 0, which Touch requires of the
    // leader.
    if (c.phase == 1 && o && o != &c && o->eventNumber != 0 && c.display != kRemoved &&
        !Airborne(c.vehicle)) {
      c.phase = 0;
      if (HasRear(c.vehicle)) {
        c.command = kNoCommand;
      } else {
        c.facing = d;
        c.command = d + 4;
      }
      c.targetX = c.x;
      c.targetY = c.y;
      return o;
    }
    if (c.display != kRemoved) grid_.Set(layer, col, row, &c);
  } else {
    if (c.phase == 2 && o && o != &c && o->eventNumber != c.eventNumber) {
      // Without a route the event turns back half way: going from x 4 to 5, it now has x 5, target
      // 4 and command 3, and phases 3 and 4 bring it home. On a route it falls back to phase 1 and
      // tries the same cell again.
      if (!c.HasRoute()) {
        c.command = (d + 2) % 4;
        std::swap(c.x, c.targetX);
        std::swap(c.y, c.targetY);
        c.phase = 2;
      } else {
        c.phase -= 1;
      }
      if (o == &PlayerCharacter()) result = &c;
      return result;
    }
    if (c.phase >= 2) grid_.Set(layer, col, row, &c);
  }
  if (c.phase >= 4) {
    c.x = c.targetX;
    c.y = c.targetY;
    c.command = kNoCommand;
  }
  return result;
}

// Returns true only when a route has ended in this call. A code up to 17 uses up the call;
// animation and display codes are applied on the way to the next one.
bool Field::RouteStep(MapCharacter& c, int px, int py) {
  if (!c.HasRoute()) {
    int d = -1;
    if (c.movementType == kMoveApproach || c.movementType == kMoveFlee) {
      int h, v;
      if (c.movementType == kMoveApproach) {
        h = c.x > px ? 3 : 1;
        v = c.y > py ? 0 : 2;
      } else {
        h = c.x < px ? 3 : 1;
        v = c.y < py ? 0 : 2;
      }
      const int pick = game::Random::Next() % 3;
      d = pick == 0 ? h : (pick == 1 ? v : (game::Random::Next() & 3));
    } else if (c.movementType == kMoveRandom) {
      d = game::Random::Next() & 3;
    }
    if (d >= 0) StartStep(c, d);
    return false;
  }
  // A second repeat or reversal within one call means that no step came in between, so the route
  // ends instead of looping for ever.
  int repeats = 0, reversals = 0;
  bool ended = false;
  for (;;) {
    if (c.routePos < 0 && c.routeMode == kRouteBackAndForth) {
      c.routePos = 0;
      c.routeStep = 1;
    }
    if (c.routePos < 0 || c.routePos >= c.routeLength ||
        c.routePos >= static_cast<int>(c.route.size())) {
      ended = true;
      break;
    }
    const int code = c.route[static_cast<size_t>(c.routePos)];
    if (code <= 17) {
      int d = code;
      // These codes are relative to the player's facing or the character's own; odd ones go the
      // opposite way, and from 12 on they are turns. Code 13 with the player facing 3 gives (3 +
      // 2) & 3 = 1, plus 4: a turn to 1.
      if (code >= 8 && code <= 15) {
        const bool players = code == 8 || code == 9 || code == 12 || code == 13;
        int base = players ? PlayerCharacter().facing : c.facing;
        if (code & 1) base += 2;
        d = (base & 3) + (code >= 12 ? 4 : 0);
      } else if (code == 16) {
        d = c.facing & 3;
      }
      // On the way back each move is inverted: step 1 becomes 3, turn 5 becomes 7.
      if (c.routeStep == -1 && d != kCommandWait) {
        d = d < 4 ? (d + 2) % 4 : 4 + (d - 4 + 2) % 4;
      }
      StartStep(c, d);
      c.routePos += c.routeStep;
      break;
    }
    if (code <= 24) {
      c.animType = code;
    } else if (code <= 27) {
      c.display = code;
    } else if (code == kRouteNone) {
      ended = true;
      break;
    } else if (code == kRouteRepeat) {
      if (++repeats == 2) {
        ended = true;
        break;
      }
      c.routeMode = kRouteRepeat;
      c.routePos = 0;
      continue;
    } else if (code == kRouteBack || code == kRouteBackAndForth) {
      if (++reversals == 2) {
        ended = true;
        break;
      }
      c.routeMode = code;
      c.routeStep = -1;
      c.routePos -= 1;
      continue;
    }
    c.routePos += c.routeStep;
  }
  if (!ended) return false;
  c.ClearRoute();
  return true;
}

// Applies the display codes at the head of a route at once, rather than with its first step.
void Field::ApplyLeadingDisplayCodes(MapCharacter& c) {
  while (c.HasRoute() && c.routePos < static_cast<int>(c.route.size())) {
    const int code = c.route[static_cast<size_t>(c.routePos)];
    if (code < kShown || code > kRemoved) break;
    c.display = code;
    c.routePos += 1;
  }
}

// Entry i is the command pushed i moves ago, and walker i takes entry i. Shifting from the back
// keeps a value from being overwritten before it is copied.
void Field::PushFollowerMove(int command) {
  for (size_t i = followerQueue_.size() - 1; i > 0; --i) followerQueue_[i] = followerQueue_[i - 1];
  followerQueue_[0] = command;
}

void Field::FollowersStart() {
  const int leaderType = PlayerCharacter().movementType;
  for (int i = 1; i < shown_ && i < listed_; ++i) {
    MapCharacter& w = Walker(i);
    const int command = followerQueue_[static_cast<size_t>(i)];
    StartStep(w, command);
    // When boarding, a walker vanishes as the first wait reaches it; when leaving, it stays hidden
    // until a command does.
    if (leaderType == kMoveBoarding && command == kCommandWait) w.display = kHidden;
    if (leaderType == kMoveLeaving) w.display = command == kNoCommand ? kHidden : kShown;
  }
}

void Field::EventTick(EventCharacter& c) {
  if (c.cooldown > 0) --c.cooldown;
  if (state_.movementLock == 1 && c.resumeIndex == 0) return;
  const MapCharacter& leader = PlayerCharacter();
  // An event as fast as the leader is brought into time with it, so that both advance on the same
  // tick.
  if (c.speed == leader.speed && leader.speedCounter == 0) c.speedCounter = c.speed;
  if (++c.speedCounter < c.speed) return;
  c.speedCounter = 0;
  if (c.command == kNoCommand) {
    if (RouteStep(c, leader.x, leader.y)) {
      if (FieldShownNow()) {
        services_.CloseAllWindows(false);
        DrawFrame(-2, true);
      }
      // The script was waiting for this route and now goes on from resumeIndex. It may destroy c,
      // so nothing may use c after an interruption.
      if (c.resumeIndex != 0) {
        RunEvent(c.eventNumber, &c);
        if (Interrupted()) return;
      }
    }
  }
  if (MapCharacter* touched = Advance(c)) Touch(*touched);
}

}  // namespace field
