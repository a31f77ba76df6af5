// What the display reports as changed between presents, and composing one
// area of it: the back end uploads only those areas, so a missed change is a
// stale picture on screen.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Display.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "window_fake_backend.h"

using namespace platform;

namespace {

class Plain : public Window {};

// Draws a mark into its canvas whenever it gets a message, as a menu moving
// its cursor does.
class Drawer : public Window {
 public:
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    if (msg == WM_USER) GetCanvas().FillRgb({0, 0, 4, 4}, {200, 0, 0});
    return DefWindowProc(msg, wparam, lparam);
  }
};

constexpr Rect kAll{0, 0, kDisplayWidth, kDisplayHeight};

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Display& d = GetDisplay();
    Palette pal{};
    for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(255 - i), 7, 0};
    d.SetPalette(0, 256, pal.data());
    d.Primary().Fill(d.Primary().Bounds(), 10);
    ASSERT_TRUE(root.Create(nullptr, kAll, WS_VISIBLE | WS_PICTURE));
    ASSERT_TRUE(game.Create(&root, kAll, WS_CHILD | WS_VISIBLE | WS_PICTURE));
    // Start from a picture the back end has shown.
    d.ForgetPresented();
    EXPECT_EQ(d.TakeChanges(), kAll);
    EXPECT_TRUE(d.TakeChanges().Empty());
  }
  kvtest::FakeBackend backend;
  Plain root, game;
};

TEST_F(PresentTest, OnlyPixelsThatDifferFromTheShownPictureCount) {
  Display& d = GetDisplay();
  // The game blits the same picture every tick: nothing to show.
  d.MarkAllDirty();
  EXPECT_TRUE(d.TakeChanges().Empty());

  // A walking character changes a few pixels of a whole-screen blit: the
  // change is cut to the rows and columns that differ.
  d.Primary().Fill({100, 40, 116, 72}, 3);
  d.Primary().Fill({130, 50, 131, 51}, 4);
  d.MarkAllDirty();
  EXPECT_EQ(d.TakeChanges(), (Rect{100, 40, 131, 72}));
  // Shown now: the same blit again changes nothing.
  d.MarkAllDirty();
  EXPECT_TRUE(d.TakeChanges().Empty());

  // Changes accumulate between presents; outside the marked area they are
  // not looked for (the game marks what it blits).
  d.Primary().Fill({0, 0, 1, 1}, 5);
  d.Primary().Fill({639, 479, 640, 480}, 5);
  d.MarkDirty({0, 0, 10, 10});
  d.MarkDirty({630, 470, 640, 480});
  EXPECT_EQ(d.TakeChanges(), kAll);
  d.Primary().Fill({300, 300, 301, 301}, 6);
  d.MarkDirty({0, 0, 10, 10});
  EXPECT_TRUE(d.TakeChanges().Empty());
  d.MarkDirty({290, 290, 310, 310});
  EXPECT_EQ(d.TakeChanges(), (Rect{300, 300, 301, 301}));
}

TEST_F(PresentTest, ChangesFarApartAreSeparateAreas) {
  Display& d = GetDisplay();
  // Two figures at opposite corners: two small areas, not the whole display.
  d.Primary().Fill({0, 0, 8, 8}, 3);
  d.Primary().Fill({600, 440, 632, 472}, 4);
  d.MarkAllDirty();
  EXPECT_EQ(d.TakeChangedAreas(), (std::vector<Rect>{{0, 0, 8, 8}, {600, 440, 632, 472}}));
  // One figure across bands of rows stays one area; a window beside it in
  // the same rows is its own.
  d.Primary().Fill({100, 10, 132, 42}, 5);
  d.MarkDirty({96, 0, 140, 48});
  d.MarkWindowsChanged({300, 20, 340, 30});
  std::vector<Rect> areas = d.TakeChangedAreas();
  Rect all{};
  long pixels = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    all = all.Union(areas[i]);
    pixels += static_cast<long>(areas[i].Width()) * areas[i].Height();
    for (size_t j = 0; j < i; ++j) EXPECT_TRUE(areas[i].Intersect(areas[j]).Empty());
  }
  EXPECT_EQ(all, (Rect{100, 10, 340, 42}));
  EXPECT_LE(pixels, 32 * 32 + 40 * 10 + 2 * 16 * 240) << "no more than the bands they share";
  EXPECT_TRUE(d.TakeChangedAreas().empty());
}

TEST_F(PresentTest, PaletteChangesAndLostPicturesRecomposeEverything) {
  Display& d = GetDisplay();
  const PaletteEntry same = d.HardwarePalette()[10];
  d.SetPalette(10, 1, &same);
  EXPECT_TRUE(d.TakeChanges().Empty());
  const PaletteEntry red{255, 0, 0, 0};
  d.SetPalette(200, 1, &red);  // a colour no pixel uses: still everything
  EXPECT_EQ(d.TakeChanges(), kAll);
  EXPECT_TRUE(d.TakeChanges().Empty());
  // A picture changed while the back end had lost its copy is not missed.
  d.Primary().Fill({5, 5, 6, 6}, 1);
  d.MarkDirty({5, 5, 6, 6});
  d.ForgetPresented();
  EXPECT_EQ(d.TakeChanges(), kAll);
  d.MarkAllDirty();
  EXPECT_TRUE(d.TakeChanges().Empty());
}

TEST_F(PresentTest, WindowChangesMarkWhereTheWindowsAre) {
  Display& d = GetDisplay();
  Drawer menu;
  const uint64_t before = d.WindowChanges();
  ASSERT_TRUE(menu.Create(&game, {100, 200, 160, 240}, WS_CHILD | WS_VISIBLE | WS_BORDER));
  EXPECT_GT(d.WindowChanges(), before);
  EXPECT_EQ(d.TakeChanges(), kAll);

  // Drawing into the canvas from a message handler marks the window only.
  PostMessage(&menu, WM_USER);
  Message m;
  ASSERT_TRUE(PeekMessage(m, &menu, WM_USER, WM_USER, true));
  DispatchMessage(m);
  EXPECT_EQ(d.TakeChanges(), (Rect{100, 200, 160, 240}));
  menu.GetCanvas().Set(0, 0, kTransparent);
  menu.CanvasChanged();
  EXPECT_EQ(d.TakeChanges(), (Rect{100, 200, 160, 240}));

  // Moving, hiding and destroying uncover what was below: everything again.
  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {{"move",
                [&] {
                  menu.Move({10, 10, 70, 50});
                }},
               {"hide", [&] { menu.Show(false); }},
               {"show", [&] { menu.Show(true); }},
               {"destroy", [&] { menu.Destroy(); }}};
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(d.TakeChanges(), kAll) << s.what;
  }
}

TEST_F(PresentTest, ComposingAnAreaMatchesTheWholeFrameThereAndLeavesTheRest) {
  Display& d = GetDisplay();
  Plain box, hole;
  ASSERT_TRUE(box.Create(&game, {100, 100, 160, 140}, WS_CHILD | WS_VISIBLE | WS_DLGFRAME));
  box.GetCanvas().FillRgb(box.GetCanvas().Bounds(), {0, 0, 200});
  box.GetCanvas().Set(5, 5, IndexPixel(3));
  ASSERT_TRUE(hole.Create(&game, {140, 120, 200, 200}, WS_CHILD | WS_VISIBLE | WS_PICTURE));
  d.Primary().Fill({120, 110, 150, 130}, 3);
  std::vector<uint32_t> whole;
  d.Compose(whole);

  const Rect areas[] = {{0, 0, 640, 480},     {90, 90, 110, 150},   {101, 101, 102, 139},
                        {150, 125, 170, 135}, {630, 470, 700, 500}, {-20, -20, 5, 5}};
  for (const Rect& a : areas) {
    std::vector<uint32_t> part(whole.size(), 0xDEADBEEF);
    d.ComposeArea(a, part);
    const Rect in = a.Intersect(kAll);
    for (int y = 0; y < kDisplayHeight; ++y)
      for (int x = 0; x < kDisplayWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kDisplayWidth + x;
        const uint32_t want = in.Contains({x, y}) ? whole[i] : 0xDEADBEEF;
        if (part[i] != want) {
          ADD_FAILURE() << "area " << a.left << "," << a.top << "-" << a.right << "," << a.bottom
                        << " pixel " << x << "," << y;
          y = kDisplayHeight;
          break;
        }
      }
  }
}

}  // namespace
