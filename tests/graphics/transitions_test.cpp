// The show and erase transitions: what each effect copies, in which order,
// with which waits, and what the window shows at the end.
#include "game/graphics/Transitions.h"

#include <gtest/gtest.h>

#include <set>

#include "FakeDevice.h"

namespace graphics {
namespace {

using platform::Point;
using platform::Rect;
using testing::DeviceEvent;
using testing::FakeDevice;

// Holds one recording device and a screen built on it. Tests run an effect, then read
// device.events for the copies, waits and order, and device.primary for the pixels left in the
// window.
struct TransitionFixture : ::testing::Test {
  FakeDevice device;
  // Stays below device: members are destroyed in reverse order, so the screen goes before the
  // device it was given.
  std::unique_ptr<Screen> screen;

  // Puts the fixture back to a known start. Tests that loop over effects call it for each case,
  // because an earlier effect has already filled the window and may have blackened the back
  // buffer.
  void Make(bool fullScreen) {
    device.events.clear();
    screen = std::make_unique<Screen>(nullptr, fullScreen, 640, 480, device);
    screen->BasePalette = testing::RampPalette();
    screen->ShownPalette = Screen::TintedPalette(screen->BasePalette, {});
    screen->WritePalette();
    // The pattern runs from 1 to 250 and is never 0, so a window pixel of 0 means that nothing was
    // copied there. Pixel (0, 0) gets 1, pixel (1, 0) gets 8.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        screen->BackBuffer().Row(y)[x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250);
    device.primary.Fill(device.primary.Bounds(), 0);
    // A repeating list in place of real chance keeps the shuffled effects the same from run to
    // run.
    device.randoms = {12345, 777, 31, 20000, 5, 32767, 4096, 1};
    device.cycleRandoms = true;
    // Comes last so that events recorded during the setup are not counted as part of the effect
    // under test.
    device.Clear();
  }
  void SetUp() override { Make(false); }

  // Compares pixel by pixel; right and bottom are exclusive, as in the rectangles passed to the
  // effects.
  bool WindowShowsBackBuffer(const Rect& area = {0, 0, 640, 480}) const {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (device.primary.At(x, y) != screen->BackBuffer().At(x, y)) return false;
    return true;
  }
  // Relies on Make having zeroed the window and on the pattern having no 0. After a Fill with
  // another value it would report false.
  bool WindowUntouchedOutside(const Rect& area) const {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (!area.Contains({x, y}) && device.primary.At(x, y) != 0) return false;
    return true;
  }
  uint32_t WaitedMs() const {
    uint32_t sum = 0;
    for (uint32_t ms : device.Waits()) sum += ms;
    return sum;
  }
};

TEST_F(TransitionFixture, EveryEffectCoversTheScreenWithItsPattern) {
  struct Case {
    int effect;
    int copies;
    int waits;
    uint32_t waitMs;
    int vblanks;
  };
  // The copies follow from the cut of 640 x 480: blocks of 8 give 80 * 60 = 4800, single rows 480,
  // single columns 640, bands of 8 rows 60 and strips of 8 columns 80. Effect 13 makes nine mosaic
  // steps and one whole copy, with a wait after nine of the ten. Effect 14 has no waits because
  // this is window mode.
  const Case cases[] = {
      {0, 1, 0, 0, 1},      {1, 4800, 0, 0, 0},  {2, 4800, 0, 0, 0},   {3, 4800, 0, 0, 0},
      {4, 4800, 64, 5, 0},  {5, 480, 16, 60, 0}, {6, 640, 16, 60, 0},  {7, 60, 30, 30, 0},
      {8, 80, 80, 10, 0},   {9, 80, 80, 10, 0},  {10, 100, 100, 3, 0}, {11, 4800, 0, 0, 0},
      {12, 16, 16, 40, 16}, {13, 10, 9, 2, 10},  {14, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Make(false);
    ShowScreen(*screen, static_cast<TransitionEffect>(c.effect));
    EXPECT_EQ(device.Count(DeviceEvent::Copy), c.copies);
    EXPECT_EQ(device.Count(DeviceEvent::Wait), c.waits);
    // Checks the sum, not each wait: effect 4 must reach 64 * 5 = 320 ms.
    EXPECT_EQ(WaitedMs(), c.waits * c.waitMs);
    EXPECT_EQ(device.Count(DeviceEvent::VBlank), c.vblanks);
    EXPECT_TRUE(WindowShowsBackBuffer());
    // Effect 14 fades through black, yet must not leave black behind as the remembered tone.
    EXPECT_EQ(screen->ScreenTint, Tint{});
  }
}

TEST_F(TransitionFixture, EffectsFromFifteenShowNothing) {
  for (int effect : {15, 16, 255}) {
    ShowScreen(*screen, static_cast<TransitionEffect>(effect));
    EXPECT_TRUE(device.events.empty());
    // Erasing with them only blackens the back buffer.
    EraseScreen(*screen, static_cast<TransitionEffect>(effect), true);
    EXPECT_TRUE(device.events.empty());
    // The pattern has no 0, so a 0 here can come only from the erase. The empty event list above
    // shows that the window was not told about it.
    EXPECT_EQ(screen->BackBuffer().At(320, 240), 0);
    EXPECT_EQ(screen->BackBuffer().At(639, 479), 0);
  }
}

TEST_F(TransitionFixture, RegionCountsOnlyForCutDissolveAndMosaic) {
  // 256 x 192 pixels divide evenly by blocks of 8, 4 and 2, so a dissolve leaves no uncovered edge
  // here. DissolveBlockSizes has the uneven case.
  const Rect region{64, 48, 320, 240};
  for (int effect : {0, 1, 2, 3, 13}) {
    SCOPED_TRACE(effect);
    Make(false);
    ShowScreen(*screen, static_cast<TransitionEffect>(effect), region);
    if (effect == 13) {
      EXPECT_TRUE(WindowShowsBackBuffer());  // ends with the whole screen
    } else {
      EXPECT_TRUE(WindowShowsBackBuffer(region));
      EXPECT_TRUE(WindowUntouchedOutside(region));
    }
  }
  // These effects take the same region argument but must still fill the whole window, hence the
  // check without an area.
  for (int effect : {4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
    SCOPED_TRACE(effect);
    Make(false);
    ShowScreen(*screen, static_cast<TransitionEffect>(effect), region);
    EXPECT_TRUE(WindowShowsBackBuffer());
  }
}

TEST_F(TransitionFixture, DissolveBlockSizes) {
  struct Case {
    bool fullScreen;
    Rect region;
    int block;
    int cols, rows;
  };
  // Columns and rows are region size / block, rounded down. For 100 x 75, blocks of 4 give 25 x 18
  // and reach 72 rows; blocks of 2 give 50 x 37 and reach 74, leaving one row.
  const Case cases[] = {
      {false, {0, 0, 640, 480}, 8, 80, 60},
      {true, {0, 0, 640, 480}, 8, 80, 60},
      {false, {10, 20, 110, 95}, 4, 25, 18},  // 100 x 75: the last 3 rows stay
      {true, {10, 20, 110, 95}, 2, 50, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    Make(c.fullScreen);
    ShowScreen(*screen, TransitionEffect::RandomDissolve, c.region);
    const auto copies = device.Of(DeviceEvent::Copy);
    ASSERT_EQ(copies.size(), size_t(c.cols * c.rows));
    std::set<std::pair<int, int>> seen;
    for (const auto& e : copies) {
      EXPECT_EQ(e.rect.Width(), c.block);
      EXPECT_EQ(e.rect.Height(), c.block);
      seen.insert({e.rect.left, e.rect.top});
    }
    // The set drops repeated corners, so equal sizes mean that no block was copied twice.
    EXPECT_EQ(seen.size(), copies.size());
    // The area the whole blocks reach, which may be less than the region. What is left over must
    // stay untouched, like the pixels outside the region.
    const Rect covered =
        Rect::FromSize(c.region.left, c.region.top, c.cols * c.block, c.rows * c.block);
    EXPECT_TRUE(WindowShowsBackBuffer(covered));
    EXPECT_TRUE(WindowUntouchedOutside(covered));
  }
}

TEST(DissolveOrder, ShufflesAsDescribed) {
  FakeDevice zero;  // random() always 0: no entry moves
  // Blocks are numbered row by row. Effect 2 starts from rising order and effect 3 from falling
  // order, and a draw of 0 makes each entry swap with itself.
  EXPECT_EQ(DissolveOrder(TransitionEffect::DissolveDown, 3, 2, zero),
            (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(DissolveOrder(TransitionEffect::DissolveUp, 3, 2, zero),
            (std::vector<int>{5, 4, 3, 2, 1, 0}));

  // Effects 2 and 3 swap with an entry at most 8 rows on, cut to the last.
  FakeDevice fixed;
  // Worked through for six entries: 0 swaps with 4, 1 with 5, and then 2, 3 and 4 each with 5,
  // because 6, 7 and 8 are lowered to the last index. That turns 0 1 2 3 4 5 into 4 5 1 2 3 0.
  fixed.randoms = {4};
  fixed.cycleRandoms = true;
  // cols 1: r = i + 4 mod 8 = i + 4, lowered to n - 1.
  EXPECT_EQ(DissolveOrder(TransitionEffect::DissolveDown, 1, 6, fixed),
            (std::vector<int>{4, 5, 1, 2, 3, 0}));

  // Effect 1 draws r = random mod n.
  FakeDevice drawn;
  // Here r may also point back to an entry already placed: swapping 0 with 2, 1 with 2 and 2 with
  // 1 gives 2 1 0, then 2 0 1, then 2 1 0.
  drawn.randoms = {2, 5, 32767};  // 2, 2, 1 mod 3
  EXPECT_EQ(DissolveOrder(TransitionEffect::RandomDissolve, 3, 1, drawn),
            (std::vector<int>{2, 1, 0}));

  // No columns means n = 0, for which random mod n has no value; the answer must be an empty list.
  EXPECT_TRUE(DissolveOrder(TransitionEffect::RandomDissolve, 0, 5, zero).empty());
}

TEST(DissolveOrder, BottomTendsToComeFirstInEffect3) {
  FakeDevice device;
  device.randoms = {12345, 777, 31, 20000, 5, 32767, 4096, 1};
  device.cycleRandoms = true;
  const auto down = DissolveOrder(TransitionEffect::DissolveDown, 80, 60, device);
  const auto up = DissolveOrder(TransitionEffect::DissolveUp, 80, 60, device);
  // Every block once; the first tenth of effect 3 comes from the bottom rows.
  EXPECT_EQ(std::set<int>(up.begin(), up.end()).size(), 4800u);
  // Dividing by 80 gives the row. Place 479 can take an entry from at most 8 rows (640 places)
  // further on, so about number 1119, which is row 13. The limit of 16 leaves some slack, and 44
  // is its mirror image in 60 rows.
  for (int i = 0; i < 480; ++i) {
    EXPECT_LT(down[i] / 80, 16);
    EXPECT_GE(up[i] / 80, 44);
  }
}

TEST_F(TransitionFixture, StripOrders) {
  ShowScreen(*screen, TransitionEffect::Strips);
  auto copies = device.Of(DeviceEvent::Copy);
  ASSERT_EQ(copies.size(), 80u);
  // Even strips go first, 0 to 78 from left to right, in copies 0 to 39; the odd ones follow, 1 to
  // 79.
  EXPECT_EQ(copies[0].rect, (Rect{0, 0, 8, 480}));
  EXPECT_EQ(copies[39].rect.left, 78 * 8);
  EXPECT_EQ(copies[40].rect.left, 8);
  EXPECT_EQ(copies.back().rect.left, 79 * 8);

  device.Clear();
  ShowScreen(*screen, TransitionEffect::StripsReversed);
  copies = device.Of(DeviceEvent::Copy);
  ASSERT_EQ(copies.size(), 80u);
  // Only the odd half is checked for its turn of direction: it starts at strip 79 and ends at
  // strip 1, whose left edge is 8.
  EXPECT_EQ(copies[40].rect.left, 79 * 8);
  EXPECT_EQ(copies.back().rect, (Rect{8, 0, 16, 480}));
}

TEST_F(TransitionFixture, BandsAndBoxes) {
  ShowScreen(*screen, TransitionEffect::ClosingBands);
  auto copies = device.Of(DeviceEvent::Copy);
  // Bands come in pairs, one from the top and one from the bottom: 0 and 59, then 2 and 57. The
  // top side takes the even bands and the bottom side the odd ones, so the two pass through each
  // other without copying a band twice.
  EXPECT_EQ(copies[0].rect, (Rect{0, 0, 640, 8}));
  EXPECT_EQ(copies[1].rect, (Rect{0, 472, 640, 480}));
  EXPECT_EQ(copies[2].rect, (Rect{0, 16, 640, 24}));
  EXPECT_EQ(copies[3].rect, (Rect{0, 456, 640, 464}));

  device.Clear();
  ShowScreen(*screen, TransitionEffect::Box);
  copies = device.Of(DeviceEvent::Copy);
  ASSERT_EQ(copies.size(), 16u);
  // The box grows around the centre by 40 x 30 a step; after 16 steps it measures 640 x 480.
  EXPECT_EQ(copies[0].rect, (Rect{300, 225, 340, 255}));
  EXPECT_EQ(copies[15].rect, (Rect{0, 0, 640, 480}));
  // The vertical blank comes before each copy.
  EXPECT_EQ(device.events[0].kind, DeviceEvent::VBlank);
  EXPECT_EQ(device.events[1].kind, DeviceEvent::Copy);
}

TEST(Spirals, VisitEveryCellOnce) {
  // Starts at cell (4, 4) of a 10 x 10 grid and turns right, down, left, up in growing runs. An
  // even grid has no middle cell, so the start lies up and left of the centre and the path ends in
  // a corner.
  const auto cells = SpiralOrder(4, 10);
  ASSERT_EQ(cells.size(), 100u);
  EXPECT_EQ(cells[0], (Point{4, 4}));
  EXPECT_EQ(cells[1], (Point{5, 4}));
  EXPECT_EQ(cells[2], (Point{5, 5}));
  EXPECT_EQ(cells[3], (Point{4, 5}));
  EXPECT_EQ(cells.back(), (Point{0, 9}));
  std::set<std::pair<int, int>> unique;
  for (auto p : cells) unique.insert({p.x, p.y});
  EXPECT_EQ(unique.size(), 100u);

  const auto blocks = SpiralOrder(3, 8);
  ASSERT_EQ(blocks.size(), 64u);
  EXPECT_EQ(blocks[0], (Point{3, 3}));
  // The set is shared with the first spiral, whose cells would otherwise be counted here too.
  unique.clear();
  for (auto p : blocks) unique.insert({p.x, p.y});
  EXPECT_EQ(unique.size(), 64u);
}

TEST(Mosaic, StepSizes) {
  // Numbers of blocks across and down, not pixels, so the picture gets finer. Each step is half as
  // many again, rounded down: 15 gives 22, 33 gives 49.
  const std::vector<Point> in = {{10, 8},  {15, 12},  {22, 18},   {33, 27},  {49, 40},
                                 {73, 60}, {109, 90}, {163, 135}, {244, 202}};
  EXPECT_EQ(MosaicInSizes(640, 480), in);
  // The way out starts fine and keeps two thirds at each step, rounded down: 320 gives 213, then
  // 142.
  const std::vector<Point> out = {{320, 240}, {213, 160}, {142, 106}, {94, 70}, {62, 46},
                                  {41, 30},   {27, 20},   {18, 13},   {12, 8},  {8, 5}};
  EXPECT_EQ(MosaicOutSizes(640, 480), out);
  // A region too small for a step still ends with the whole picture.
  EXPECT_TRUE(MosaicInSizes(10, 1).empty());
  EXPECT_TRUE(MosaicInSizes(0, 0).empty());
}

TEST_F(TransitionFixture, EraseBlackensWithThePattern) {
  for (int effect : {0, 1, 5, 10, 12, 13}) {
    SCOPED_TRACE(effect);
    Make(false);
    // Make leaves the window at 0, the very value looked for below. Without this fill an effect
    // that copied nothing would pass.
    device.primary.Fill(device.primary.Bounds(), 99);
    EraseScreen(*screen, static_cast<TransitionEffect>(effect), true);
    EXPECT_EQ(screen->BackBuffer().At(100, 100), 0);
    // Steps of 7 rows and 5 columns are both smaller than 8, so each 8 x 8 block is sampled at
    // least once.
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; x += 5) ASSERT_EQ(device.primary.At(x, y), 0) << x << "," << y;
  }
}

TEST_F(TransitionFixture, EraseWithoutBlackening) {
  // Effect 12 repaints the unchanged picture sixteen times.
  const platform::Surface before = screen->BackBuffer();
  EraseScreen(*screen, TransitionEffect::Box, false);
  EXPECT_EQ(device.Count(DeviceEvent::Copy), 16);
  EXPECT_EQ(WaitedMs(), 16u * 40);
  EXPECT_TRUE(WindowShowsBackBuffer());
  EXPECT_TRUE(
      std::equal(before.Pixels(), before.Pixels() + 640 * 480, screen->BackBuffer().Pixels()));

  // Effect 13 leaves the coarsest mosaic: 8 x 5 blocks of 80 x 96 pixels.
  Make(false);
  EraseScreen(*screen, TransitionEffect::Mosaic, false);
  EXPECT_EQ(device.Count(DeviceEvent::Copy), 10);
  EXPECT_EQ(device.Count(DeviceEvent::Wait), 0);
  // x / 80 * 80 rounds down to the left edge of the block (200 gives 160), and y likewise, so each
  // pixel is compared with the top left pixel of its own block.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(device.primary.At(x, y), device.primary.At(x / 80 * 80, y / 96 * 96))
          << x << "," << y;
  EXPECT_FALSE(WindowShowsBackBuffer());
}

TEST_F(TransitionFixture, PaletteFadeOutAndIn) {
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen);
    Make(fullScreen);
    const platform::Palette shown = screen->ShownPalette;
    EraseScreen(*screen, TransitionEffect::PaletteFade, true);
    auto writes = device.Of(DeviceEvent::Palette);
    // One more write than the fade has steps: the extra one puts the old palette back.
    const int steps = fullScreen ? 16 : 8;
    ASSERT_EQ(writes.size(), size_t(steps + 1));
    // The fade's last step is all black, static colours too; then the
    // palette comes back over a black window.
    EXPECT_EQ(writes[steps - 1].palette, platform::Palette{});
    EXPECT_EQ(writes[steps].palette, shown);
    EXPECT_EQ(screen->ShownPalette, shown);
    EXPECT_EQ(device.primary.At(320, 240), 0);
    EXPECT_EQ(screen->BackBuffer().At(320, 240), 0);

    // Showing with 14 fades the new picture up from black.
    for (int y = 0; y < 480; ++y)
      screen->BackBuffer().Fill({0, y, 640, y + 1}, static_cast<uint8_t>(20 + y % 200));
    device.Clear();
    ShowScreen(*screen, TransitionEffect::PaletteFade);
    writes = device.Of(DeviceEvent::Palette);
    // Two fades in a row: down to black in 5 or 10 writes, then up in 8 or 16, so 13 in a window
    // and 26 full-screen.
    const int down = fullScreen ? 10 : 5;
    ASSERT_EQ(writes.size(), size_t(down + steps));
    // Unlike the erase, this black is a tint, which leaves the static colours alone. The picture
    // uses entries 20 to 219, which all lie in the part that turns black.
    EXPECT_EQ(writes[down - 1].palette, Screen::TintedPalette(screen->BasePalette, {0, 0, 0, 0}));
    EXPECT_EQ(writes.back().palette, shown);
    // No wait follows the last step of a fade, so full-screen makes 9 + 15 = 24 waits.
    EXPECT_EQ(device.Count(DeviceEvent::Wait), fullScreen ? (down - 1) + (steps - 1) : 0);
    EXPECT_EQ(screen->ShownPalette, shown);
    EXPECT_TRUE(WindowShowsBackBuffer());
  }
}

}  // namespace
}  // namespace graphics

namespace graphics {
namespace {

// The effects without waits show their progress once per 200 copies and
// keep the pace of the machines they were made for (80 µs a copy), without
// any wait on the game's clock.
TEST_F(TransitionFixture, DissolvesAndTheBlockSpiralShowTheirProgressAtTheOldPace) {
  struct Case {
    int effect;
    Rect region;
    int copies;
  };
  const Case cases[] = {
      {1, {0, 0, 640, 480}, 4800},  {2, {0, 0, 640, 480}, 4800}, {3, {0, 0, 640, 480}, 4800},
      {11, {0, 0, 640, 480}, 4800}, {1, {10, 20, 110, 95}, 450},  // 25 x 18 blocks of 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Make(false);
    ShowScreen(*screen, static_cast<TransitionEffect>(c.effect), c.region);
    EXPECT_EQ(device.Count(DeviceEvent::Wait), 0) << "the game's clock does not move";
    const std::vector<DeviceEvent> progress = device.Of(DeviceEvent::Progress);
    // One report before the first copy, one after each 200 and one at the end. 4800 copies give 24
    // + 2 = 26; 450 give 2 + 2 = 4, at 0, 200, 400 and 450 copies.
    ASSERT_EQ(progress.size(), size_t(c.copies / 200 + 2));
    EXPECT_EQ(progress.front().ms, 0u);
    // 4800 copies come to 384 ms and 450 to 36 ms, counted from the start of the effect.
    EXPECT_EQ(progress.back().ms, uint32_t(c.copies * 80 / 1000));
    // Between two progress points at most one frame of copies, and the
    // times only grow.
    int copiesSince = 0;
    uint32_t last = 0;
    // Walks the events in recorded order, counting copies and starting again from 0 at each
    // report.
    for (const DeviceEvent& e : device.events) {
      if (e.kind == DeviceEvent::Copy) ++copiesSince;
      if (e.kind != DeviceEvent::Progress) continue;
      EXPECT_LE(copiesSince, 200);
      EXPECT_GE(e.ms, last);
      last = e.ms;
      copiesSince = 0;
    }
    EXPECT_EQ(copiesSince, 0) << "the last copies are shown too";
    // The small region is covered only down to row 20 + 18 * 4 = 92; the three rows below do not
    // fit a block of 4.
    EXPECT_TRUE(WindowShowsBackBuffer(c.region.Width() == 640 ? c.region : Rect{10, 20, 110, 92}));
  }
  // The other effects keep their own waits and show nothing extra.
  for (int effect : {0, 4, 5, 10, 12, 13, 14, 15}) {
    Make(false);
    ShowScreen(*screen, static_cast<TransitionEffect>(effect));
    EXPECT_EQ(device.Count(DeviceEvent::Progress), 0) << effect;
  }
}

// A mode switch that keeps the running game changes what the display shows
// under the live screen: fades and dissolves follow the mode shown.
TEST_F(TransitionFixture, ModeDependentTimingsFollowTheModeShown) {
  Make(true);
  // Contradicts the mode given to the constructor, so the results below show which of the two the
  // screen follows.
  device.shownFullScreen = false;
  EXPECT_FALSE(screen->FullScreen());
  screen->ApplyTint(TintMode::Fade, Tint{0, 0, 0, 0}, false);
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 5) << "window mode: 4 steps and the target";
  EXPECT_EQ(device.Count(DeviceEvent::Wait), 0);
  device.Clear();
  ShowScreen(*screen, TransitionEffect::RandomDissolve, Rect{10, 20, 110, 95});
  EXPECT_EQ(device.Count(DeviceEvent::Copy), 25 * 18) << "blocks of 4 in a window";

  Make(false);
  // The reverse case: built for a window, shown full-screen. The fade doubles to 10 writes with 9
  // waits between them.
  device.shownFullScreen = true;
  EXPECT_TRUE(screen->FullScreen());
  screen->ApplyTint(TintMode::Fade, Tint{0, 0, 0, 0}, false);
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 10);
  EXPECT_EQ(device.Count(DeviceEvent::Wait), 9);
  device.Clear();
  ShowScreen(*screen, TransitionEffect::RandomDissolve, Rect{10, 20, 110, 95});
  EXPECT_EQ(device.Count(DeviceEvent::Copy), 50 * 37) << "blocks of 2 full-screen";
}

}  // namespace
}  // namespace graphics
