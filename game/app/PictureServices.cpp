// What the picture and movie commands ask of the game window: its screen,
// toolkit and music, the field shown again, the sound system released for a
// movie and made again, and the movie slot with the movie's end.
#include "game/app/GameWindow.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/events/Interpreter.h"
#include "game/events/Movie.h"
#include "game/field/Field.h"
#include "game/graphics/MovieWindow.h"
#include "game/ui/Toolkit.h"

namespace app {

graphics::Screen& GameWindow::Screen() { return *screen_; }

ui::Toolkit& GameWindow::Toolkit() { return *toolkit_; }

events::PictureState& GameWindow::Pictures() { return pictures_; }

void GameWindow::ShowField() {
  if (field_) field_->ShowField();
  // Showing the field ends what pictures on black put aside.
  if (state_.screenState == game::ScreenState::FieldShown) pictures_.savedPalette.reset();
}

void GameWindow::RedrawField() {
  if (field_) field_->DrawFrame(-1, false);
}

audio::Music& GameWindow::Music() { return *music_; }

void GameWindow::DestroySoundSystem() {
  if (music_) music_->SetSoundSystem(nullptr);
  if (interpreter_) interpreter_->SetSoundSystem(nullptr);
  soundSystem_.reset();
}

void GameWindow::CreateSoundSystem() {
  soundSystem_.reset();
  soundSystem_ = std::make_unique<audio::SoundSystem>(data_.gameFolder, this, mixer_.get());
  if (music_) music_->SetSoundSystem(soundSystem_.get());
  // The running script plays its sounds through the new one.
  if (interpreter_) interpreter_->SetSoundSystem(soundSystem_.get());
}

std::unique_ptr<graphics::MovieWindow>& GameWindow::MovieSlot() { return movie_; }

bool GameWindow::MovieWindowOpen() const { return movie_ != nullptr; }

}  // namespace app
