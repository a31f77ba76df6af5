#include "game/app/GameWindow.h"

#include "game/app/GameEventServices.h"
#include "game/app/GameFrame.h"
#include "game/app/GameTexts.h"
#include "game/audio/AudioLog.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/battle/AnimationTables.h"
#include "game/battle/Battle.h"
#include "game/common/Random.h"
#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
#include "game/events/Movie.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/BuiltinPictures.h"
#include "game/graphics/MovieWindow.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/menu/PartyMenu.h"
#include "game/state/GameDataLoad.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Translation.h"

namespace app {

using platform::Rect;

namespace {

constexpr uint32_t kGameWindowStyle =
    platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN | platform::WS_PICTURE;
constexpr uintptr_t kJoystickTimer = 1;

// The seed of a run: the local clock, unless the command line fixed one.
uint32_t RunSeed() {
  const platform::Options& options = platform::CurrentOptions();
  if (options.haveSeed) return static_cast<uint32_t>(options.seed);
  return platform::WallClockSeed();
}

}  // namespace

GameWindow::GameWindow(GameFrame* frame, std::string gameFolder, std::string startFile,
                       bool fullScreen)
    : frame_(frame), fullScreen_(fullScreen) {
  data_.gameFolder = std::move(gameFolder);
  state_.run.startFile = std::move(startFile);
  Create(frame, {0, 0, platform::kDisplayWidth, platform::kDisplayHeight}, kGameWindowStyle);
  game::Random::Seed(RunSeed());
  graphics::SetGraphicsRandom([] { return game::Random::Next(); });

  FindProjectFile();
  if (!state_.run.noProject) {
    game::LoadProjectFile(data_.gameFolder, projectFileName_, data_.project);
    // Relative names in the game data are the game folder's.
    if (!platform::ChangeDirectory(data_.gameFolder)) {
      platform::Log("kivora: cannot change to the game folder " + data_.gameFolder);
    }
  }
  translucentWindows_ = data_.project.translucentWindows();
  game::LoadSystemText(data_.gameFolder, data_.texts);

  toolkit_ = std::make_unique<ui::Toolkit>(*this);
  toolkit_->TranslucentWindows = translucentWindows_;
  toolkit_->SetHost(this);

  platform::SetStateProvider([this](platform::Json& state) { FillStateDump(state); });
  platform::SetQuitRequestHandler([this] { RequestQuit(); });
  Invalidate();
}

GameWindow::~GameWindow() {
  // The run's state dump is written after the window has gone: leave it the
  // state as the game ended.
  platform::Json finalState = platform::Json::MakeObject();
  FillStateDump(finalState);
  platform::SetStateProvider([finalState](platform::Json& state) {
    for (const auto& [key, value] : *finalState.AsObject()) state.Set(key, value);
  });
  platform::SetQuitRequestHandler(nullptr);
  if (state_.input.joystickPresent) KillTimer(kJoystickTimer);
  movie_.reset();
  if (music_) music_->StopMusic();
  music_.reset();
  soundSystem_.reset();
  if (mixer_) mixer_->CloseMixer();  // the lines get their volumes back
  mixer_.reset();
  interpreter_.reset();  // it works on the field and the toolkit
  field_.reset();        // its characters draw into the screen and the sheets
  toolkit_.reset();
  if (fieldBitmaps_) fieldBitmaps_->Release();
  fieldBitmaps_.reset();
  screen_.reset();
  Destroy();
}

void GameWindow::FindProjectFile() {
  projectFileName_ = game::FindProjectFile(data_.gameFolder);
  state_.run.noProject = projectFileName_.empty();
}

void GameWindow::SetupWindow() {
  if (state_.run.noProject) return;
  mixer_ = std::make_unique<audio::MixerVolume>();
  mixer_->OpenMixer();
  music_ = std::make_unique<audio::Music>(data_.gameFolder, this, nullptr, mixer_.get());
  music_->SetSystemMusic(data_.project.musicEntries);
  // While a movie plays, any notification is its end.
  music_->SetMovieNotifyHandler([this] { return events::CloseMovie(*this); });
  music_->ProbeCdAudio();
  // EPARTY.DAT and the MONSTPIC.DAT index come first; without them the set-up
  // stops after the message and the game ends in order at its first paint.
  if (!game::LoadEnemyPartiesAndPictureIndex(data_.gameFolder, data_.databases)) return;
  state_.input.joystickPresent = platform::JoystickPresent();
  if (state_.input.joystickPresent) SetTimer(kJoystickTimer, 100);
  BringToTop();
  SetFocus();
  game::LoadMonstersItemsMagic(data_.gameFolder, data_.databases);
  battle::BuildAnimations(data_.databases);
  state_.party = game::BuildParty(data_.project, data_.databases);
  toolkit_->LineHeight();  // measures the window font once
  state_.run.setupComplete = true;
}

bool GameWindow::CanClose() {
  if (AskYesNo(platform::Tr(texts::kQuitQuestion), platform::MB_ICONQUESTION) == platform::IDYES)
    RequestQuit();
  // The frame closes only once the game has ended and posted its exit code.
  return false;
}

void GameWindow::RequestQuit() {
  platform::KeepFinalPicture();
  state_.run.quitRequest = 1;
  state_.run.tickInterrupted = true;
}

int GameWindow::AskYesNo(std::string_view cp932Text, unsigned icon) {
  return platform::MessageBox(this, cp932Text, texts::kCaption, platform::MB_YESNO | icon);
}

intptr_t GameWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  // The list windows' messages: the toolkit hands them to the shop, battle
  // or menu that waits.
  if (toolkit_ && toolkit_->HandleListMessage(msg, wparam, lparam)) return 0;
  switch (msg) {
    case platform::WM_PAINT: {
      Rect invalid = InvalidRect();
      Validate();
      if (state_.run.firstPaintPending) {
        // Cleared first: the game pumps messages from here on and must not
        // start a second time.
        state_.run.firstPaintPending = false;
        toolkit_->ConfirmFlag = false;
        if (state_.run.noProject) {
          platform::MessageBox(this, platform::Tr(texts::kNoProject), texts::kNoProjectCaption,
                               platform::MB_OK);
        } else if (state_.run.setupComplete) {
          RunGame();
        }
        platform::PostMessage(frame_, kMsgGameEnded, static_cast<uintptr_t>(state_.run.exitCode));
      } else if (screen_ &&
                 ((state_.screenState < game::ScreenState::Erased && !movie_) || titleShown_)) {
        // A later paint: the picture under a closed or moved window comes
        // back from the back buffer, or, mid-step, from a fresh frame.
        if (LeaderOnCell() || state_.run.nestedWindowOpen || titleShown_ || !field_) {
          screen_->PresentRect(invalid);
        } else {
          field_->DrawFrame(-2, false);
          screen_->PresentRect(invalid);
        }
      }
      return 0;
    }
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
      OnKeyDown(static_cast<int>(wparam), msg == platform::WM_SYSKEYDOWN,
                (lparam & (intptr_t{1} << 30)) != 0);
      return 0;
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP:
      toolkit_->KeyReleased = true;
      return 0;
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
    case platform::WM_RBUTTONDOWN:
      OnMouse(msg, wparam, lparam);
      return 0;
    case platform::WM_TIMER:
      if (wparam == kJoystickTimer) OnJoystickTimer();
      return 0;
    case platform::WM_USER + 4:
      if (wparam == 2) events::CloseMovie(*this);  // a confirm broke the movie off
      if (wparam == menu::kVersionBoxClose) SystemMenu().CloseVersionBox();
      if (wparam == 999 && screen_) {
        graphics::ResetGamePalette(*screen_, false, false, data_.gameFolder);
      }
      return 0;
    case platform::MM_MCINOTIFY:
      if (music_) music_->OnMciNotify(wparam, lparam);
      return 0;
    case platform::WM_QUERYNEWPALETTE:
      if (screen_) graphics::ResetGamePalette(*screen_, false, false, data_.gameFolder);
      return 0;
    default:
      return DefWindowProc(msg, wparam, lparam);
  }
}

void GameWindow::RequestScreenModeSwitch() {
  if (state_.run.nestedWindowOpen || state_.run.scriptRunning || !LeaderOnCell()) return;
  if (!state_.run.setupComplete || !screen_) return;
  // Safe form: the mode switches in place; no temporary save is left in a shared folder.
  // Switched in place: nothing of the running game is lost to a switch, and
  // no temporary save is needed.
  fullScreen_ = !fullScreen_;
  platform::SetFullscreen(fullScreen_);
}

// ---- the game routine --------------------------------------------------------

void GameWindow::RunGame() {
  state_.timing = game::Timing{};
  state_.run.firstTickAfterMapEntry = true;

  screen_ = std::make_unique<graphics::Screen>(this, fullScreen_);
  if (!screen_->Ok()) {
    platform::MessageBox(this, platform::Tr(texts::kCannotRun), texts::kCaption,
                         platform::MB_OK | platform::MB_ICONSTOP);
    platform::PostQuitMessage(0);
    return;
  }

  fieldBitmaps_ = std::make_unique<graphics::FieldBitmaps>();
  fieldBitmaps_->fieldCache = std::make_unique<platform::Surface>(640, 480);
  const data::MapRecord& startMap = data_.project.Map(data_.project.startMap);
  std::array<std::string, 4> tileSetNames;
  for (size_t i = 0; i < 4; ++i) tileSetNames[i] = startMap.tileSetNames[i].text;
  if (!graphics::LoadSheets(*screen_, *fieldBitmaps_, data_.gameFolder, tileSetNames)) {
    // Without the character sheet nothing of the field can be drawn: the
    // message has been shown, and the game ends in order.
    return;
  }
  game::LoadTileAttributes(data_.gameFolder, startMap, data_.tileAttributes);
  soundSystem_ = std::make_unique<audio::SoundSystem>(data_.gameFolder, this, mixer_.get());
  music_->SetSoundSystem(soundSystem_.get());
  state_.run.defeatRequest = false;

  graphics::EraseScreen(*screen_, graphics::TransitionEffect::Cut, true);
  state_.screenState = game::ScreenState::Erased;
  state_.currentMusic = texts::kMusicSilence;
  music_->SetCurrentMusicName(texts::kMusicSilence);
  state_.saveAllowed = data_.project.saveAllowed();
  projectTranslucentWindows_ = translucentWindows_;
  state_.run.continueFlag = false;

  if (state_.run.startFile.empty()) RunTitleSequence();
  if (!QuitRequested()) {
    if (state_.run.startFile.empty()) {
      StartNewGame();
    } else if (state_.run.continueFlag) {
      ContinueGame();
    } else {
      // A game carried over from a screen-mode switch; loading it comes with
      // the save files, and a failed load ends the game.
      state_.run.quitRequest = 1;
    }
  }
  if (QuitRequested()) {
    EndGame();
    return;
  }
  toolkit_->FlushInput(true);
  state_.input.pendingKey = -1;
  // Safe form: a quit asked for while the flush waited is kept, not cleared.
  // The request was clear before the flush; one made while it waited (the
  // window closed with Yes, a signal, the end of a scripted run) ends the game.
  if (QuitRequested()) {
    EndGame();
    return;
  }
  state_.run.quitRequest = 0;
  RunMainLoop();
  EndGame();
}

void GameWindow::StartNewGame() {
  state_.screenState = game::ScreenState::BeforeFirstMap;
  for (size_t i = 0; i < 3; ++i)
    state_.transitionEffects[i] = static_cast<int>(data_.project.transitionEffects[i]);
  EnterStartMapAndRunEventZero();
  if (state_.screenState == game::ScreenState::BeforeFirstMap)
    state_.screenState = game::ScreenState::Erased;
}

void GameWindow::ContinueGame() {
  menu::SystemMenu system = SystemMenu();
  if (system.LoadGameDialog()) {
    state_.run.continueFlag = false;
    system.EnterLoadedGame();
    graphics::ResetGamePalette(*screen_, false, false, data_.gameFolder);
    return;
  }
  // Cancelled or not loaded: the player is asked whether to stop.
  if (AskYesNo(platform::Tr(texts::kAbortQuestion), platform::MB_ICONQUESTION) == platform::IDYES) {
    state_.run.quitRequest = 1;
    return;
  }
  state_.run.continueFlag = false;
  state_.run.startFile.clear();
  StartNewGame();
}

void GameWindow::EndGame() {
  // Only the first picture kept counts: a quit from outside kept its own.
  platform::KeepFinalPicture();
  if (screen_) graphics::EraseScreen(*screen_, graphics::TransitionEffect::Cut, true);
}

// ---- the state dump ------------------------------------------------------------

#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
}  // namespace app
