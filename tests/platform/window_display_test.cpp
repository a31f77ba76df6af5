#include <gtest/gtest.h>

#include "platform/Display.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "window_fake_backend.h"

using namespace platform;

namespace {

uint32_t Rgb24(Rgb c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

class Plain : public Window {};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Display& d = GetDisplay();
    Palette pal{};
    for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(255 - i), 7, 0};
    d.SetPalette(0, 256, pal.data());
    d.Primary().Fill(d.Primary().Bounds(), 10);
    d.Primary().Fill({0, 0, 1, 1}, 20);
    ASSERT_TRUE(root.Create(nullptr, {0, 0, 640, 480}, WS_VISIBLE | WS_PICTURE));
    ASSERT_TRUE(game.Create(&root, {0, 0, 640, 480}, WS_CHILD | WS_VISIBLE | WS_PICTURE));
  }
  uint32_t At(int x, int y) const { return out[static_cast<size_t>(y) * kDisplayWidth + x]; }
  kvtest::FakeBackend backend;
  Plain root, game;
  std::vector<uint32_t> out;
};

}  // namespace

TEST_F(DisplayTest, PictureGoesThroughTheHardwarePalette) {
  GetDisplay().Compose(out);
  ASSERT_EQ(out.size(), size_t(640 * 480));
  EXPECT_EQ(At(0, 0), Rgb24({20, 235, 7}));
  EXPECT_EQ(At(639, 479), Rgb24({10, 245, 7}));
  const PaletteEntry red{255, 0, 0, 0};
  GetDisplay().SetPalette(10, 1, &red);
  EXPECT_TRUE(GetDisplay().Dirty());
  GetDisplay().Compose(out);
  EXPECT_EQ(At(639, 479), 0xFF0000u);
  // Out-of-range palette writes are cut, not written past the table.
  GetDisplay().SetPalette(250, 100, std::vector<PaletteEntry>(100, red).data());
  EXPECT_EQ(GetDisplay().HardwarePalette()[255], red);
}

TEST_F(DisplayTest, WindowsComposeOverThePictureWithFrameTransparencyAndClipping) {
  Plain box;
  // A framed window at (100, 100), 60 x 40 outside, client 54 x 34 at (103, 103).
  ASSERT_TRUE(box.Create(&game, {100, 100, 160, 140}, WS_CHILD | WS_VISIBLE | WS_DLGFRAME));
  Canvas& c = box.GetCanvas();
  ASSERT_EQ(c.Width(), 54);
  c.FillRgb(c.Bounds(), {0, 0, 200});
  c.Set(1, 0, IndexPixel(20));  // follows the palette
  c.Set(2, 0, kTransparent);    // the picture shows through
  // A child sticking out of its parent is cut at the parent's client edge.
  Plain kid;
  ASSERT_TRUE(kid.Create(&box, {50, 30, 80, 60}, WS_CHILD | WS_VISIBLE));
  kid.GetCanvas().FillRgb(kid.GetCanvas().Bounds(), {9, 9, 9});

  GetDisplay().Compose(out);
  EXPECT_EQ(At(103, 103), 0x0000C8u);
  EXPECT_EQ(At(104, 103), Rgb24({20, 235, 7}));
  EXPECT_EQ(At(105, 103), Rgb24({10, 245, 7}));
  // The raised dialog frame: light outer top-left, white inside it, face colour innermost,
  // black and grey at the bottom right.
  EXPECT_EQ(At(100, 120), Rgb24(GetSysColor(SysColor::ButtonFace)));
  EXPECT_EQ(At(101, 120), Rgb24(GetSysColor(SysColor::ButtonHighlight)));
  EXPECT_EQ(At(102, 120), Rgb24(GetSysColor(SysColor::ButtonFace)));
  EXPECT_EQ(At(159, 120), Rgb24(GetSysColor(SysColor::WindowFrame)));
  EXPECT_EQ(At(158, 120), Rgb24(GetSysColor(SysColor::ButtonShadow)));
  EXPECT_EQ(At(120, 139), Rgb24(GetSysColor(SysColor::WindowFrame)));
  // The child: inside the client area only.
  EXPECT_EQ(At(103 + 53, 103 + 33), 0x090909u);
  EXPECT_EQ(At(103 + 54, 103 + 33),
            Rgb24(GetSysColor(SysColor::ButtonFace)));  // the parent's frame
  EXPECT_EQ(At(103 + 60, 103 + 33), Rgb24({10, 245, 7}));

  // Hidden windows and their children are not shown.
  box.Show(false);
  GetDisplay().Compose(out);
  EXPECT_EQ(At(103, 103), Rgb24({10, 245, 7}));
  EXPECT_EQ(At(103 + 53, 103 + 33), Rgb24({10, 245, 7}));
}

TEST_F(DisplayTest, PictureWindowAboveACanvasShowsThePicture) {
  Plain under, movieHole;
  ASSERT_TRUE(under.Create(&game, {0, 0, 100, 100}, WS_CHILD | WS_VISIBLE));
  under.GetCanvas().FillRgb(under.GetCanvas().Bounds(), {1, 1, 1});
  ASSERT_TRUE(movieHole.Create(&game, {50, 50, 150, 150}, WS_CHILD | WS_VISIBLE | WS_PICTURE));
  GetDisplay().Compose(out);
  EXPECT_EQ(At(10, 10), 0x010101u);
  EXPECT_EQ(At(60, 60), Rgb24({10, 245, 7}));
}

TEST_F(DisplayTest, WindowsOutsideTheDisplayAreCut) {
  Plain off;
  ASSERT_TRUE(off.Create(&game, {600, 460, 700, 520}, WS_CHILD | WS_VISIBLE));
  off.GetCanvas().FillRgb(off.GetCanvas().Bounds(), {5, 5, 5});
  Plain gone;
  ASSERT_TRUE(gone.Create(&game, {-500, -500, -400, -400}, WS_CHILD | WS_VISIBLE));
  GetDisplay().Compose(out);
  EXPECT_EQ(At(639, 479), 0x050505u);
  EXPECT_EQ(At(599, 479), Rgb24({10, 245, 7}));
}

TEST_F(DisplayTest, VerticalBlankWaitsForTheNextSixtiethOfASecond) {
  struct Case {
    uint32_t now, after;
  } cases[] = {{1000, 1017}, {1001, 1017}, {1016, 1017}, {1017, 1034}, {999, 1000}};
  for (const Case& c : cases) {
    backend.now = c.now;
    GetDisplay().WaitVerticalBlank();
    EXPECT_EQ(backend.now, c.after) << c.now;
  }
}

// What a translucent window takes as its backdrop: the picture as palette
// indexes, the windows on it as they show, the taking window left out.
TEST_F(DisplayTest, SnapshotKeepsPaletteIndexesAndLeavesTheTakerOut) {
  Plain below, taker, child;
  ASSERT_TRUE(below.Create(&game, {100, 100, 160, 140}, WS_CHILD | WS_VISIBLE | WS_DLGFRAME));
  below.GetCanvas().FillRgb(below.GetCanvas().Bounds(), {0, 0, 200});
  below.GetCanvas().Set(0, 0, IndexPixel(30));
  ASSERT_TRUE(taker.Create(&game, {90, 90, 200, 200}, WS_CHILD | WS_VISIBLE));
  taker.GetCanvas().FillRgb(taker.GetCanvas().Bounds(), {255, 255, 255});
  ASSERT_TRUE(child.Create(&taker, {0, 0, 20, 20}, WS_CHILD | WS_VISIBLE));
  child.GetCanvas().FillRgb(child.GetCanvas().Bounds(), {1, 2, 3});

  const Canvas s = GetDisplay().Snapshot(Rect{96, 96, 206, 136}, &taker);
  ASSERT_EQ(s.Width(), 110);
  ASSERT_EQ(s.Height(), 40);
  EXPECT_EQ(s.At(0, 0), IndexPixel(10)) << "the picture as its palette index";
  EXPECT_EQ(s.At(103 - 96, 103 - 96), IndexPixel(30)) << "a window's palette pixel stays one";
  EXPECT_EQ(s.At(110 - 96, 110 - 96), RgbPixel({0, 0, 200})) << "the window below shows";
  EXPECT_EQ(s.At(100 - 96, 120 - 96), RgbPixel(GetSysColor(SysColor::ButtonFace)))
      << "its frame too";
  EXPECT_EQ(s.At(104 - 96, 0), IndexPixel(10)) << "the taker and its child are left out";
  const Canvas edge = GetDisplay().Snapshot(Rect{630, 470, 650, 490});
  EXPECT_EQ(edge.At(5, 5), IndexPixel(10));
  EXPECT_EQ(edge.At(15, 15), IndexPixel(0)) << "outside the display";

  // Without a window to leave out, the top one shows.
  EXPECT_EQ(GetDisplay().Snapshot(Rect{100, 100, 101, 101}).At(0, 0), RgbPixel({1, 2, 3}));
}
