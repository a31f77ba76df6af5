// What the subsystems ask of the game, answered by the game window: each
// service hands the request to the object that owns it (toolkit, music, the
// interpreter, the battle runner) and keeps no rules of its own.
#include "game/app/GameEventServices.h"
#include "game/app/GameWindow.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/battle/Battle.h"
#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/menu/PartyMenu.h"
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

void GameWindow::StartBattle(int party) { RunBattle(party - 1, false); }

battle::BattleOutcome GameWindow::RunBattle(int party, bool noEscape) {
  if (!screen_ || battle_) return battle::BattleOutcome::NotFought;
  battle::BattleServices& services = *this;
  battle_ = std::make_unique<battle::Battle>(state_, data_, *screen_, *toolkit_, services, party,
                                             noEscape);
  const battle::BattleOutcome outcome = battle_->Run();
  battle_.reset();
  return outcome;
}

void GameWindow::ShowBattleMessage(const std::string& text) {
  // A member downed by poison on the field: a battle message in the upper
  // message window, with the ordinary wait.
  if (interpreter_) interpreter_->Messages().ShowMessage(text, 1.0, false);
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

bool GameWindow::BattleActive() const { return state_.run.nestedWindowOpen; }

// ---- a battle ------------------------------------------------------------------

void GameWindow::PlaySystemMusic(int entry) {
  // The battle music loops; the encounter, victory and level-up sounds play once.
  if (music_) music_->PlaySystemMusic(entry, entry == data::kMusicBattle ? 0 : 1);
}

void GameWindow::SetJinglePlaying(bool playing) {
  if (music_) music_->SetJinglePlaying(playing);
}

bool GameWindow::JinglePlaying() { return music_ && music_->JinglePlaying(); }

bool GameWindow::EffectSoundsPlaying() {
  if (!soundSystem_) return false;
  for (int n : soundSystem_->EffectChannels()) {
    if (n >= 0 && soundSystem_->IsSoundPlaying(n)) return true;
  }
  return false;
}

void GameWindow::SaveFieldMusic() {
  if (music_) music_->SaveCurrentMusic();
}

void GameWindow::ResumeFieldMusic() {
  if (music_) music_->ResumeSavedMusic();
}

void GameWindow::StopMusic() {
  if (music_) music_->StopMusic();
}

void GameWindow::StopSounds() {
  if (!soundSystem_) return;
  for (int n : soundSystem_->EffectChannels()) {
    if (audio::LoadedSound* sound = n >= 0 ? soundSystem_->Find(n) : nullptr) {
      soundSystem_->StopSound(*sound);
    }
  }
}

void GameWindow::PlaySound(std::string_view fileName) {
  if (soundSystem_) soundSystem_->PlaySystemSound(fileName);
}

void GameWindow::ReloadFieldSheets() {
  if (!screen_ || !fieldBitmaps_ || !field_) return;
  const data::MapRecord& map =
      data_.project.Map(static_cast<uint32_t>(std::max(field_->CurrentMap(), 0)));
  std::array<std::string, 4> names;
  for (size_t i = 0; i < 4; ++i) names[i] = map.tileSetNames[i].text;
  // A sheet that no longer loads has been reported; the field keeps what it
  // had.
  (void)graphics::LoadSheets(*screen_, *fieldBitmaps_, data_.gameFolder, names);
}

void GameWindow::ShowField(int transition) {
  if (!screen_ || !field_) return;
  field_->RedrawTiles();
  field_->DrawFrame(-2, false);
  graphics::ShowScreen(*screen_, static_cast<graphics::TransitionEffect>(transition));
}

void GameWindow::MoveToTown(int map, int x, int y, int transition) {
  if (!field_) return;
  // The one map change made with the battle's own transition.
  int& effect = state_.transitionEffects[0];
  const int saved = effect;
  effect = transition;
  field_->EnterMap(map, x, y);
  effect = saved;
  state_.Interrupt();
}

void GameWindow::ReselectPages() {
  state_.pagesDirty = false;
  if (field_) field_->ReselectAllPages();
}

bool GameWindow::Riding() const { return field_ && field_->Riding(); }

void GameWindow::SetBattleCursor(int resource) {
  SetCursor(resource == 6 ? platform::Cursor::Cursor6 : platform::Cursor::Cursor7);
}

void GameWindow::ResetFieldInput() {
  // The field turns a leader in auto-walk back to player control when it
  // finds no drag direction.
  state_.input.menuRequest = false;
  state_.input.drag.autoWalk = false;
  state_.input.drag.direction = 5;
}

// ---- the party menu --------------------------------------------------------------

void GameWindow::ShowMessage(std::string_view text, double factor, bool bottom) {
  if (interpreter_) interpreter_->Messages().ShowMessage(text, factor, bottom);
}

void GameWindow::OnSystemCommand(int row) { SystemMenu().OnSystemCommand(row); }

void GameWindow::Flash(graphics::TintMode mode, const graphics::Tint& tint) {
  if (screen_) screen_->ApplyTint(mode, tint);
}

void GameWindow::MovePartyTo(int map, int x, int y) {
  if (!field_) return;
  field_->EnterMap(map, x, y);
  state_.Interrupt();
}

// ---- the system menu --------------------------------------------------------------

menu::SystemMenu GameWindow::SystemMenu() {
  if (!field_) CreateField();
  menu::SystemMenuServices& services = *this;
  // A save taken while pictures on black are up stores the field's palette;
  // once the field is shown again (by whatever shows it) that palette is gone.
  if (state_.screenState == game::ScreenState::FieldShown) pictures_.savedPalette.reset();
  const platform::Palette* pictureSavedPalette =
      pictures_.savedPalette ? &*pictures_.savedPalette : nullptr;
  return menu::SystemMenu(menu::SystemMenuParts{state_, data_, this, services, field_.get(),
                                                music_.get(), soundSystem_.get(), screen_.get(),
                                                pictureSavedPalette, toolkit_.get(), &versionBox_});
}

void GameWindow::EndFieldMenu() {
  toolkit_->CloseAllWindows(false);
  state_.input.menuRequest = false;
}

void GameWindow::SwitchScreenMode() { RequestScreenModeSwitch(); }

}  // namespace app
