#include "game/app/GameWindow.h"

#include "game/app/GameFrame.h"
#include "game/app/GameTexts.h"
#include "game/audio/AudioLog.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/common/Random.h"
#include "game/state/GameDataLoad.h"
#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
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
  platform::SetQuitRequestHandler([this] {
    state_.run.quitRequest = 1;
    state_.run.tickInterrupted = true;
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
  if (state_.input.joystickPresent) KillTimer(kJoystickTimer);
  if (music_) music_->StopMusic();
  music_.reset();
  soundSystem_.reset();
  if (mixer_) mixer_->CloseMixer();  // the lines get their volumes back
  mixer_.reset();
  interpreter_.reset();  // it works on the field and the toolkit
  field_.reset();  // its characters draw into the screen and the sheets
  toolkit_.reset();
  if (fieldBitmaps_) fieldBitmaps_->Release();
  fieldBitmaps_.reset();
  screen_.reset();
  Destroy();
}

void GameWindow::FindProjectFile() {
  // Every *.rpg is a candidate; the one enumerated last is the game's.
  std::vector<std::string> names = platform::ListFolder(data_.gameFolder, "*.rpg");
  if (names.empty()) {
    state_.run.noProject = true;
    return;
  }
  projectFileName_ = names.back();
}

void GameWindow::SetupWindow() {
  if (state_.run.noProject) return;
  mixer_ = std::make_unique<audio::MixerVolume>();
  mixer_->OpenMixer();
  music_ = std::make_unique<audio::Music>(data_.gameFolder, this, nullptr, mixer_.get());
  music_->SetSystemMusic(data_.project.musicEntries);
  music_->ProbeCdAudio();
  // EPARTY.DAT and the MONSTPIC.DAT index come first; without them the set-up
  // stops after the message and the game ends in order at its first paint.
  if (!game::LoadEnemyPartiesAndPictureIndex(data_.gameFolder, data_.databases)) return;
  state_.input.joystickPresent = platform::JoystickPresent();
  if (state_.input.joystickPresent) SetTimer(kJoystickTimer, 100);
  BringToTop();
  SetFocus();
  game::LoadMonstersItemsMagic(data_.gameFolder, data_.databases);
  state_.party = game::BuildParty(data_.project, data_.databases);
  toolkit_->LineHeight();  // measures the window font once
  state_.run.setupComplete = true;
}

bool GameWindow::CanClose() {
  if (AskYesNo(texts::kQuitQuestion, platform::MB_ICONQUESTION) == platform::IDYES) {
    state_.run.quitRequest = 1;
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
      if (state_.run.firstPaintPending) {
        // Cleared first: the game pumps messages from here on and must not
        // start a second time.
        state_.run.firstPaintPending = false;
        toolkit_->ConfirmFlag = false;
        if (state_.run.noProject) {
          platform::MessageBox(this, texts::kNoProject, texts::kNoProjectCaption, platform::MB_OK);
        } else if (state_.run.setupComplete) {
          RunGame();
        }
        platform::PostMessage(frame_, kMsgGameEnded, static_cast<uintptr_t>(state_.run.exitCode));
      } else if (screen_ && (state_.screenState < game::ScreenState::Erased || titleShown_)) {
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
    case ui::WM_TOOLKIT_SELECT:
      toolkit_->OnSelect(static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case ui::WM_TOOLKIT_PAGE_BACK:
    case ui::WM_TOOLKIT_PAGE_FORWARD:
      if (interpreter_) interpreter_->OnPageChange(static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case ui::WM_TOOLKIT_CANCEL:
      toolkit_->OnCancel(static_cast<int>(wparam));
      return 0;
    case platform::WM_USER + 4:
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
    platform::MessageBox(this, texts::kCannotRun, texts::kCaption, platform::MB_OK | platform::MB_ICONSTOP);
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
  state_.run.quitRequest = 0;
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
  state_.screenState = game::ScreenState::Erased;
}

bool GameWindow::WaitConfirmOrTimeout(uint32_t ms) {
  toolkit_->ConfirmFlag = false;
  toolkit_->WaitForInput(static_cast<int>(ms / 100));
  return toolkit_->ConfirmFlag;
}

void GameWindow::RunTitleSequence() {
  state_.run.scriptRunning = true;
  // The two opening pictures: each up to three seconds or until confirmed.
  for (int which = 1; which <= 2 && !QuitRequested(); ++which) {
    ShowPicture(graphics::BuiltinPicture(which));
    WaitConfirmOrTimeout(3000);
    if (which == 2) ClearPicture();
    FadeToBlack(graphics::TintMode::Fade);
    graphics::ResetGamePalette(*screen_, true, false, data_.gameFolder);
  }
  if (QuitRequested()) {
    state_.run.scriptRunning = false;
    return;
  }

  int menuTop = 200;
  titleShown_ = false;
  if (std::optional<std::string> path = platform::ResolveInFolder(data_.gameFolder, "title.bmp")) {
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
    graphics::ResetGamePalette(*screen_, true, false, data_.gameFolder);
  }
  toolkit_->CloseWindowSlot(ui::kChoiceSlot, true);
  if (choice == 1) {
    state_.run.continueFlag = true;
    // A marker only: the load dialog chooses the file.
    state_.run.startFile = "island.sav";
  }
  toolkit_->TranslucentWindows = projectTranslucentWindows_;
  state_.run.scriptRunning = false;
  leftTitle_ = true;
}

void GameWindow::StartNewGame() {
  state_.screenState = game::ScreenState::BeforeFirstMap;
  EnterStartMapAndRunEventZero();
  if (state_.screenState == game::ScreenState::BeforeFirstMap) state_.screenState = game::ScreenState::Erased;
}

void GameWindow::ContinueGame() {
  // The load dialog and the save files come later; until then a load always
  // fails, and the player is asked whether to stop.
  if (AskYesNo(texts::kAbortQuestion, platform::MB_ICONQUESTION) == platform::IDYES) {
    state_.run.quitRequest = 1;
    return;
  }
  state_.run.continueFlag = false;
  state_.run.startFile.clear();
  StartNewGame();
}

void GameWindow::EndGame() {
  if (screen_) graphics::EraseScreen(*screen_, graphics::TransitionEffect::Cut, true);
}

// ---- the state dump ------------------------------------------------------------

void GameWindow::FillStateDump(platform::Json& state) {
  using platform::Json;
  state.Set("ticks", Json(static_cast<int64_t>(state_.timing.tickCount)));
  state.Set("exit_code", Json(state_.run.exitCode));
  state.Set("screen_state", Json(static_cast<int>(state_.screenState)));
  state.Set("title_left", Json(leftTitle_));
  state.Set("full_screen", Json(fullScreen_));
  state.Set("gold", Json(state_.party.gold));
  state.Set("save_allowed", Json(state_.saveAllowed));
  state.Set("music", Json(platform::Cp932ToUtf8(music_ ? music_->CurrentMusicName() : state_.currentMusic)));
  Json musicLog = Json::MakeArray();
  for (const std::string& name : audio::MusicLog()) musicLog.Push(Json(name));
  state.Set("music_log", std::move(musicLog));
  Json soundLog = Json::MakeArray();
  for (const std::string& name : audio::SoundLog()) soundLog.Push(Json(name));
  state.Set("sound_log", std::move(soundLog));

  Json party = Json::MakeArray();
  for (int i = 0; i < state_.party.partySize; ++i) {
    const game::PartyMember& m = state_.party.members[i];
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
    for (int8_t item : state_.party.equipment[m.heroNumber & 7]) equipment.Push(Json(static_cast<int>(item)));
    member.Set("equipment", std::move(equipment));
    party.Push(std::move(member));
  }
  state.Set("party", std::move(party));

  Json items = Json::MakeObject();
  for (size_t i = 0; i < state_.party.items.size(); ++i) {
    if (state_.party.items[i] != 0) items.Set(std::to_string(i), Json(static_cast<int>(state_.party.items[i])));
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
  if (interpreter_) interpreter_->FillState(state, &eventServices_->calls);
}

}  // namespace app
