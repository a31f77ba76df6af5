#include "game/events/Movie.h"

#include <memory>
#include <string>

#include "game/audio/GameFiles.h"
#include "game/audio/Music.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/MovieWindow.h"
#include "game/graphics/Screen.h"
#include "game/ui/Toolkit.h"
#include "platform/Surface.h"

namespace events {

using game::ScreenState;

namespace {

constexpr graphics::Tint kBlack{0, 0, 0, 0};

void BlackWindow(graphics::Screen& screen) {
  static const platform::Surface black(640, 480);
  screen.PresentAll(&black);
}

// The message window comes back translucent when the game's windows are.
void MessageWindowTranslucentAgain(ui::Toolkit& toolkit) {
  if (ui::ToolkitWindow* message = toolkit.SlotWindow(ui::kMessageSlot);
      message && toolkit.TranslucentWindows)
    ui::Toolkit::SetTranslucent(message, true);
}

}  // namespace

void PlayMovie(game::GameState& state, const game::GameData& data, PictureHost& host,
               std::string_view cp932Name, uint32_t flags) {
  const std::string path = audio::ResolveGameFile(data.gameFolder, cp932Name);
  if (path.empty() || !audio::FileExists(path)) return;
  const ScreenState remembered = state.screenState;
  ui::Toolkit& toolkit = host.Toolkit();
  graphics::Screen& screen = host.Screen();
  audio::Music& music = host.Music();

  if (toolkit.SlotWindow(ui::kMessageSlot)) toolkit.CloseWindowSlot(ui::kMessageSlot, true);
  music.SaveCurrentMusic();
  music.PlayMusic(audio::kMusicStop, nullptr, false);
  host.DestroySoundSystem();

  const bool onBlack = (flags & kMovieOnBlack) != 0;
  if (onBlack) {
    if (state.screenState == ScreenState::FieldShown)
      screen.ApplyTint(graphics::TintMode::Fade, kBlack, false);
    BlackWindow(screen);
    state.screenState = ScreenState::Movie;
  }

  host.Pictures().drawing = false;
  toolkit.FlushInput(false);
  toolkit.PumpPending();
  toolkit.ConfirmFlag = false;

  // A movie that cannot be opened leaves its window in the slot (after "avi
  // open"): the wait then ends on a confirm, which closes it.
  std::unique_ptr<graphics::MovieWindow>& slot = host.MovieSlot();
  slot.reset();
  slot = std::make_unique<graphics::MovieWindow>(toolkit.GameWindow(), path, flags);
  slot->Start();
  toolkit.WaitForInput(0, true);

  if (!onBlack) {
    graphics::ResetGamePalette(screen, false, false, data.gameFolder);
    toolkit.PumpPending();
  } else {
    BlackWindow(screen);
    toolkit.PumpPending();
    screen.ApplyTint(graphics::TintMode::Set, kBlack, false);
    screen.PresentAll();
    // Up from black to the tone the game had.
    screen.ApplyTint(graphics::TintMode::Fade, screen.ScreenTint, false);
    state.screenState = remembered;
  }

  host.CreateSoundSystem();
  music.ResumeSavedMusic();
  MessageWindowTranslucentAgain(toolkit);
  host.Pictures().drawing = false;
  // The confirm that ended the movie (or closing its window) is spent here:
  // it must not also answer whatever the script shows next.
  toolkit.ConfirmFlag = false;
  // The window's own palette follows the shown one by itself here: the
  // display composes through the hardware palette.
}

bool CloseMovie(PictureHost& host) {
  std::unique_ptr<graphics::MovieWindow>& slot = host.MovieSlot();
  if (!slot) return false;
  slot.reset();
  host.Toolkit().ConfirmFlag = true;
  return true;
}

void CloseMovieAtScriptEnd(PictureHost& host) {
  std::unique_ptr<graphics::MovieWindow>& slot = host.MovieSlot();
  if (!slot) return;
  slot.reset();
  host.CreateSoundSystem();
  audio::Music& music = host.Music();
  const std::string name = music.CurrentMusicName();
  const audio::SoundParameters parameters = music.CurrentMusicParameters();
  music.PlayMusic(name, &parameters, true);
  MessageWindowTranslucentAgain(host.Toolkit());
}

}  // namespace events
