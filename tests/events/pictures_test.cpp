// The picture, tint and erase commands: where pictures go, how ScreenState
// moves, the palette saved for pictures on black and brought back with the
// field, and the tone remembered while the field is erased.
#include <gtest/gtest.h>

#include "PictureHostFixture.h"
#include "game/graphics/Transitions.h"
#include "tests/graphics/FakeDevice.h"

namespace eventstest {
namespace {

using events::PictureDestination;
using game::ScreenState;
using graphics::testing::DeviceEvent;
using graphics::testing::FakeDevice;
using platform::Rect;

// Bit 0 stretches to the 640 by 480 screen, bits 0 and 1 together stretch with the aspect kept,
// and the value from bit 4 up is a place in a three by three grid: column = place % 3, row = place
// / 3. Each axis is worked out alone, with a margin of 20 where at least 40 is free and none
// otherwise. Place 8 thus puts a 320 by 240 picture at 640 - 20 - 320 = 300 and 480 - 20 - 240 =
// 220.
TEST(PicturePlacement, RectanglesByFlags) {
  struct Case {
    int w, h;
    uint32_t flags;
    Rect expected;
  } cases[] = {
      {320, 240, 4 << 4, Rect::FromSize(160, 120, 320, 240)},  // centre, middle
      {630, 240, 0 << 4, Rect::FromSize(0, 20, 630, 240)},     // 640 - 630 < 40: no margin
      {320, 240, 0 << 4, Rect::FromSize(20, 20, 320, 240)},    // the margin
      {600, 440, 0 << 4, Rect::FromSize(20, 20, 600, 440)},    // exactly 40 less: the margin
      {600, 440, 8 << 4, Rect::FromSize(20, 20, 600, 440)},
      {320, 240, 8 << 4, Rect::FromSize(300, 220, 320, 240)},  // right, bottom
      {1280, 480, 0, Rect{0, 0, 640, 480}},                    // stretch forced
      {320, 240, 1, Rect{0, 0, 640, 480}},
      {1280, 480, 3 | (0 << 4), Rect::FromSize(0, 20, 640, 240)},  // keep aspect, top
      {1280, 480, 3 | (3 << 4), Rect::FromSize(0, 120, 640, 240)},
      {1280, 480, 3 | (6 << 4), Rect::FromSize(0, 220, 640, 240)},
      {300, 600, 3 | (1 << 4), Rect::FromSize(200, 0, 240, 480)},  // taller: full height, by column
      {640, 480, 2 << 4, Rect{0, 0, 640, 480}},
      {700, 100, 3, Rect::FromSize(0, 20, 640, 91)},
      // Keep aspect compares the width with the height * 4 / 3: square and
      // 5:4 pictures fill the height.
      {480, 480, 3, Rect::FromSize(20, 0, 480, 480)},
      {600, 480, 3 | (2 << 4), Rect::FromSize(20, 0, 600, 480)},
      {640, 480, 3 | (1 << 4), Rect{0, 0, 640, 480}},
  };
  // Keeping the aspect cuts fractions: 700 by 100 gives a height of 640 * 100 / 700 = 91, which
  // leaves room for the margin, so y is 20.
  for (const Case& c : cases)
    EXPECT_EQ(PictureDestination(c.w, c.h, c.flags), c.expected)
        << c.w << "x" << c.h << " flags " << c.flags;
}

// The fake device records what the commands do to it. Tests call Clear just before the command
// they measure, so that Waits, Count and Of do not pick up earlier events.
class Pictures : public PictureHostTest {
 protected:
  void SetUp() override {
    PictureHostTest::SetUp();
    MakeHost(device_);
  }
  FakeDevice device_;
};

TEST_F(Pictures, OverTheFieldAtItsPlaceWithTheTransitionOfTheHighWord) {
  Write("p.bmp", PictureFile(320, 240));
  state_.screenState = ScreenState::FieldShown;
  screen_->BackBuffer().Fill(screen_->BackBuffer().Bounds(), TestHost::kFieldColour);
  device_.Clear();
  events::ShowPicture(state_, data_, *host_, "p.bmp", (4 << 4) | (5u << 16));
  EXPECT_EQ(state_.screenState, ScreenState::PictureOverField);
  EXPECT_EQ(host_->pictures.destination, Rect::FromSize(160, 120, 320, 240));
  EXPECT_EQ(host_->pictures.source, Rect::FromSize(0, 0, 320, 240));
  const platform::Surface& back = screen_->BackBuffer();
  // The picture covers x 160 to 479 and y 120 to 359, so 159 is the last column left of it and
  // (479, 359) is its last pixel.
  EXPECT_EQ(back.At(159, 200), TestHost::kFieldColour) << "the field around it stays";
  EXPECT_NE(back.At(200, 200), TestHost::kFieldColour);
  EXPECT_EQ(back.At(200, 200), back.At(479, 359));
  // Effect 5, horizontal blinds: 16 steps of 60 ms.
  EXPECT_EQ(device_.Waits(), std::vector<uint32_t>(16, 60));
  EXPECT_FALSE(host_->pictures.savedPalette) << "only pictures on black save the palette";
}

TEST_F(Pictures, TransparentKeepsTheTopLeftColourOut) {
  Write("p.bmp", PictureFile(64, 64));
  state_.screenState = ScreenState::FieldShown;
  screen_->BackBuffer().Fill(screen_->BackBuffer().Bounds(), TestHost::kFieldColour);
  events::ShowPicture(state_, data_, *host_, "p.bmp", events::kPictureTransparent);
  // Placed at (20, 20); its top-left pixel is the key colour.
  EXPECT_EQ(screen_->BackBuffer().At(20, 20), TestHost::kFieldColour);
  // Without this check a picture that was not drawn at all would pass too.
  EXPECT_NE(screen_->BackBuffer().At(21, 20), TestHost::kFieldColour);
}

TEST_F(Pictures, BeforeTheFirstMapOnBlackThenTheFieldFadesBack) {
  Write("title.bmp", PictureFile(320, 240, {250, 250, 0}));
  state_.screenState = ScreenState::BeforeFirstMap;
  const platform::Palette before = screen_->ShownPalette;
  events::ShowPicture(state_, data_, *host_, "title.bmp", events::kPictureOnBlack);
  EXPECT_EQ(state_.screenState, ScreenState::PictureBeforeFirstMap);
  ASSERT_TRUE(host_->pictures.savedPalette);
  EXPECT_EQ(*host_->pictures.savedPalette, before);
  EXPECT_EQ(screen_->ShownPalette[21], (platform::PaletteEntry{250, 250, 0, 4}))
      << "the picture's own palette";
  EXPECT_EQ(screen_->BackBuffer().At(5, 5), 0) << "black around it";

  // The end of the script shows the field: from -2 with the fade to black
  // and the game palette loaded again.
  device_.Clear();
  host_->ShowField();
  EXPECT_EQ(state_.screenState, ScreenState::FieldShown);
  EXPECT_FALSE(host_->pictures.savedPalette);
  // The fade shows only in the palettes sent to the device on the way, since ShownPalette ends
  // with the field's colours. One palette with entries 10 to 245 all zero is enough; the ten at
  // either end are left out, as Windows reserves them for its static colours on a 256-colour
  // display.
  bool wentBlack = false;
  for (const DeviceEvent& e : device_.Of(DeviceEvent::Palette)) {
    bool black = true;
    for (int i = 10; i < 246; ++i)
      black = black && e.palette[i].r == 0 && e.palette[i].g == 0 && e.palette[i].b == 0;
    wentBlack = wentBlack || black;
  }
  EXPECT_TRUE(wentBlack) << "faded to black first";
  EXPECT_EQ(screen_->ShownPalette[21], (platform::PaletteEntry{10, 20, 30, 4}))
      << "the field's palette is back";
}

// The screen state decides whether the palette is saved: going from FieldShown to PictureOnBlack
// saves it, a second picture while already on black does not. Saving again would put a.bmp's
// colours aside as if they were the field's.
TEST_F(Pictures, OnBlackOverTheFieldFadesFirstAndSavesThePaletteOnce) {
  Write("a.bmp", PictureFile(100, 100, {1, 2, 3}));
  Write("b.bmp", PictureFile(100, 100, {4, 5, 6}));
  state_.screenState = ScreenState::FieldShown;
  const platform::Palette field = screen_->ShownPalette;
  events::ShowPicture(state_, data_, *host_, "a.bmp", events::kPictureOnBlack);
  EXPECT_EQ(state_.screenState, ScreenState::PictureOnBlack);
  events::ShowPicture(state_, data_, *host_, "b.bmp", events::kPictureOnBlack);
  EXPECT_EQ(state_.screenState, ScreenState::PictureOnBlack);
  EXPECT_EQ(*host_->pictures.savedPalette, field) << "the palette before the first picture";

  // The field came back some other way (a map change): the next picture on
  // black puts the palette of now aside, not the old one.
  state_.screenState = ScreenState::FieldShown;
  // savedPalette is still set here, because the state was changed by hand and ShowField did not
  // run. Entry 30 tells the two palettes apart: a command that kept the one it already had would
  // not yield 9, 9, 9.
  screen_->ShownPalette[30] = {9, 9, 9, 4};
  screen_->WritePalette(nullptr, false);
  events::ShowPicture(state_, data_, *host_, "a.bmp", events::kPictureOnBlack);
  EXPECT_EQ((*host_->pictures.savedPalette)[30], (platform::PaletteEntry{9, 9, 9, 4}));
}

// Erasing a picture brings the field back; only from the field or a movie does it reach Erased. A
// picture on black replaced the palette, so it needs the full ShowField, while one over the field
// left the palette alone and a redraw is enough. Before the first map there is no field to return
// to, so the state stays.
TEST_F(Pictures, EraseStateTable) {
  Write("p.bmp", PictureFile(32, 32));
  struct Case {
    ScreenState from, to;
    int showField, redraw;
  } cases[] = {
      {ScreenState::BeforeFirstMap, ScreenState::BeforeFirstMap, 0, 0},
      {ScreenState::PictureBeforeFirstMap, ScreenState::PictureBeforeFirstMap, 0, 0},
      {ScreenState::PictureOverField, ScreenState::FieldShown, 0, 1},
      {ScreenState::PictureOnBlack, ScreenState::FieldShown, 1, 0},
      {ScreenState::FieldShown, ScreenState::Erased, 0, 0},
      {ScreenState::Erased, ScreenState::Erased, 0, 0},
      {ScreenState::Movie, ScreenState::Erased, 0, 0},
  };
  for (const Case& c : cases) {
    host_->showFieldCalls = host_->redrawCalls = 0;
    state_.screenState = c.from;
    events::EraseField(state_, data_, *host_, 0);
    EXPECT_EQ(state_.screenState, c.to) << static_cast<int>(c.from);
    EXPECT_EQ(host_->showFieldCalls, c.showField) << static_cast<int>(c.from);
    EXPECT_EQ(host_->redrawCalls, c.redraw) << static_cast<int>(c.from);
  }
}

TEST_F(Pictures, EraseAfterAPictureOverTheFieldBringsTheFieldWithoutBlack) {
  Write("p.bmp", PictureFile(320, 240));
  state_.screenState = ScreenState::FieldShown;
  events::ShowPicture(state_, data_, *host_, "p.bmp", 4 << 4);
  ASSERT_EQ(state_.screenState, ScreenState::PictureOverField);
  device_.Clear();
  events::EraseField(state_, data_, *host_, 13);  // the mosaic
  EXPECT_EQ(state_.screenState, ScreenState::FieldShown);
  EXPECT_EQ(device_.Count(DeviceEvent::Palette), 0) << "no fade";
  // Looks at the window and not the back buffer, at 13 rows of 16 points. The steps are prime, so
  // the points fall at changing offsets within regular blocks.
  for (int y = 0; y < 480; y += 37)
    for (int x = 0; x < 640; x += 41)
      ASSERT_EQ(device_.primary.At(x, y), TestHost::kFieldColour) << x << "," << y;
}

TEST_F(Pictures, TintWhileErasedIsRemembered) {
  // Mode 0 is a flash, which is never remembered, unless the field is erased:
  // then the tone is set at once and remembered for the field to come.
  const uint32_t dusk = 80 | (60u << 8) | (120u << 16);
  // The bytes of the packed tone, lowest first, fill the members of Tint: 80, 60, 120 and 0.
  // ScreenTint is the remembered tone, so a flash over the shown field must leave it at the
  // neutral 100, 100, 100, 0.
  state_.screenState = ScreenState::FieldShown;
  events::TintScreen(state_, *host_, 0, dusk);
  EXPECT_EQ(screen_->ScreenTint, (graphics::Tint{100, 100, 100, 0}));
  state_.screenState = ScreenState::Erased;
  events::TintScreen(state_, *host_, 0, dusk);
  EXPECT_EQ(screen_->ScreenTint, (graphics::Tint{80, 60, 120, 0}));
  state_.screenState = ScreenState::FieldShown;
  events::TintScreen(state_, *host_, 5, 100 | (100u << 8) | (100u << 16) | (1u << 24));
  EXPECT_EQ(screen_->ScreenTint, (graphics::Tint{100, 100, 100, 1})) << "a fade is remembered";
}

// A file has to prove readable before anything else changes. If the fade, the closing of the
// message window or the wait came first, a bad file would leave the player with a dark screen or a
// pause for nothing. Both flags are set to cover those paths.
TEST_F(Pictures, MissingOrUnreadableFilesDoNothing) {
  // These 12 bytes start like a bitmap but end inside its 14-byte file header. The cut file below
  // keeps its headers and lacks pixel rows, so a check of the headers alone would not catch it.
  Write("broken.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  platform::Bytes cut = PictureFile(320, 240);
  cut.resize(cut.size() / 2);
  Write("cut.bmp", cut);
  ASSERT_NE(toolkit_->OpenWindow(ui::kMessageSlot, Rect::FromSize(0, 300, 640, 180)), nullptr);
  for (const char* name : {"missing.bmp", "broken.bmp", "cut.bmp", "..\\..\\etc\\passwd"}) {
    state_.screenState = ScreenState::FieldShown;
    device_.Clear();
    events::ShowPicture(state_, data_, *host_, name,
                        events::kPictureOnBlack | events::kPictureWait);
    EXPECT_EQ(state_.screenState, ScreenState::FieldShown) << name;
    EXPECT_TRUE(device_.events.empty()) << name;
    EXPECT_NE(toolkit_->SlotWindow(ui::kMessageSlot), nullptr)
        << name << ": the message window stays";
  }
}

TEST_F(Pictures, TheWaitBitWaitsForAConfirm) {
  Write("p.bmp", PictureFile(32, 32));
  state_.screenState = ScreenState::FieldShown;
  // The confirm comes 500 ms after the timer is set, so the time spent in ShowPicture tells
  // whether it waited. The upper bound of 600 catches a wait that goes on after the confirm.
  game_->onTimer = [this] { toolkit_->ConfirmFlag = true; };
  for (uint32_t flags : {0u, events::kPictureWait}) {
    game_->SetTimer(1, 500);
    const uint32_t start = platform::Ticks();
    events::ShowPicture(state_, data_, *host_, "p.bmp", flags);
    const uint32_t waited = platform::Ticks() - start;
    if (flags & events::kPictureWait) {
      EXPECT_GE(waited, 500u);
      EXPECT_LT(waited, 600u);
    } else {
      EXPECT_LT(waited, 500u);
      game_->KillTimer(1);
    }
  }
}

TEST_F(Pictures, FadeToBlackBlackensTheWindowAndKeepsTheBackBuffer) {
  state_.screenState = ScreenState::FieldShown;
  screen_->BackBuffer().Fill(screen_->BackBuffer().Bounds(), TestHost::kFieldColour);
  // The black goes to the window alone. ScreenTint is the tone kept for the field to come, so
  // remembering black there would bring the field back dark.
  events::FadeToBlack(state_, *screen_, graphics::TintMode::Fade);
  EXPECT_EQ(state_.screenState, ScreenState::Erased);
  EXPECT_EQ(device_.primary.At(320, 240), 0);
  EXPECT_EQ(screen_->BackBuffer().At(320, 240), TestHost::kFieldColour);
  EXPECT_EQ(screen_->ScreenTint, (graphics::Tint{100, 100, 100, 0})) << "not remembered";
}

}  // namespace
}  // namespace eventstest
