// The main loop: one pass after another until the quit request. A pass pumps
// the messages, lets the player act on the idle field, and when more than the
// tick interval has passed moves and draws the world; then the defeat check
// and the page reselection. When no tick is due the loop rests until the next
// one instead of spinning.
#include "game/app/GameTexts.h"
#include "game/app/GameWindow.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace app {

void GameWindow::CreateField() {
  field_ = std::make_unique<field::Field>(project_, tileAttributes_, databases_, gameFolder_);
  field_->SetScreen(screen_.get(), fieldBitmaps_.get());
  field_->SetParty({&party_.members, &party_.partySize, &party_.order, &party_.items, &party_.gold,
                    &party_.equipment});
  field_->SetRunLinks({&run.tickInterrupted, &run.scriptRunning, &run.firstTickAfterMapEntry,
                       &screenState, &run.quitRequest, &run.defeatRequest});
  field_->SetTextOf45(systemText_[45]);
  field::FieldHooks& h = field_->hooks;
  h.closeAllWindows = [this] { toolkit_->CloseAllWindows(true); };
  h.flushInput = [this](bool wait) { toolkit_->FlushInput(wait); };
  h.playVehicleMusic = [this](int kind) { PlayVehicleMusic(kind); };
  // The battle itself comes with the battle runner; the field records the
  // encounter for the state dump.
  h.startBattle = [](int) {};
  // The battle message window comes with the battles; until then the line
  // goes to the log.
  h.showBattleMessage = [](const std::string& text) {
    platform::Log("kivora: " + platform::Cp932ToUtf8(text));
  };
  h.endMouseDrag = [this] {
    drag_.buttonDown = false;
    drag_.sameCount = 0;
    drag_.direction = 5;
    drag_.autoWalk = false;
    if (platform::CaptureWindow() == this) platform::ReleaseCapture();
  };
  h.endAutoWalk = [this] {
    drag_.direction = 5;
    drag_.autoWalk = false;
  };
  // CloseAllWindows with reset also ends the mouse walking.
  toolkit_->hooks.resetFieldInput = [this] {
    input.menuRequest = false;
    drag_.autoWalk = false;
    if (field_ && field_->PlayerCharacter().movementType == field::kMoveAutoWalk) {
      field_->PlayerCharacter().movementType = field::kMovePlayer;
    }
  };
  field_->PlacePartyAtStart();
}

void GameWindow::PlayVehicleMusic(int vehicleKind) {
  if (vehicleKind < 0 || vehicleKind > 6) vehicleKind = 0;
  currentMusic_ = project_.musicEntries[static_cast<size_t>(vehicleKind)].name.text;
  if (playSystemMusic_) playSystemMusic_(vehicleKind);
}

void GameWindow::EnterStartMapAndRunEventZero() {
  if (!field_) CreateField();
  field_->SetCurrentMap(-1);
  if (!field_->EnterMap(static_cast<int>(project_.startMap), static_cast<int>(project_.startX),
                        static_cast<int>(project_.startY))) {
    platform::Log("kivora: the start map " + std::to_string(project_.startMap) +
                  " cannot be entered at (" + std::to_string(project_.startX) + ", " +
                  std::to_string(project_.startY) + ")");
    // Without a map there is nothing to play: say so and end in order.
    // "スタート地点のマップがありません"
    platform::MessageBox(this,
                         "\x83\x58\x83\x5e\x81\x5b\x83\x67\x92\x6e\x93\x5f\x82\xcc\x83\x7d"
                         "\x83\x62\x83\x76\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
                         texts::kCaption, platform::MB_OK | platform::MB_ICONSTOP);
    run.quitRequest = 1;
    return;
  }
  field_->RunEvent(0, nullptr);
  if (QuitRequested()) return;
  PlayVehicleMusic(field_->PlayerCharacter().vehicle);
  field_->ShowField();
}

bool GameWindow::LeaderOnCell() const {
  if (!field_) return true;
  const field::MapCharacter& leader = field_->PlayerCharacter();
  return leader.command == field::kNoCommand && leader.phase % 4 == 0;
}

bool GameWindow::KeyHeld(int vk) {
  if (platform::IsKeyDown(vk)) return true;
  toolkit_->KeyReleased = true;
  return false;
}

void GameWindow::FieldAction() {
  if (!field_) return;
  if (field_->Riding() && field_->PlayerCharacter().movementType != field::kMoveLeaving) {
    field_->LeaveVehicle();
  } else {
    field_->CheckAtParty(0);
  }
}

void GameWindow::RunFieldMenu() {
  fieldMenuOpen_ = true;
  // The party and system menus hang here once they exist.
  if (fieldMenu_) fieldMenu_();
  fieldMenuOpen_ = false;
}

void GameWindow::HandleDefeat() {
  const bool defeat = run.defeatRequest;
  field_->RunEvent(99999, nullptr);
  if (QuitRequested()) return;
  if (defeat && screenState == kScreenErased) {
    PlayVehicleMusic(field_->PlayerCharacter().vehicle);
    field_->RedrawTiles();
    field_->DrawFrame(-2, false);
    if (screen_) {
      graphics::ShowScreen(*screen_,
                           static_cast<graphics::TransitionEffect>(project_.transitionEffects[1]));
    }
    screenState = kScreenFieldShown;
  }
  run.defeatRequest = false;
}

void GameWindow::RunMainLoop() {
  if (!field_) CreateField();
  auto waitJoystickCancel = [this] {
    while ((JoystickBits() & kJoyCancel) && !QuitRequested()) {
      if (!toolkit_->PumpPending()) break;
      platform::IdleUntil(platform::Ticks() + 10);
    }
  };
  for (;;) {
    // 1. Start of the pass.
    if (QuitRequested()) break;
    run.tickInterrupted = false;
    field_->ClearPendingVehicleAction();

    // 2. Messages.
    if (!toolkit_->PumpPending()) {
      run.quitRequest = 1;
      break;
    }
    // 3.
    if (run.quitRequest == 1) break;
    bool toStep9 = run.tickInterrupted;
    bool toStep10 = false;
    bool rest = false;

    // 4. The field menu.
    if (!toStep9 && input.menuRequest) {
      waitJoystickCancel();
      toolkit_->FlushInput(true);
      RunFieldMenu();
      toolkit_->FlushInput(true);
      waitJoystickCancel();
      input.menuRequest = false;
      if (QuitRequested()) break;
      toStep9 = run.tickInterrupted;
    }

    if (!toStep9) {
      // 5. A script or a nested window has the field.
      if (run.scriptRunning || run.nestedWindowOpen) {
        platform::IdleUntil(timing.lastTickTime + timing.tickInterval + 1);
        continue;
      }
      // 6. Field input.
      const int joystick = JoystickBits();
      field::FieldInput in;
      in.pendingKey = input.pendingKey;
      in.keyReleased = toolkit_->KeyReleased;
      in.confirmHeld = (joystick & kJoyConfirm) != 0;
      in.dragDirection = drag_.direction;
      in.directionHeld = [this, joystick](int d) {
        switch (d) {
          case 0:
            return KeyHeld(platform::VK_UP) || KeyHeld(platform::VK_NUMPAD8) || (joystick & kJoyUp);
          case 3:
            return KeyHeld(platform::VK_LEFT) || KeyHeld(platform::VK_NUMPAD4) ||
                   (joystick & kJoyLeft);
          case 2:
            return KeyHeld(platform::VK_DOWN) || KeyHeld(platform::VK_NUMPAD2) ||
                   (joystick & kJoyDown);
          default:
            return KeyHeld(platform::VK_RIGHT) || KeyHeld(platform::VK_NUMPAD6) ||
                   (joystick & kJoyRight);
        }
      };
      field_->PlayerInput(in);
      toStep9 = run.tickInterrupted;
    }

    if (!toStep9) {
      // 7. Is a tick due? The comparison is strict: ticks come 21 ms apart.
      input.pendingKey = -1;
      const uint32_t now = platform::Ticks();
      if (now - timing.lastTickTime <= timing.tickInterval) {
        toStep10 = true;
        rest = true;
      } else {
        // 8. The tick.
        timing.lastTickTime = now;
        ++timing.tickCount;
        bool wiped = false;
        field_->Tick(&wiped);
        if (wiped) toStep10 = true;
        timing.scrollPhase = field_->ScrollPhase();
      }
    }

    if (!toStep10) {
      // 9. The vehicle action that the tick left pending.
      if (QuitRequested()) break;
      field_->FinishPendingVehicleAction();
    }

    // 10. Defeat, or a party no longer able to go on.
    if (run.defeatRequest || field_->PartyWipedOut()) {
      HandleDefeat();
      if (QuitRequested()) break;
    }
    // 11. Pages follow items, gold, flags and the party.
    if (field_->pagesDirty) {
      field_->pagesDirty = false;
      field_->ReselectAllPages();
    }
    // 12.
    field_->ClearPendingVehicleAction();
    input.pendingKey = -1;
    if (rest) platform::IdleUntil(timing.lastTickTime + timing.tickInterval + 1);
  }
  // The game routine erases the screen as the loop ends.
}

void GameWindow::FillFieldState(platform::Json& state) {
  using platform::Json;
  if (!field_) {
    state.Set("map", Json(-1));
    return;
  }
  const field::Field& f = *field_;
  state.Set("map", Json(f.CurrentMap()));
  const field::MapCharacter& leader = f.PlayerCharacter();
  Json l = Json::MakeObject();
  l.Set("x", Json(leader.x));
  l.Set("y", Json(leader.y));
  l.Set("facing", Json(leader.facing));
  l.Set("vehicle", Json(leader.vehicle));
  l.Set("movement_type", Json(leader.movementType));
  l.Set("display", Json(leader.display));
  state.Set("leader", std::move(l));
  state.Set("riding", Json(f.Riding()));
  state.Set("movement_lock", Json(f.movementLock));
  state.Set("in_battle", Json(run.nestedWindowOpen));
  Json scroll = Json::MakeObject();
  scroll.Set("x", Json(f.ScrollX()));
  scroll.Set("y", Json(f.ScrollY()));
  state.Set("scroll", std::move(scroll));
  Json flags = Json::MakeArray();
  for (int i = 0; i < field::kFlagCount; ++i) {
    if (f.flags.test(static_cast<size_t>(i))) flags.Push(Json(i));
  }
  state.Set("flags", std::move(flags));
  Json events = Json::MakeArray();
  for (const auto& e : f.Events()) {
    Json o = Json::MakeObject();
    o.Set("number", Json(static_cast<int>(e->eventNumber)));
    o.Set("x", Json(e->x));
    o.Set("y", Json(e->y));
    o.Set("page", Json(e->currentPage));
    o.Set("display", Json(e->display));
    o.Set("facing", Json(e->facing));
    o.Set("cooldown", Json(e->cooldown));
    events.Push(std::move(o));
  }
  state.Set("events", std::move(events));
  Json vehicles = Json::MakeArray();
  for (int i = 0; i < field::kVehicleSlots; ++i) {
    const field::VehicleSlot& s = f.Slot(i);
    if (!s.character) break;
    Json o = Json::MakeObject();
    o.Set("slot", Json(i));
    o.Set("event", Json(static_cast<int>(s.eventNumber)));
    o.Set("map", Json(static_cast<int64_t>(s.map)));
    o.Set("x", Json(s.character->x));
    o.Set("y", Json(s.character->y));
    o.Set("kind", Json(s.character->vehicle));
    vehicles.Push(std::move(o));
  }
  state.Set("vehicles", std::move(vehicles));
  Json runs = Json::MakeArray();
  for (const field::EventRun& r : f.runs) {
    Json o = Json::MakeObject();
    o.Set("event", Json(r.event));
    o.Set("page", Json(r.page));
    o.Set("index", Json(r.index));
    runs.Push(std::move(o));
  }
  state.Set("event_runs", std::move(runs));
  Json encounters = Json::MakeArray();
  for (const field::EncounterRecord& e : f.encounters) {
    Json o = Json::MakeObject();
    o.Set("party", Json(e.party));
    o.Set("step", Json(e.step));
    encounters.Push(std::move(o));
  }
  state.Set("encounters", std::move(encounters));
  state.Set("encounter_steps", Json(f.encounterCounter));
  state.Set("field_ticks", Json(static_cast<int64_t>(f.ticks)));
}

}  // namespace app
