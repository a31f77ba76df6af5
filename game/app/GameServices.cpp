// What the subsystems ask of the game, answered by the game window: each
// service hands the request to the object that owns it (toolkit, music, the
// interpreter, the battle runner) and keeps no rules of its own.
#include "game/app/GameWindow.h"
#include "game/audio/Music.h"
#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
#include "game/field/Field.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/System.h"

namespace app {

// ---- the field -------------------------------------------------------------------

void GameWindow::CloseAllWindows(bool reset) { toolkit_->CloseAllWindows(reset); }

void GameWindow::CloseMessageWindow() { toolkit_->CloseWindowSlot(ui::kMessageSlot, true); }

void GameWindow::FlushInput(bool waitRelease) { toolkit_->FlushInput(waitRelease); }

void GameWindow::PlayVehicleMusic(int vehicleKind) {
  if (vehicleKind < 0 || vehicleKind > 6) vehicleKind = 0;
  state_.currentMusic = data_.project.musicEntries[static_cast<size_t>(vehicleKind)].name.text;
  if (music_) music_->PlaySystemMusic(vehicleKind, 0);
}

void GameWindow::StartBattle(int /*party*/) {
  // The battle runner takes it from here once it exists; the field has
  // recorded the encounter for the state dump.
}

void GameWindow::ShowBattleMessage(const std::string& text) {
  // The battle message window comes with the battles; until then the line
  // goes to the log.
  platform::Log("kivora: " + platform::Cp932ToUtf8(text));
}

game::ScriptEnd GameWindow::RunScript(const field::EventFile& file, int page, int index,
                                      field::EventCharacter* character) {
  if (!interpreter_) return game::ScriptEnd::Finished;
  // The field has just recorded the run it hands over.
  const int event = field_->Runs().empty() ? -1 : field_->Runs().back().event;
  return interpreter_->RunScript(file, event, page, index, character);
}

void GameWindow::EndMouseDrag() {
  game::InputState::MouseDrag& drag = state_.input.drag;
  drag.buttonDown = false;
  drag.sameCount = 0;
  drag.direction = 5;
  drag.autoWalk = false;
  if (platform::CaptureWindow() == this) platform::ReleaseCapture();
}

// ---- the toolkit -----------------------------------------------------------------

bool GameWindow::StopRequested() const { return state_.run.Stopping(); }

bool GameWindow::MenuOrBattleActive() const {
  return state_.input.menuRequest || state_.run.nestedWindowOpen;
}

bool GameWindow::BattleActive() const { return state_.run.nestedWindowOpen; }

bool GameWindow::MovieWindowOpen() const { return false; }

void GameWindow::ResetFieldInput() {
  // The field turns a leader in auto-walk back to player control when it
  // finds no drag direction.
  state_.input.menuRequest = false;
  state_.input.drag.autoWalk = false;
  state_.input.drag.direction = 5;
}

}  // namespace app
