// Darkened backdrops of translucent windows and the built-in opening pictures.
#include <gtest/gtest.h>

#include <set>

#include "game/graphics/Backdrop.h"
#include "game/graphics/BuiltinPictures.h"

namespace graphics {
namespace {

using platform::Palette;
using platform::Surface;

// A palette of greys 0, 10, ..., plus a blue-ish row to find kind 1's target.
Palette TestPalette() {
  Palette p{};
  for (int i = 0; i < 26; ++i) p[i] = {uint8_t(i * 10), uint8_t(i * 10), uint8_t(i * 10), 0};
  p[30] = {120, 120, 160, 0};  // kind 1 of (200, 200, 200)
  p[31] = {200, 200, 200, 0};
  for (int i = 32; i < 256; ++i) p[i] = {255, 0, 0, 0};
  return p;
}

TEST(Backdrop, RemapPerKind) {
  const Palette palette = TestPalette();
  struct Case {
    int kind;
    int entry;
    int expected;
  };
  const Case cases[] = {
      {0, 20, 14},               // 200 * 0.7 = 140: grey 14
      {0, 31, 14}, {1, 31, 30},  // 200 * (0.6, 0.6, 0.8) = (120, 120, 160)
      {2, 20, 10},               // halved
      {5, 25, 12},               // 250 / 2 = 125: nearest 120 (the first of equals)
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackdropRemap(palette, c.kind)[c.entry], c.expected)
        << "kind " << c.kind << " entry " << c.entry;
  }
}

TEST(Backdrop, CopiesInsideTheFrameRoundedToFour) {
  const Palette palette = TestPalette();
  Surface picture(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture.Row(y)[x] = (x + y) % 2 ? 20 : 10;
  picture.Row(13)[23] = 31;  // (x + 3, y + 3) of a window at (20, 10)

  const Surface b = DarkenedBackdrop(picture, palette, 20, 10, 41, 30, 2);
  EXPECT_EQ(b.Width(), 44);
  EXPECT_EQ(b.Height(), 32);
  EXPECT_EQ(b.At(0, 0), 10);  // entry 31 (200) halved
  EXPECT_EQ(b.At(1, 0), 10);  // entry 20 (200) halved
  EXPECT_EQ(b.At(2, 0), 5);   // entry 10 (100) halved

  // Beyond the picture's edge the backdrop is index 0.
  const Surface edge = DarkenedBackdrop(picture, palette, 620, 460, 40, 40, 0);
  EXPECT_EQ(edge.At(16, 16), 7);  // (639, 479): entry 10 at 70 %
  EXPECT_EQ(edge.At(17, 17), 0);
  EXPECT_EQ(edge.At(39, 0), 0);
  const Surface outside = DarkenedBackdrop(picture, palette, -100, -100, 8, 8, 0);
  EXPECT_EQ(outside.At(7, 7), 0);
  EXPECT_EQ(DarkenedBackdrop(picture, palette, 0, 0, 0, 10, 0).Width(), 0);
}

TEST(BuiltinPictures, TwoFullScreenPicturesWithPalettes) {
  const Bitmap one = BuiltinPicture(1);
  const Bitmap two = BuiltinPicture(2);
  for (const Bitmap* p : {&one, &two}) {
    EXPECT_EQ(p->width, 640);
    EXPECT_EQ(p->height, 480);
    EXPECT_EQ(p->colorCount, 256);
    ASSERT_EQ(p->pixels.size(), 640u * 480u);
    // A real picture: many colours, and the static colours where they belong.
    std::set<uint8_t> used(p->pixels.begin(), p->pixels.end());
    EXPECT_GT(used.size(), 30u);
    EXPECT_EQ(p->colors[255], (platform::Rgb{255, 255, 255}));
    // Stored and read back as a bitmap file unchanged.
    auto back = ReadBitmap(WriteBitmap(*p));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, p->pixels);
  }
  EXPECT_NE(one.pixels, two.pixels);
}

}  // namespace
}  // namespace graphics
