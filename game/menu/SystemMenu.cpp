/*
 * Carries out the system rows of the party menu: save, load, screen mode, version box and quit. A
 * load has two halves joined by loaded_: LoadGameDialog reads, fades, applies the save and keeps
 * the record, and EnterLoadedGame uses that record for the music and the map, then drops it.
 * OnSystemCommand silences the old game between the two. The version box is a window of its own,
 * held through p_.versionBox, which asks its owner to close it instead of destroying itself.
 */
#include "game/menu/SystemMenu.h"

#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/menu/SaveGame.h"
#include "game/ui/Toolkit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Window.h"

namespace menu {

namespace {

constexpr char kCaption[] = "Kivora";
// "データを書き込むことができません"
constexpr char kCannotWrite[] =
    "\x83\x66\x81\x5b\x83\x5e\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xde\x82\xb1\x82\xc6\x82\xaa"
    "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";
// "ファイルを開くことができません"
constexpr char kCannotOpen[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xad\x82\xb1\x82\xc6\x82\xaa\x82\xc5"
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1";
// "ゲームを保存する", "ゲームを読み込む"
constexpr char kSaveTitle[] = "\x83\x51\x81\x5b\x83\x80\x82\xf0\x95\xdb\x91\xb6\x82\xb7\x82\xe9";
constexpr char kLoadTitle[] = "\x83\x51\x81\x5b\x83\x80\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xde";

// Dereferences the field, so callers test p_.field first; music and screen may be null. The result
// refers to the parts and must not outlive them.
SaveWorld WorldOf(const SystemMenuParts& p) {
  return SaveWorld{p.state, p.data, *p.field, p.music, p.screen, p.pictureSavedPalette};
}

}  // namespace

// Tries the game folder, then the player's own folder, named after the last part of the game
// folder. If there is none, the game folder is returned after all, so the dialog has somewhere to
// start.
std::string DialogStartFolder(const game::GameData& data) {
  if (platform::FolderWritable(data.gameFolder)) return data.gameFolder;
  // Safe form: saves go to the player's own folder when the game folder is not writable.
  // A game installed where the player may not write keeps its saves in the
  // player's own folder instead.
  if (std::optional<std::string> own =
          platform::UserSaveFolder(platform::FileNameOf(data.gameFolder)))
    return *own;
  return data.gameFolder;
}

std::optional<std::string> SystemMenu::AskForFile(bool save) {
  // The dialog may wander through folders; the game's relative names must
  // still find the game folder afterwards.
  const std::string here = platform::CurrentDirectory();
  platform::FileDialogRequest request;
  request.save = save;
  request.initialFolder = DialogStartFolder(p_.data);
  request.pattern = "*.sav";
  request.title = save ? platform::Tr(kSaveTitle) : platform::Tr(kLoadTitle);
  // Each save shows where its party stands; a load starts on the last one.
  const game::GameData& data = p_.data;
  // Capturing by reference is enough, as the request lives no longer than this function.
  request.describe = [&data](const std::string& file) { return DescribeSaveFile(file, data); };
  request.startOnNewest = !save;
  std::optional<std::string> path = platform::FileDialog(p_.owner, request);
  // An empty name means there is no known folder to go back to.
  if (!here.empty()) platform::SetCurrentDirectory(here);
  return path;
}

// Cancelling the dialog is no error: nothing is written or logged, and only the redraw at the end
// runs.
void SystemMenu::SaveGameDialog() {
  if (!p_.field) return;
  if (std::optional<std::string> path = AskForFile(true)) {
    if (!WriteSaveGame(*path, WorldOf(p_))) {
      platform::Log("kivora: the game cannot be saved to " + *path);
      platform::MessageBox(p_.owner, platform::Tr(kCannotWrite), kCaption, platform::MB_OK);
    } else {
      platform::Log("kivora: game saved to " + *path);
      // "%s に保存しました"
      std::string notice = platform::TrUtf8(
          "%s "
          "\xe3\x81\xab\xe4\xbf\x9d\xe5\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f");
      // The name is put in by search and replace, not by a format call, so a percent sign in a
      // file name does no harm and a translation without "%s" is shown as it is.
      if (const size_t at = notice.find("%s"); at != std::string::npos)
        notice.replace(at, 2, platform::FileNameOf(*path));
      platform::ShowNotice(notice);
    }
  }
  if (p_.owner) p_.owner->Invalidate();
}

// Returns true only when the save has been applied; EnterLoadedGame must then follow to finish the
// load.
bool SystemMenu::LoadGameDialog() {
  // Dropped before anything can fail, so a cancelled or refused load leaves no earlier record for
  // EnterLoadedGame to pick up.
  loaded_.reset();
  if (!p_.field) return false;
  const std::optional<std::string> path = AskForFile(false);
  if (!path) return false;
  LoadFailure failure = LoadFailure::None;
  SaveProblem problem = SaveProblem::None;
  std::optional<data::SaveData> save = ReadSaveGame(*path, p_.data, &failure, &problem);
  if (!save) {
    // Safe form: a damaged save is refused whole before the fade, never half loaded.
    // A damaged file is refused as one that cannot be opened: the running
    // game stays exactly as it was.
    platform::Log("kivora: " + *path + " cannot be loaded: " +
                  (failure == LoadFailure::CannotOpen ? std::string("it cannot be opened")
                                                      : SaveProblemText(problem)));
    // The player gets the same message for an unreadable file and a refused one; the log line
    // above tells them apart.
    platform::MessageBox(p_.owner, platform::Tr(kCannotOpen), kCaption, platform::MB_OK);
    return false;
  }
  // The point of no return: up to here the running game is unchanged, and no step after this can
  // refuse the save.
  if (p_.screen) {
    graphics::FadeToBlack(p_.state, *p_.screen, graphics::TintMode::Fade);
    p_.screen->BackBuffer().Fill(p_.screen->BackBuffer().Bounds(), 0);
  }
  p_.state.screenState = game::ScreenState::Erased;
  SaveWorld world = WorldOf(p_);
  ApplySave(*save, world);
  platform::Log("kivora: game loaded from " + *path);
  // Moved only after ApplySave and kept because EnterLoadedGame still needs the map number and the
  // music.
  loaded_ = std::move(save);
  return true;
}

// Works once for each load: the record is dropped at the end, so a second call returns false.
bool SystemMenu::EnterLoadedGame() {
  if (!loaded_ || !p_.field) return false;
  p_.state.Interrupt();
  if (p_.music) {
    // Name and parameters come from the record, so stopping the old music beforehand cannot lose
    // them.
    const audio::SoundParameters parameters{loaded_->currentMusic.param1,
                                            loaded_->currentMusic.param2};
    p_.music->PlayMusic(loaded_->currentMusic.name.text, &parameters, true);
  }
  p_.state.currentMusic = loaded_->currentMusic.name.text;
  const bool entered = EnterSavedMap(*loaded_, *p_.field);
  // Has to wait until EnterSavedMap is done, which reads from the record.
  loaded_.reset();
  return entered;
}

void SystemMenu::OnSystemCommand(int row) {
  // Done before the row is looked at, so the field menu ends for each row, even an unknown one.
  p_.services.EndFieldMenu();
  switch (row) {
    case kSystemSave:
      SaveGameDialog();
      break;
    case kSystemLoad:
      // A cancelled or refused load leaves here, with the palette, music and sounds of the running
      // game untouched.
      if (!LoadGameDialog()) break;
      if (p_.screen) graphics::ResetGamePalette(*p_.screen, true, false, p_.data.gameFolder);
      // The old music stops before EnterLoadedGame starts the saved piece.
      if (p_.music) p_.music->StopMusic();
      if (p_.sounds) {
        const int channel0 = p_.sounds->EffectChannels()[0];
        // Find may give nothing for the channel, and then there is no sound to stop.
        if (audio::LoadedSound* s = p_.sounds->Find(channel0)) p_.sounds->StopSound(*s);
      }
      EnterLoadedGame();
      break;
    case kSystemScreenMode:
      p_.services.SwitchScreenMode();
      break;
    case kSystemVersion:
      ShowVersionBox();
      break;
    case kSystemQuit:
      // No question: the player chose to quit.
      p_.state.input.menuRequest = false;
      p_.state.run.quitRequest = 1;
      p_.state.Interrupt();
      break;
    default:
      break;
  }
}

// ---- the version box -------------------------------------------------------------

VersionBox::VersionBox() = default;

// The button is a child of this window and goes first. Left to the member's own destruction, it
// would go only after Destroy had taken the window away.
VersionBox::~VersionBox() {
  ok_.reset();
  Destroy();
}

// On false the box may be half made; ShowVersionBox then drops it, and the destructor clears up.
bool VersionBox::Open(platform::Window& owner, std::shared_ptr<platform::Font> font,
                      platform::Rgb textColor) {
  owner_ = &owner;
  font_ = std::move(font);
  textColor_ = textColor;
  product_ = std::string("Kivora ") + KIVORA_VERSION;
  about_ = "Free software under the GNU GPL, version 3 or later";
  // Centred over the game window, frame included.
  const int outerWidth = kWidth + 2 * platform::kDialogFrameWidth;
  const int outerHeight = kHeight + 2 * platform::kDialogFrameHeight;
  const platform::Rect area = owner.ClientRect();
  // Half the spare room goes on each side: a box 300 wide over an area 640 wide starts 170 in. A
  // box larger than the area sticks out evenly.
  const platform::Rect rect = platform::Rect::FromSize(area.left + (area.Width() - outerWidth) / 2,
                                                       area.top + (area.Height() - outerHeight) / 2,
                                                       outerWidth, outerHeight);
  if (!Create(&owner, rect,
              platform::WS_POPUP | platform::WS_DLGFRAME | platform::WS_VISIBLE |
                  platform::WS_CLIPSIBLINGS))
    return false;
  ok_ = std::make_unique<platform::Button>();
  if (!ok_->CreateButton(this, kOkRect, "OK", kOkCommand)) return false;
  BringToTop();
  // The focus goes to the box and not to its button, so the key presses arrive in WindowProc
  // below.
  SetFocus();
  return true;
}

// Posted, not called directly, because this runs inside the box's own window procedure and the box
// must not be destroyed before that returns.
void VersionBox::RequestClose() {
  if (owner_) platform::PostMessage(owner_, kVersionBoxCloseMessage, kVersionBoxClose, 0);
}

intptr_t VersionBox::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case platform::WM_COMMAND:
      // The low 16 bits of wparam hold the command's number; the upper bits can hold a
      // notification code and are masked off.
      if ((wparam & 0xFFFF) == kOkCommand) RequestClose();
      return 0;
    case platform::WM_KEYDOWN:
      // "OK" is the box's default and only button.
      if (wparam == platform::VK_RETURN || wparam == platform::VK_SPACE ||
          wparam == platform::VK_ESCAPE)
        RequestClose();
      return 0;
    default:
      return DefWindowProc(msg, wparam, lparam);
  }
}

void VersionBox::OnPaint(platform::Canvas& canvas, const platform::Rect&) {
  canvas.FillRgb(ClientRect(), platform::GetSysColor(platform::SysColor::Menu));
  platform::DrawProgramIcon(canvas, kIconRect.left, kIconRect.top, kIconRect.Width());
  // Background and icon need no font, so they are drawn even when none could be had.
  if (!font_) return;
  platform::Rect label = kLabelRect;
  platform::DrawText(canvas, *font_, Label(), label,
                     platform::DT_CENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
                     textColor_);
  platform::Rect product = kProductRect;
  platform::DrawText(canvas, *font_, product_, product,
                     platform::DT_LEFT | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
                     textColor_);
  platform::Rect about = kAboutRect;
  platform::DrawText(canvas, *font_, about_, about,
                     platform::DT_LEFT | platform::DT_WORDBREAK | platform::DT_NOPREFIX,
                     textColor_);
}

void SystemMenu::ShowVersionBox() {
  if (!p_.owner || !p_.versionBox) return;
  // One box at most: a second request brings the open one forward.
  if (*p_.versionBox) {
    (*p_.versionBox)->BringToTop();
    (*p_.versionBox)->SetFocus();
    // Returns before scriptRunning is touched; it was set when the open box appeared.
    return;
  }
  auto box = std::make_unique<VersionBox>();
  // Without a toolkit the box makes the window font itself and writes in black.
  const std::shared_ptr<platform::Font> font =
      p_.toolkit ? p_.toolkit->Font()
                 : platform::Font::Create({-ui::kWindowFontPixels, 700, ui::kWindowFontFace});
  const platform::Rgb color = p_.toolkit ? p_.toolkit->WindowTextColor : platform::Rgb{0, 0, 0};
  // A box that failed to open is dropped here, before scriptRunning is set; otherwise the field
  // would stand still with no box to close.
  if (!box->Open(*p_.owner, font, color)) return;
  // The field stands still while the box is up.
  p_.state.run.scriptRunning = true;
  *p_.versionBox = std::move(box);
}

void SystemMenu::CloseVersionBox() {
  // With no box open nothing happens, so a stray close does not clear scriptRunning while a real
  // script is running.
  if (!p_.versionBox || !*p_.versionBox) return;
  p_.versionBox->reset();
  p_.state.run.scriptRunning = false;
  // The keyboard goes back to the game.
  if (p_.owner) p_.owner->SetFocus();
}

}  // namespace menu
