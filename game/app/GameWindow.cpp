#include "game/app/GameWindow.h"

#include <unistd.h>

#include <chrono>

#include "game/app/GameFrame.h"
#include "game/app/GameTexts.h"
#include "game/audio/AudioLog.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/common/Random.h"
#include "game/data/GameDataLoad.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/BuiltinPictures.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace app {

using platform::Rect;

namespace {

constexpr uint32_t kGameWindowStyle = platform::WS_CHILD | platform::WS_VISIBLE |
                                      platform::WS_CLIPCHILDREN | platform::WS_PICTURE;
constexpr uintptr_t kJoystickTimer = 1;

// The seed of a run: the local clock, unless the command line fixed one.
uint32_t RunSeed() {
  const platform::Options& options = platform::CurrentOptions();
  if (options.haveSeed) return static_cast<uint32_t>(options.seed);
  return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

GameWindow::GameWindow(GameFrame* frame, std::string gameFolder, std::string startFile,
                       bool fullScreen)
    : frame_(frame), gameFolder_(std::move(gameFolder)), fullScreen_(fullScreen) {
  run.startFile = std::move(startFile);
  Create(frame, {0, 0, platform::kDisplayWidth, platform::kDisplayHeight}, kGameWindowStyle);
  game::Random::Seed(RunSeed());
  graphics::SetGraphicsRandom([] { return game::Random::Next(); });

  FindProjectFile();
  if (!run.noProject) {
    data::LoadProjectFile(gameFolder_, projectFileName_, project_);
    // Relative names in the game data are the game folder's.
    if (chdir(gameFolder_.c_str()) != 0) {
      platform::Log("kivora: cannot change to the game folder " + gameFolder_);
    }
  }
  translucentWindows_ = project_.translucentWindows();
  data::LoadSystemText(gameFolder_, systemText_);

  toolkit_ = std::make_unique<ui::Toolkit>(*this);
  toolkit_->TranslucentWindows = translucentWindows_;
  toolkit_->hooks.stopRequested = [this] { return run.quitRequest == 1; };
  toolkit_->hooks.menuOrBattleActive = [this] { return input.menuRequest || run.nestedWindowOpen; };
  toolkit_->hooks.battleActive = [this] { return run.nestedWindowOpen; };
  toolkit_->hooks.movieWindowOpen = [] { return false; };
  toolkit_->hooks.resetFieldInput = [this] { input.menuRequest = false; };

  platform::SetStateProvider([this](platform::Json& state) { FillStateDump(state); });
  platform::SetQuitRequestHandler([this] {
    run.quitRequest = 1;
    run.tickInterrupted = true;
  });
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
  if (input.joystickPresent) KillTimer(kJoystickTimer);
  if (music_) music_->StopMusic();
  music_.reset();
  soundSystem_.reset();
  if (mixer_) mixer_->CloseMixer();  // the lines get their volumes back
  mixer_.reset();
  field_.reset();  // its characters draw into the screen and the sheets
  toolkit_.reset();
  if (fieldBitmaps_) fieldBitmaps_->Release();
  fieldBitmaps_.reset();
  screen_.reset();
  Destroy();
}

void GameWindow::FindProjectFile() {
  // Every *.rpg is a candidate; the one enumerated last is the game's.
  std::vector<std::string> names = platform::ListFolder(gameFolder_, "*.rpg");
  if (names.empty()) {
    run.noProject = true;
    return;
  }
  projectFileName_ = names.back();
}

void GameWindow::SetupWindow() {
  if (run.noProject) return;
  mixer_ = std::make_unique<audio::MixerVolume>();
  mixer_->OpenMixer();
  music_ = std::make_unique<audio::Music>(gameFolder_, this, nullptr, mixer_.get());
  music_->SetSystemMusic(project_.musicEntries);
  music_->ProbeCdAudio();
  playSystemMusic_ = [this](int entry) { music_->PlaySystemMusic(entry, 0); };
  // EPARTY.DAT and the MONSTPIC.DAT index come first; without them the set-up
  // stops after the message and the game ends in order at its first paint.
  if (!data::LoadEnemyPartiesAndPictureIndex(gameFolder_, databases_)) return;
  input.joystickPresent = platform::JoystickPresent();
  if (input.joystickPresent) SetTimer(kJoystickTimer, 100);
  BringToTop();
  SetFocus();
  data::LoadMonstersItemsMagic(gameFolder_, databases_);
  party_ = game::BuildParty(project_, databases_);
  toolkit_->LineHeight();  // measures the window font once
  run.setupComplete = true;
}

bool GameWindow::CanClose() {
  if (AskYesNo(texts::kQuitQuestion, platform::MB_ICONQUESTION) == platform::IDYES) {
    run.quitRequest = 1;
  }
  // The frame closes only once the game has ended and posted its exit code.
  return false;
}

int GameWindow::AskYesNo(const char* cp932Text, unsigned icon) {
  return platform::MessageBox(this, cp932Text, texts::kCaption, platform::MB_YESNO | icon);
}

intptr_t GameWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case platform::WM_PAINT: {
      Rect invalid = InvalidRect();
      Validate();
      if (run.firstPaintPending) {
        // Cleared first: the game pumps messages from here on and must not
        // start a second time.
        run.firstPaintPending = false;
        toolkit_->ConfirmFlag = false;
        if (run.noProject) {
          platform::MessageBox(this, texts::kNoProject, texts::kNoProjectCaption, platform::MB_OK);
        } else if (run.setupComplete) {
          RunGame();
        }
        platform::PostMessage(frame_, kMsgGameEnded, static_cast<uintptr_t>(run.exitCode));
      } else if (screen_ && (screenState < kScreenErased || titleShown_)) {
        // A later paint: the picture under a closed or moved window comes
        // back from the back buffer, or, mid-step, from a fresh frame.
        if (LeaderOnCell() || run.nestedWindowOpen || titleShown_ || !field_) {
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
    case ui::WM_TOOLKIT_SELECT:
      toolkit_->OnSelect(static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case ui::WM_TOOLKIT_CANCEL:
      toolkit_->OnCancel(static_cast<int>(wparam));
      return 0;
    case platform::WM_USER + 4:
      if (wparam == 999 && screen_) {
        graphics::ResetGamePalette(*screen_, false, false, gameFolder_);
      }
      return 0;
    case platform::MM_MCINOTIFY:
      if (music_) music_->OnMciNotify(wparam, lparam);
      return 0;
    case platform::WM_QUERYNEWPALETTE:
      if (screen_) graphics::ResetGamePalette(*screen_, false, false, gameFolder_);
      return 0;
    default:
      return DefWindowProc(msg, wparam, lparam);
  }
}

void GameWindow::RequestScreenModeSwitch() {
  if (run.nestedWindowOpen || run.scriptRunning || !LeaderOnCell()) return;
  if (!run.setupComplete || !screen_) return;
  if (!saveGame) {
    // No save writer yet: switch the presentation in place, so the running
    // game is never lost to a switch.
    fullScreen_ = !fullScreen_;
    platform::SetFullscreen(fullScreen_);
    return;
  }
  // The game goes to "_rpgtmp.sav"; the frame then builds a new game window
  // in the other mode, which resumes from it.
  if (music_) music_->StopMusic();
  if (input.joystickPresent) KillTimer(kJoystickTimer);
  if (!saveGame(GameFrame::ModeSwitchSavePath())) return;
  run.quitRequest = 1;
  run.tickInterrupted = true;
  run.exitCode = kExitSwitchMode;
}

// ---- the game routine --------------------------------------------------------

void GameWindow::RunGame() {
  timing = Timing{};
  run.firstTickAfterMapEntry = true;

  screen_ = std::make_unique<graphics::Screen>(this, fullScreen_);
  if (!screen_->Ok()) {
    platform::MessageBox(this, texts::kCannotRun, texts::kCaption, platform::MB_OK | platform::MB_ICONSTOP);
    platform::PostQuitMessage(0);
    return;
  }

  fieldBitmaps_ = std::make_unique<graphics::FieldBitmaps>();
  fieldBitmaps_->fieldCache = std::make_unique<platform::Surface>(640, 480);
  const data::MapRecord& startMap = project_.Map(project_.startMap);
  std::array<std::string, 4> tileSetNames;
  for (size_t i = 0; i < 4; ++i) tileSetNames[i] = startMap.tileSetNames[i].text;
  if (!graphics::LoadSheets(*screen_, *fieldBitmaps_, gameFolder_, tileSetNames)) {
    // Without the character sheet nothing of the field can be drawn: the
    // message has been shown, and the game ends in order.
    return;
  }
  data::LoadTileAttributes(gameFolder_, startMap, tileAttributes_);
  soundSystem_ = std::make_unique<audio::SoundSystem>(gameFolder_, this, mixer_.get());
  music_->SetSoundSystem(soundSystem_.get());
  run.defeatRequest = false;

  graphics::EraseScreen(*screen_, graphics::TransitionEffect::Cut, true);
  screenState = kScreenErased;
  currentMusic_ = texts::kMusicSilence;
  music_->SetCurrentMusicName(texts::kMusicSilence);
  saveAllowed_ = project_.saveAllowed();
  projectTranslucentWindows_ = translucentWindows_;
  run.continueFlag = false;

  if (run.startFile.empty()) RunTitleSequence();
  if (!QuitRequested()) {
    if (run.startFile.empty()) {
      StartNewGame();
    } else if (run.continueFlag) {
      ContinueGame();
    } else {
      // A game carried over from a screen-mode switch; loading it comes with
      // the save files, and a failed load ends the game.
      run.quitRequest = 1;
    }
  }
  if (QuitRequested()) {
    EndGame();
    return;
  }
  toolkit_->FlushInput(true);
  input.pendingKey = -1;
  run.quitRequest = 0;
  RunMainLoop();
  EndGame();
}

void GameWindow::ShowPicture(const graphics::Bitmap& bitmap) {
  platform::Surface& back = screen_->BackBuffer();
  back.Fill(back.Bounds(), 0);
  graphics::Bitmap copy = bitmap;
  graphics::LoadPaletteFromDib(*screen_, copy, true);
  std::unique_ptr<platform::Surface> surface = graphics::CreateSurfaceFromDib(*screen_, copy);
  if (surface) {
    const int w = std::min(surface->Width(), 640);
    const int h = std::min(surface->Height(), 480);
    const int x = std::max(0, (640 - w) / 2);
    const int y = std::max(0, (480 - h) / 2);
    screen_->BltToBack(Rect::FromSize(x, y, w, h), *surface, Rect::FromSize(0, 0, w, h), false);
    pictureTop_ = y;
    pictureHeight_ = h;
  }
  screen_->PresentAll();
}

void GameWindow::ClearPicture() {
  platform::Surface& back = screen_->BackBuffer();
  back.Fill(back.Bounds(), 0);
  screen_->PresentAll();
  Invalidate();
}

void GameWindow::FadeToBlack(graphics::TintMode mode) {
  screen_->ApplyTint(mode, graphics::Tint{0, 0, 0, 0}, false);
  ClearPicture();
  screenState = kScreenErased;
}

bool GameWindow::WaitConfirmOrTimeout(uint32_t ms) {
  toolkit_->ConfirmFlag = false;
  toolkit_->WaitForInput(static_cast<int>(ms / 100));
  return toolkit_->ConfirmFlag;
}

void GameWindow::RunTitleSequence() {
  run.scriptRunning = true;
  // The two opening pictures: each up to three seconds or until confirmed.
  for (int which = 1; which <= 2 && !QuitRequested(); ++which) {
    ShowPicture(graphics::BuiltinPicture(which));
    WaitConfirmOrTimeout(3000);
    if (which == 2) ClearPicture();
    FadeToBlack(graphics::TintMode::Fade);
    graphics::ResetGamePalette(*screen_, true, false, gameFolder_);
  }
  if (QuitRequested()) {
    run.scriptRunning = false;
    return;
  }

  int menuTop = 200;
  titleShown_ = false;
  if (std::optional<std::string> path = platform::ResolveInFolder(gameFolder_, "title.bmp")) {
    std::string error;
    if (std::optional<graphics::Bitmap> title = graphics::ReadBitmapFile(*path, &error)) {
      ShowPicture(*title);
      titleShown_ = true;
      menuTop = pictureTop_ + pictureHeight_ * 2 / 3;
      // Waits without limit until confirmed.
      toolkit_->ConfirmFlag = false;
      while (!toolkit_->ConfirmFlag && !QuitRequested()) toolkit_->WaitForInput(0);
      toolkit_->FlushInput(true);
    } else {
      // An unreadable title picture is reported and skipped; the menu stands
      // where it would without one.
      platform::Log("kivora: title.bmp cannot be shown: " + error);
      std::string text = graphics::kBitmapReadFailed;
      text += "\ntitle.bmp";
      platform::MessageBox(this, text, texts::kCaption, platform::MB_OK | platform::MB_ICONSTOP);
    }
  }

  toolkit_->TranslucentWindows = false;
  toolkit_->Selection = -1;
  toolkit_->OpenListWindow(-1, menuTop, 140, 2, texts::kTitleMenu, 0, 0x10, ui::kChoiceSlot, 0);
  while (toolkit_->Selection == -1 && !QuitRequested()) toolkit_->WaitForInput(0);
  const int choice = toolkit_->Selection;

  if (titleShown_) {
    titleShown_ = false;
    ClearPicture();
    graphics::ResetGamePalette(*screen_, true, false, gameFolder_);
  }
  toolkit_->CloseWindowSlot(ui::kChoiceSlot, true);
  if (choice == 1) {
    run.continueFlag = true;
    // A marker only: the load dialog chooses the file.
    run.startFile = "island.sav";
  }
  toolkit_->TranslucentWindows = projectTranslucentWindows_;
  run.scriptRunning = false;
  leftTitle_ = true;
}

void GameWindow::StartNewGame() {
  screenState = kScreenBeforeFirstMap;
  EnterStartMapAndRunEventZero();
  if (screenState == kScreenBeforeFirstMap) screenState = kScreenErased;
}

void GameWindow::ContinueGame() {
  // The load dialog and the save files come later; until then a load always
  // fails, and the player is asked whether to stop.
  if (AskYesNo(texts::kAbortQuestion, platform::MB_ICONQUESTION) == platform::IDYES) {
    run.quitRequest = 1;
    return;
  }
  run.continueFlag = false;
  run.startFile.clear();
  StartNewGame();
}

void GameWindow::EndGame() {
  platform::KeepFinalPicture();
  if (screen_) graphics::EraseScreen(*screen_, graphics::TransitionEffect::Cut, true);
}

// ---- the state dump ------------------------------------------------------------

void GameWindow::FillStateDump(platform::Json& state) {
  using platform::Json;
  state.Set("ticks", Json(static_cast<int64_t>(timing.tickCount)));
  state.Set("exit_code", Json(run.exitCode));
  state.Set("screen_state", Json(screenState));
  state.Set("title_left", Json(leftTitle_));
  state.Set("full_screen", Json(fullScreen_));
  state.Set("gold", Json(party_.gold));
  state.Set("save_allowed", Json(saveAllowed_));
  state.Set("music", Json(platform::Cp932ToUtf8(music_ ? music_->CurrentMusicName() : currentMusic_)));
  Json musicLog = Json::MakeArray();
  for (const std::string& name : audio::MusicLog()) musicLog.Push(Json(name));
  state.Set("music_log", std::move(musicLog));
  Json soundLog = Json::MakeArray();
  for (const std::string& name : audio::SoundLog()) soundLog.Push(Json(name));
  state.Set("sound_log", std::move(soundLog));

  Json party = Json::MakeArray();
  for (int i = 0; i < party_.partySize; ++i) {
    const game::PartyMember& m = party_.members[i];
    Json member = Json::MakeObject();
    member.Set("hero", Json(static_cast<int>(m.heroNumber)));
    member.Set("name", Json(platform::Cp932ToUtf8(m.name.View())));
    member.Set("level", Json(static_cast<int>(m.level)));
    member.Set("hp", Json(static_cast<int>(m.hp)));
    member.Set("max_hp", Json(static_cast<int>(m.maxHp)));
    member.Set("mp", Json(static_cast<int>(m.mp)));
    member.Set("max_mp", Json(static_cast<int>(m.maxMp)));
    member.Set("exp", Json(static_cast<int64_t>(m.experience)));
    member.Set("status", Json(static_cast<int>(m.status)));
    member.Set("attack", Json(static_cast<int>(m.attack)));
    member.Set("defence", Json(static_cast<int>(m.defence)));
    member.Set("agility", Json(static_cast<int>(m.agility)));
    member.Set("strength", Json(static_cast<int>(m.strength)));
    member.Set("vitality", Json(static_cast<int>(m.vitality)));
    member.Set("intelligence", Json(static_cast<int>(m.intelligence)));
    member.Set("luck", Json(static_cast<int>(m.luck)));
    Json equipment = Json::MakeArray();
    for (int8_t item : party_.equipment[m.heroNumber & 7]) equipment.Push(Json(static_cast<int>(item)));
    member.Set("equipment", std::move(equipment));
    party.Push(std::move(member));
  }
  state.Set("party", std::move(party));

  Json items = Json::MakeObject();
  for (size_t i = 0; i < party_.items.size(); ++i) {
    if (party_.items[i] != 0) items.Set(std::to_string(i), Json(static_cast<int>(party_.items[i])));
  }
  state.Set("items", std::move(items));

  Json windows = Json::MakeArray();
  for (int slot = 0; slot < ui::kSlotCount; ++slot) {
    const ui::ToolkitWindow* w = toolkit_->SlotWindow(slot);
    if (!w) continue;
    Json entry = Json::MakeObject();
    Rect r = w->WindowRect();
    entry.Set("slot", Json(slot));
    entry.Set("x", Json(r.left));
    entry.Set("y", Json(r.top));
    entry.Set("w", Json(r.Width()));
    entry.Set("h", Json(r.Height()));
    Json texts = Json::MakeArray();
    for (int field = 1; field < ui::kMaxFields; ++field) {
      if (!w->HasField(field) || w->FieldText(field).empty()) continue;
      texts.Push(Json(platform::Cp932ToUtf8(w->FieldText(field))));
    }
    entry.Set("texts", std::move(texts));
    windows.Push(std::move(entry));
  }
  state.Set("windows", std::move(windows));
  FillFieldState(state);
}

}  // namespace app
