// The field's part of a main-loop pass: the player's input on the idle field,
// the tick that moves and draws everything, and what a completed step of the
// leader brings (touch events, poison, random encounters).
#include <algorithm>

#include "game/common/Random.h"
#include "game/field/Field.h"
#include "game/graphics/Screen.h"
#include "platform/Keys.h"

namespace field {

// Turns input into the leader's next command, then runs one pass of the field around it.
// PlayerInput acts only while the leader has no command; Tick carries that command out through
// Advance, hands it on to the followers, moves the events, draws, and starts automatic events. A
// finished step of the leader then brings touch events, poison and the encounter test, in that
// order. Scripts can start at several points and change the world, so the code tests Interrupted()
// and gives up the pass.
void Field::PlayerInput(const FieldInput& in) {
  MapCharacter& leader = PlayerCharacter();
  if (leader.command != kNoCommand || state_.run.firstTickAfterMapEntry) return;

  const bool confirm =
      in.pendingKey == platform::VK_SPACE || in.pendingKey == platform::VK_RETURN || in.confirmHeld;
  if (state_.movementLock <= 1 && !leader.HasRoute() && in.keyReleased && confirm) {
    if (riding_ && leader.movementType != kMoveLeaving) {
      LeaveVehicle();
    } else {
      CheckAtParty(0);
    }
    if (Interrupted()) return;
  }

  MapCharacter& player = PlayerCharacter();
  if (player.command != kNoCommand) return;
  // A route takes the leader out of the player's hands. Boarding and leaving are kept out, because
  // they need the waits issued in the switch below.
  if (player.HasRoute() && player.movementType != kMoveBoarding &&
      player.movementType != kMoveLeaving) {
    const bool ended = RouteStep(player, player.x, player.y);
    for (MapCharacter& w : walkers_) {
      w.display = player.display;
      w.animType = player.animType;
    }
    if (ended) {
      if (FieldShownNow()) {
        services_.CloseAllWindows(false);
        DrawFrame(-2, true);
      }
      ResumeAfterPlayerRoute();
    }
    return;
  }
  switch (player.movementType) {
    case kMovePlayer:
      if (state_.movementLock <= 1 && in.directionHeld) {
        // Up, left, down, right: the first held wins.
        for (int d : {0, 3, 2, 1}) {
          if (in.directionHeld(d)) {
            StartStep(player, d);
            break;
          }
        }
      }
      break;
    // The leader stands still and sends waits down the follower queue. Once they have reached the
    // last walker, Tick sets the vehicle action.
    case kMoveBoarding:
    case kMoveLeaving:
      StartStep(player, kCommandWait);
      break;
    case kMoveAutoWalk:
      if (in.dragDirection >= 0 && in.dragDirection <= 3) StartStep(player, in.dragDirection);
      // StartStep changes the command when it refuses a step, so a mismatch means the way is
      // closed: direction 1 against a wall leaves command 5. The mouse walk then ends and the keys
      // take over.
      if (in.dragDirection < 0 || in.dragDirection > 3 || player.command != in.dragDirection) {
        player.movementType = kMovePlayer;
        state_.input.drag.direction = 5;
        state_.input.drag.autoWalk = false;
      }
      break;
    case kMoveRandom:
      StartStep(player, game::Random::Next() & 3);
      break;
    default:
      break;
  }
}

// Returns false when a script or a vehicle action cut the pass short, and true when it ran
// through, a wiped-out party included. wipedOut may be null.
bool Field::Tick(bool* wipedOut) {
  if (wipedOut) *wipedOut = false;
  ++ticks_;
  MapCharacter& leader = PlayerCharacter();
  // The leader advances once in speed ticks: at speed 2, the four phases of a step take eight
  // ticks.
  if (++leader.speedCounter >= leader.speed) {
    leader.speedCounter = 0;
    if (MapCharacter* bumped = Advance(leader)) {
      scrollDirection_ = -1;
      Touch(*bumped);
      if (Interrupted()) return false;
    } else {
      if (leader.phase == 1) {
        scrollDirection_ = leader.Stepping() ? leader.command : -1;
        // Phase 1 is the start of a step or a wait, when the followers get their new commands. A
        // turn does not come here, since Advance finishes it with phase 0.
        PushFollowerMove(leader.command);
        FollowersStart();
        const int last = std::max(shown_, 1) - 1;
        const bool lastWaits =
            Walker(last).command == kCommandWait || (last == 0 && leader.command == kCommandWait);
        if (leader.movementType == kMoveBoarding && lastWaits) {
          pendingVehicleAction_ = kVehicleActionBoard;
          return false;
        }
        if (leader.movementType == kMoveLeaving && lastWaits) {
          pendingVehicleAction_ = kVehicleActionLeave;
          return false;
        }
      }
      for (int i = 1; i < shown_ && i < listed_; ++i) Advance(Walker(i));
    }
  }

  if (!state_.run.firstTickAfterMapEntry) {
    for (int i = 0; i < kVehicleSlots; ++i) {
      VehicleSlot& s = slots_[static_cast<size_t>(i)];
      if (!s.character) break;
      if (i == 0 && riding_) continue;
      if (s.map != static_cast<uint32_t>(currentMap_)) continue;
      EventTick(*s.character);
      if (Interrupted()) return false;
    }
    // A script may change the list: walk it by index.
    for (size_t i = 0; i < events_.size(); ++i) {
      EventTick(*events_[i]);
      if (Interrupted()) return false;
    }
  }

  MapCharacter& player = PlayerCharacter();
  scrollPhase_ = scrollDirection_ == -1 ? 0 : player.phase;
  grid_.Clear();
  DrawFrame(scrollDirection_, true);

  for (size_t i = 0; i < events_.size(); ++i) {
    EventCharacter& e = *events_[i];
    // AfterRun leaves an automatic event at cooldown -1, which EventTick does not count down, so
    // it does not run again until a page change sets the cooldown back to 1.
    if (e.cooldown == 0 && e.Trigger() == kTriggerAuto && e.onScreen) {
      RunEvent(e.eventNumber, &e);
      if (Interrupted()) return false;
    }
  }
  for (int i = 0; i < kVehicleSlots; ++i) {
    VehicleSlot& s = slots_[static_cast<size_t>(i)];
    if (!s.character) break;
    if ((i == 0 && riding_) || s.map != static_cast<uint32_t>(currentMap_)) continue;
    EventCharacter& e = *s.character;
    if (e.cooldown == 0 && e.Trigger() == kTriggerAuto && e.onScreen) {
      RunEvent(e.eventNumber, &e);
      if (Interrupted()) return false;
    }
  }
  state_.run.firstTickAfterMapEntry = false;

  if (scrollPhase_ == 4) {
    scrollDirection_ = -1;
    RecomputeMargins();
    services_.FlushInput(false);
    scrollPhase_ = 0;
    CheckAtParty(1);
    if (Interrupted()) return false;
    if (PoisonStep()) {
      if (wipedOut) *wipedOut = true;
      return true;
    }
    MapCharacter& now = PlayerCharacter();
    if (now.display == kShown && !now.HasRoute()) RandomEncounterTest();
    if (PartyWipedOut()) {
      if (wipedOut) *wipedOut = true;
      return true;
    }
  }
  return true;
}

// Takes 5 hit points from each living poisoned member per completed step, but not below 0: 3
// becomes -2, is set to 0 and brings a message. The screen flashes once, however many are hurt.
bool Field::PoisonStep() {
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  bool flashed = false;
  for (int i = 0; i < size; ++i) {
    data::Battler& m = party_.members[static_cast<size_t>(i)];
    if (m.hp <= 0 || !(m.status & data::kStatusPoison)) continue;
    m.hp = static_cast<int16_t>(m.hp - 5);
    if (!flashed) {
      flashed = true;
      if (screen_) screen_->ApplyTint(graphics::TintMode::FlashOnce, graphics::Tint{180, 0, 0, 0});
    }
    if (m.hp < 1) {
      m.hp = 0;
      services_.ShowBattleMessage(std::string(m.name.View()) + texts_[45]);
    }
  }
  return PartyWipedOut();
}

// Counts steps and starts at most one battle. The count grows even in the air, up to 10000, and
// returns to 0 when the area changes or a battle starts.
void Field::RandomEncounterTest() {
  encounterCounter_ = std::min(encounterCounter_ + 1, 10000);
  const MapCharacter& leader = PlayerCharacter();
  if (leader.vehicle >= kBalloon || leader.movementType == kMoveLeaving) return;
  const int area = AreaAt(leader.x, leader.y);
  if (area != lastArea_) {
    encounterCounter_ = 0;
    lastArea_ = area;
    return;
  }
  game::Random::Next();
  std::array<int, 10> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 10; ++i) std::swap(order[i], order[game::Random::Next() % 10]);
  const data::MapRecord& record = project_.Map(static_cast<uint32_t>(std::max(area, 0)));
  const int terrain = TerrainAt(leader.x, leader.y);
  for (int k : order) {
    const uint16_t entry = record.encounters[static_cast<size_t>(k)];
    const int p = data::MapRecord::EncounterParty(entry);
    const int s = data::MapRecord::EncounterSteps(entry);
    if (p == 0 || s == 0) continue;
    const int spread = std::max(1, s / 10);
    // The threshold varies by a tenth either way, at least 1: 30 steps give 27 to 33, and 5 give 4
    // to 6. A wagon or sled doubles it.
    int threshold = s + game::Random::Next() % (2 * spread + 1) - spread;
    if (HasRear(leader.vehicle)) threshold *= 2;
    // Party numbers start at 1, hence p - 1 below. One past the table must be skipped before it
    // serves as an index.
    if (p > static_cast<int>(data::kEnemyPartyCount)) continue;
    if (encounterCounter_ >= threshold && terrain == databases_.Party(p - 1).terrain) {
      encounters_.push_back({p, encounterCounter_, leader.x, leader.y});
      encounterCounter_ = 0;
      services_.StartBattle(p);
      return;
    }
  }
}

}  // namespace field
