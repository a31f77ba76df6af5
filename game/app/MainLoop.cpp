// The main loop: one pass after another until the quit request. A pass pumps
// the messages, lets the player act on the idle field, and when more than the
// tick interval has passed moves and draws the world; then the defeat check
// and the page reselection. When no tick is due the loop rests until the next
// one instead of spinning.
#include "game/app/GameEventServices.h"
#include "game/app/GameTexts.h"
#include "game/app/GameWindow.h"
#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/menu/PartyMenu.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Translation.h"

namespace app {

void GameWindow::CreateField() {
  field::FieldServices& services = *this;
  field_ = std::make_unique<field::Field>(state_, data_, services);
  field_->SetScreen(screen_.get(), fieldBitmaps_.get());
  field_->PlacePartyAtStart();
  eventServices_ = std::make_unique<GameEventServices>(state_, data_, screen_.get(), *this);
  interpreter_ = std::make_unique<events::Interpreter>(
      events::EventWorld{state_, data_, *field_, *toolkit_, *eventServices_, screen_.get(),
                         music_.get(), soundSystem_.get(), mixer_.get(), &PictureCommands()});
}

void GameWindow::EnterStartMapAndRunEventZero() {
  if (!field_) CreateField();
  field_->SetCurrentMap(-1);
  if (!field_->EnterMap(static_cast<int>(data_.project.startMap),
                        static_cast<int>(data_.project.startX),
                        static_cast<int>(data_.project.startY))) {
    platform::Log("kivora: the start map " + std::to_string(data_.project.startMap) +
                  " cannot be entered at (" + std::to_string(data_.project.startX) + ", " +
                  std::to_string(data_.project.startY) + ")");
    // Without a map there is nothing to play: say so and end in order.
    // "スタート地点のマップがありません"
    platform::MessageBox(this,
                         platform::Tr("\x83\x58\x83\x5e\x81\x5b\x83\x67\x92\x6e\x93\x5f\x82\xcc"
                                      "\x83\x7d\x83\x62\x83\x76\x82\xaa\x82\xa0\x82\xe8\x82\xdc"
                                      "\x82\xb9\x82\xf1"),
                         texts::kCaption, platform::MB_OK | platform::MB_ICONSTOP);
    state_.run.quitRequest = 1;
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
  if (!field_) CreateField();
  menu::MenuServices& services = *this;
  partyMenu_ = std::make_unique<menu::PartyMenu>(state_, data_, *toolkit_, field_.get(), services);
  fieldMenuOpen_ = true;
  partyMenu_->RunFieldMenu();
  fieldMenuOpen_ = false;
}

void GameWindow::HandleDefeat() {
  const bool defeat = state_.run.defeatRequest;
  field_->RunEvent(99999, nullptr);
  if (QuitRequested()) return;
  if (defeat && state_.screenState == game::ScreenState::Erased) {
    PlayVehicleMusic(field_->PlayerCharacter().vehicle);
    field_->RedrawTiles();
    field_->DrawFrame(-2, false);
    if (screen_) {
      graphics::ShowScreen(*screen_,
                           static_cast<graphics::TransitionEffect>(state_.transitionEffects[1]));
    }
    state_.screenState = game::ScreenState::FieldShown;
  }
  state_.run.defeatRequest = false;
}

void GameWindow::OpenRequestedMenu() {
  // A cancel button still held from the request must not close the menu.
  auto waitJoystickCancel = [this] {
    while ((JoystickBits() & kJoyCancel) && !QuitRequested()) {
      if (!toolkit_->PumpPending()) break;
      platform::IdleUntil(platform::Ticks() + 10);
    }
  };
  waitJoystickCancel();
  toolkit_->FlushInput(true);
  RunFieldMenu();
  toolkit_->FlushInput(true);
  waitJoystickCancel();
  state_.input.menuRequest = false;
}

field::FieldInput GameWindow::PassInput() {
  const int joystick = JoystickBits();
  field::FieldInput in;
  in.pendingKey = state_.input.pendingKey;
  in.keyReleased = toolkit_->KeyReleased;
  in.confirmHeld = (joystick & kJoyConfirm) != 0;
  in.dragDirection = state_.input.drag.direction;
  in.directionHeld = [this, joystick](int d) {
    switch (d) {
      case 0:
        return KeyHeld(platform::VK_UP) || KeyHeld(platform::VK_NUMPAD8) || (joystick & kJoyUp);
      case 3:
        return KeyHeld(platform::VK_LEFT) || KeyHeld(platform::VK_NUMPAD4) || (joystick & kJoyLeft);
      case 2:
        return KeyHeld(platform::VK_DOWN) || KeyHeld(platform::VK_NUMPAD2) || (joystick & kJoyDown);
      default:
        return KeyHeld(platform::VK_RIGHT) || KeyHeld(platform::VK_NUMPAD6) ||
               (joystick & kJoyRight);
    }
  };
  return in;
}

void GameWindow::RunMainLoop() {
  if (!field_) CreateField();
  for (;;) {
    // 1. Start of the pass.
    if (QuitRequested()) break;
    state_.run.tickInterrupted = false;
    field_->ClearPendingVehicleAction();

    // 2. Messages.
    if (!toolkit_->PumpPending()) {
      state_.run.quitRequest = 1;
      break;
    }
    // 3.
    if (state_.run.quitRequest == 1) break;
    bool toStep9 = state_.run.tickInterrupted;
    bool toStep10 = false;
    bool rest = false;

    // 4. The field menu.
    if (!toStep9 && state_.input.menuRequest) {
      OpenRequestedMenu();
      if (QuitRequested()) break;
      toStep9 = state_.run.tickInterrupted;
    }

    if (!toStep9) {
      // 5. A script or a nested window has the field.
      if (state_.run.scriptRunning || state_.run.nestedWindowOpen) {
        platform::IdleUntil(state_.timing.lastTickTime + state_.timing.tickInterval + 1);
        continue;
      }
      // 6. Field state_.input.
      field_->PlayerInput(PassInput());
      toStep9 = state_.run.tickInterrupted;
    }

    if (!toStep9) {
      // 7. Is a tick due? The comparison is strict: ticks come 21 ms apart.
      state_.input.pendingKey = -1;
      const uint32_t now = platform::Ticks();
      if (now - state_.timing.lastTickTime <= state_.timing.tickInterval) {
        toStep10 = true;
        rest = true;
      } else {
        // 8. The tick.
        state_.timing.lastTickTime = now;
        ++state_.timing.tickCount;
        bool wiped = false;
        field_->Tick(&wiped);
        if (wiped) toStep10 = true;
        state_.timing.scrollPhase = field_->ScrollPhase();
      }
    }

    if (!toStep10) {
      // 9. The vehicle action that the tick left pending.
      if (QuitRequested()) break;
      field_->FinishPendingVehicleAction();
    }

    // 10. Defeat, or a party no longer able to go on.
    if (state_.run.defeatRequest || field_->PartyWipedOut()) {
      HandleDefeat();
      if (QuitRequested()) break;
    }
    // 11. Pages follow items, gold, flags and the party.
    if (state_.pagesDirty) {
      state_.pagesDirty = false;
      field_->ReselectAllPages();
    }
    // 12.
    field_->ClearPendingVehicleAction();
    state_.input.pendingKey = -1;
    if (rest) platform::IdleUntil(state_.timing.lastTickTime + state_.timing.tickInterval + 1);
  }
  // The game routine erases the screen as the loop ends.
}

}  // namespace app
