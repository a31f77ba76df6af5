/*
 * Carries out the screen work of event scripts, with screenState deciding how each step behaves.
 * ShowPicture reads and checks the bitmap before it touches the screen, gets its place from
 * PictureDestination, which leaves each axis to PlaceOnAxis, then blits to the back buffer and
 * presents that with a transition. A picture on black also puts the palette aside in PictureState.
 * EraseField branches on the state ShowPicture left behind, so both must agree on what each state
 * means.
 */
#include "game/events/Pictures.h"

#include <algorithm>

#include "game/audio/GameFiles.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/ui/Toolkit.h"
#include "platform/Surface.h"
#include "platform/System.h"

namespace events {

using game::ScreenState;
using platform::Rect;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void CloseMessageWindow(PictureHost& host) {
  host.Toolkit().CloseWindowSlot(ui::kMessageSlot, true);
}

}  // namespace

// The margin applies only when at least 40 pixels are spare, 20 for each side. On 640 with size
// 320, choices 0, 1 and 2 give 20, 160 and 300; with size 610 the margin is 0. A choice above 2
// behaves like 0, and a size larger than the screen ends at 0.
int PlaceOnAxis(int screen, int size, int choice) {
  const int margin = screen - size >= 40 ? 20 : 0;
  int position = margin;
  if (choice == 1) position = (screen - size) / 2;
  if (choice == 2) position = screen - size - margin;
  position = std::min(position, screen - size);
  return std::max(position, 0);
}

Rect PictureDestination(int width, int height, uint32_t flags) {
  if (width > kWidth || height > kHeight) flags |= kPictureStretch;
  // Bits 4..7 number a grid of three columns, row by row. Without stretch, a 300x200 picture with
  // placement 5 gets column 2 and row 1, so x = 640 - 300 - 20 = 320 and y = (480 - 200) / 2 =
  // 140. Values from 9 up give rows above 2, which PlaceOnAxis treats as row 0.
  const int p = static_cast<int>((flags >> 4) & 0x0F);
  const int column = p % 3, row = p / 3;
  if (!(flags & kPictureStretch)) {
    const int w = std::min(width, kWidth), h = std::min(height, kHeight);
    const int x = PlaceOnAxis(kWidth, w, column), y = PlaceOnAxis(kHeight, h, row);
    return Rect::FromSize(x, y, w, h);
  }
  if (!(flags & kPictureTransparent)) return {0, 0, kWidth, kHeight};
  // Keep the aspect ratio: the longer side fills the screen.
  if (width > height * 4 / 3) {
    // 400x100 is wider than 4:3 (400 > 133), so it becomes 640x160 and only the row matters.
    // 100x200 takes the other path, becomes 240x480, and only the column matters.
    const int h = height * kWidth / width;
    return Rect::FromSize(0, PlaceOnAxis(kHeight, h, row), kWidth, h);
  }
  const int w = width * kHeight / height;
  return Rect::FromSize(PlaceOnAxis(kWidth, w, column), 0, w, kHeight);
}

void FadeToBlack(EventWorld& world, int mode, std::vector<std::string>& requests) {
  requests.push_back("fade " + std::to_string(mode));
  if (world.screen)
    graphics::FadeToBlack(world.state, *world.screen, static_cast<graphics::TintMode>(mode));
}

void ShowPicture(game::GameState& state, const game::GameData& data, PictureHost& host,
                 std::string_view cp932Name, uint32_t flags) {
  const std::string path = audio::ResolveGameFile(data.gameFolder, cp932Name);
  if (path.empty() || !audio::FileExists(path)) return;
  // A file that is there but is no bitmap we can read is taken as missing:
  // nothing is drawn and nothing else changes.
  std::string why;
  std::optional<graphics::Bitmap> bitmap = graphics::ReadBitmapFile(path, &why);
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) {
    platform::Log("picture " + path + " cannot be shown: " + why);
    return;
  }
  // Comes after the checks above, so a picture that cannot be shown leaves the message window
  // open.
  CloseMessageWindow(host);
  graphics::Screen& screen = host.Screen();
  PictureState& pictures = host.Pictures();
  // A palette put aside by earlier pictures cannot outlive the field being
  // shown, whichever way the field came back.
  if (state.screenState == ScreenState::FieldShown) pictures.savedPalette.reset();
  pictures.drawing = true;
  const int width = bitmap->width, height = bitmap->height;

  if (!(flags & kPictureOnBlack)) {
    if (state.screenState == ScreenState::FieldShown)
      state.screenState = ScreenState::PictureOverField;
  } else {
    // Saved only once: a second picture on black would otherwise store the first picture's palette
    // over the field's.
    if (!pictures.savedPalette) {
      platform::Palette current{};
      screen.ReadPalette(current);
      pictures.savedPalette = current;
    }
    if (state.screenState == ScreenState::FieldShown ||
        state.screenState == ScreenState::PictureOverField)
      graphics::FadeToBlack(state, screen, graphics::TintMode::Fade);
    screen.BackBuffer().Fill(screen.BackBuffer().Bounds(), 0);
    // Zero and negative states keep their value here; BeforeFirstMap is dealt with at the end of
    // the method.
    if (static_cast<int>(state.screenState) > 0) state.screenState = ScreenState::PictureOnBlack;
    // The palette is loaded from a copy, so the bitmap copied to the surface below stays as it was
    // read.
    graphics::Bitmap forPalette = *bitmap;
    graphics::LoadPaletteFromDib(screen, forPalette, true);
  }

  platform::Surface surface(width, height);
  graphics::CopyDibToSurface(screen, surface, *bitmap);
  if (width > kWidth || height > kHeight) flags |= kPictureStretch;
  const bool transparent = (flags & kPictureTransparent) != 0;
  if (transparent) graphics::SetColorKeyFromColor(surface, graphics::kInvalidColor);

  const Rect destination = PictureDestination(width, height, flags);
  const Rect source{0, 0, width, height};
  pictures.destination = destination;
  pictures.source = source;
  pictures.path = path;
  screen.BltToBack(destination, surface, source, transparent);

  // The high word picks the transition: flags 0x0003000C mean effect 3, on black, with a wait.
  graphics::ShowScreen(screen, static_cast<graphics::TransitionEffect>(flags >> 16), destination);
  pictures.drawing = false;
  // The drawing flag is already off during this wait, since the picture is complete on the screen.
  if (flags & kPictureWait) host.Toolkit().WaitForInput(0);
  if (state.screenState == ScreenState::BeforeFirstMap)
    state.screenState = ScreenState::PictureBeforeFirstMap;
}

void TintScreen(game::GameState& state, PictureHost& host, int mode, uint32_t tint) {
  host.Toolkit().PumpPending();
  CloseMessageWindow(host);
  // Unpacks one byte per channel from the lowest up: 0x00643264 gives red 100, green 50, blue 100
  // and grey 0.
  const graphics::Tint t{static_cast<uint8_t>(tint), static_cast<uint8_t>(tint >> 8),
                         static_cast<uint8_t>(tint >> 16), static_cast<uint8_t>(tint >> 24)};
  graphics::Screen& screen = host.Screen();
  // While the field is erased the tone is only remembered (and set at once
  // on the black screen), so that the field comes back in it.
  if (state.screenState == ScreenState::Erased) {
    screen.SetTintNow(t);
  } else {
    screen.ApplyTint(static_cast<graphics::TintMode>(mode), t, true);
  }
}

void EraseField(game::GameState& state, const game::GameData& data, PictureHost& host, int effect) {
  CloseMessageWindow(host);
  graphics::Screen& screen = host.Screen();
  const auto e = static_cast<graphics::TransitionEffect>(effect);
  switch (state.screenState) {
    case ScreenState::BeforeFirstMap:
      break;
    case ScreenState::PictureBeforeFirstMap:
      graphics::EraseScreen(screen, e, true);
      break;
    case ScreenState::PictureOverField:
      // The field comes back in the effect's pattern, without black between.
      host.RedrawField();
      graphics::EraseScreen(screen, e, false);
      if (e == graphics::TransitionEffect::Mosaic) graphics::ShowScreen(screen, e);
      state.screenState = ScreenState::FieldShown;
      break;
    case ScreenState::PictureOnBlack:
      graphics::EraseScreen(screen, e, true);
      graphics::ResetGamePalette(screen, true, false, data.gameFolder);
      // Set before ShowField, which looks at the state to decide whether to fade first, and then
      // leaves the field shown.
      state.screenState = ScreenState::Erased;
      host.ShowField();
      break;
    default:
      graphics::EraseScreen(screen, e, true);
      state.screenState = ScreenState::Erased;
      break;
  }
}

}  // namespace events
