// The opening pictures and the title: two built-in pictures, the game's own
// title picture, and the title menu.
#include <algorithm>

#include "game/app/GameTexts.h"
#include "game/app/GameWindow.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/BuiltinPictures.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/ui/Toolkit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace app {

using platform::Rect;

// Draws the picture on black, centred in 640 x 480: one of 320 x 200 lands at x 160, y 140. A
// larger one starts at 0 and loses its right and bottom edges. The top and height kept here are
// what RunTitleSequence places the menu by.
void GameWindow::ShowPicture(const graphics::Bitmap& bitmap) {
  platform::Surface& back = screen_->BackBuffer();
  back.Fill(back.Bounds(), 0);
  graphics::Bitmap copy = bitmap;
  graphics::LoadPaletteFromDib(*screen_, copy, true);
  std::unique_ptr<platform::Surface> surface = graphics::CreateSurfaceFromDib(*screen_, copy);
  // Without a surface the screen is simply black, and pictureTop_ and pictureHeight_ keep their
  // former values.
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

bool GameWindow::WaitConfirmOrTimeout(uint32_t ms) {
  // Cleared first, so that a confirm from before this wait does not count.
  toolkit_->ConfirmFlag = false;
  // The wait is counted in whole tenths of a second: 3000 ms gives 30. Anything under 100 ms gives
  // 0, the argument the title loops pass.
  toolkit_->WaitForInput(static_cast<int>(ms / 100));
  return toolkit_->ConfirmFlag;
}

// Keeps scriptRunning set from start to end; both ways out must clear it again.
void GameWindow::RunTitleSequence() {
  state_.run.scriptRunning = true;
  // The two opening pictures: each up to three seconds or until confirmed.
  for (int which = 1; which <= 2 && !QuitRequested(); ++which) {
    ShowPicture(graphics::BuiltinPicture(which));
    WaitConfirmOrTimeout(3000);
    // The first picture is wiped by the next ShowPicture. After the second nothing else need
    // follow, as title.bmp may be missing, so it is wiped here.
    if (which == 2) ClearPicture();
    graphics::FadeToBlack(state_, *screen_, graphics::TintMode::Fade);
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
      // Two thirds down the picture: one 300 high has its top at 90, so the menu starts at 290.
      menuTop = pictureTop_ + pictureHeight_ * 2 / 3;
      // Waits without limit until confirmed.
      toolkit_->ConfirmFlag = false;
      while (!toolkit_->ConfirmFlag && !QuitRequested()) toolkit_->WaitForInput(0);
      // Keeps the key press that confirmed the picture from also answering the menu.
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
  // -1 stands for no choice yet and keeps the loop below waiting.
  toolkit_->Selection = -1;
  toolkit_->OpenListWindow(-1, menuTop, 140, 2, texts::kTitleMenu, 0, 0x10, ui::kChoiceSlot, 0);
  while (toolkit_->Selection == -1 && !QuitRequested()) toolkit_->WaitForInput(0);
  // Still -1 when a quit request ended the loop; the clean-up below then runs all the same, and
  // continueFlag is left alone.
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

}  // namespace app
