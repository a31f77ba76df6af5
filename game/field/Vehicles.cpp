// Boarding and leaving vehicles, and the vehicle slots that carry them from
// map to map.
#include <algorithm>

#include "game/field/Field.h"

namespace field {

// Starts the step off the vehicle, which FinishLeaving completes. Each refusal comes before the
// first assignment to the riding state, so a false result leaves the party aboard.
bool Field::LeaveVehicle() {
  if (!riding_ || !slots_[0].character) return false;
  EventCharacter& v = *slots_[0].character;
  // The mask keeps the direction index within 0 to 3.
  const int f = v.facing & 3;
  int tx = v.x + kDx[f], ty = v.y + kDy[f];
  if (Airborne(v.vehicle)) {
    // Balloons and airships come down only where a wagon or a sled could go.
    const int under = TerrainForMove(v.x, v.y);
    if (!(CanEnter(kWagon, under) || CanEnter(kSled, under))) return false;
    if (CharacterAtCell(v.x, v.y, &v) == -2) return false;
  }
  if (!WrapCell(tx, ty)) return false;
  if (!CanEnter(kOnFoot, TerrainForMove(tx, ty))) return false;
  if (CharacterAtCell(tx, ty, &v) == -2) return false;

  listed_ = 0;
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  for (int i = 0; i < size; ++i) walkerHero_[listed_++] = party_.order[i] & 7;
  // An empty party still needs one walker to step off. listed_ stays 0 in that case, so the loops
  // here and in the finishing methods count to max(listed_, 1).
  if (listed_ == 0) walkerHero_[0] = 0;
  for (int i = 0; i < std::max(listed_, 1); ++i) {
    MapCharacter& w = Walker(i);
    w.PlaceAt(v.x, v.y);
    w.facing = v.facing;
  }
  shown_ = std::max(listed_, 1);
  followerQueue_.fill(kNoCommand);
  Interrupt();
  riding_ = false;
  MapCharacter& first = Walker(0);
  first.movementType = kMoveLeaving;
  first.display = kShown;
  StartStep(first, f);
  v.movementType = kMoveStand;
  state_.movementLock = 1;
  return true;
}

void Field::FinishLeaving() {
  MapCharacter& leader = Walker(0);
  leader.movementType = kMovePlayer;
  leader.phase = 0;
  state_.movementLock = 0;
  if (slots_[0].character) {
    EventCharacter& v = *slots_[0].character;
    // The page settings go back on before the event number is restored from slot 0, where it was
    // kept while FinishBoarding had the vehicle's own number at 0.
    if (v.currentPage >= 0) ApplyPageSettings(v);
    v.eventNumber = slots_[0].eventNumber;
  }
  for (int i = 0; i < std::max(listed_, 1); ++i) {
    MapCharacter& w = Walker(i);
    w.PlaceAt(w.x, w.y);
  }
  followerQueue_.fill(kNoCommand);
  DrawFrame(-2, true);
  services_.PlayVehicleMusic(kOnFoot);
  CheckAtParty(1);
  if (!Interrupted()) ResumeAfterPlayerRoute();
}

// Puts the vehicle into slot 0 and starts the boarding, which FinishBoarding completes. The
// vehicle comes either from another slot or from the map's event list; one found in neither is
// refused.
bool Field::Board(EventCharacter& vehicle) {
  if (riding_) return false;
  services_.CloseAllWindows(false);
  std::unique_ptr<EventCharacter> owned;
  int from = -1;
  for (int i = 0; i < kVehicleSlots; ++i) {
    if (slots_[i].character.get() == &vehicle) from = i;
  }
  VehicleSlot moving;
  if (from >= 0) {
    moving = std::move(slots_[from]);
    // Only the slots in front of the old place move back. With from = 2, slot 1 goes to 2 and slot
    // 0 to 1, and slot 0 is then free for the vehicle.
    for (int i = from; i > 0; --i) slots_[i] = std::move(slots_[i - 1]);
  } else {
    auto it = std::find_if(events_.begin(), events_.end(),
                           [&](const auto& e) { return e.get() == &vehicle; });
    if (it == events_.end()) return false;
    // Ownership passes from the event list to the slot, but the object stays where it is in
    // memory, so the reference is still valid after the erase.
    moving.character = std::move(*it);
    events_.erase(it);
    moving.eventNumber = vehicle.eventNumber;
    // With every slot in use the last slot's vehicle is given up.
    if (slots_[kVehicleSlots - 1].character &&
        resume_.character == slots_[kVehicleSlots - 1].character.get()) {
      resume_.character = nullptr;
    }
    // The shift below destroys the last slot's vehicle, so the resume pointer had to be cleared
    // first.
    if (slots_[kVehicleSlots - 1].character) ++eventsGeneration_;
    for (int i = kVehicleSlots - 1; i > 0; --i) slots_[i] = std::move(slots_[i - 1]);
  }
  slots_[0] = std::move(moving);
  if (slots_[0].eventNumber == 0) slots_[0].eventNumber = vehicle.eventNumber;
  slots_[0].map = static_cast<uint32_t>(currentMap_);
  MapCharacter& player = PlayerCharacter();
  player.movementType = kMoveBoarding;
  StartStep(player, kCommandWait);
  player.display = kHidden;
  state_.movementLock = 1;
  Interrupt();
  return true;
}

void Field::FinishBoarding() {
  MapCharacter& leader = PlayerCharacter();
  leader.phase = 0;
  state_.movementLock = 0;
  for (int i = 0; i < std::max(listed_, 1); ++i) {
    MapCharacter& w = Walker(i);
    w.PlaceAt(w.x, w.y);
  }
  followerQueue_.fill(kNoCommand);
  shown_ = 1;
  if (!slots_[0].character) return;
  EventCharacter& v = *slots_[0].character;
  v.movementType = kMovePlayer;
  // The number moves to the slot and the vehicle's own becomes 0. The test keeps a vehicle that
  // already has 0 from wiping the number stored in the slot.
  if (v.eventNumber != 0) slots_[0].eventNumber = v.eventNumber;
  v.eventNumber = 0;
  v.layer = Airborne(v.vehicle) ? 2 : 1;
  v.animType = kAnimWalk;
  riding_ = true;
  DrawFrame(-2, true);
  services_.PlayVehicleMusic(v.vehicle);
  // An event of -1 means that nothing waits to be resumed.
  if (resume_.event != -1) RunEvent(resume_.event, nullptr);
}

void Field::FinishPendingVehicleAction() {
  if (pendingVehicleAction_ == kVehicleActionBoard) {
    FinishBoarding();
  } else if (pendingVehicleAction_ == kVehicleActionLeave) {
    FinishLeaving();
  }
}

}  // namespace field
