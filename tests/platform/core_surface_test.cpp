/*
 * Checks copies between surfaces of one-byte pixels, and drawing on a canvas whose pixels are a
 * palette index, a true colour or transparent. Rectangles are left, top, right, bottom, with right
 * and bottom exclusive. The two classes treat bad bounds differently: a surface blit that does not
 * fit fails and draws nothing, while Fill and the canvas calls cut the area down to what fits.
 * Many checks rely on a new surface being all 0 and a new canvas all transparent, so a pixel that
 * was not drawn can be told from one that was.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Canvas.h"
#include "platform/Surface.h"

using namespace platform;

namespace {

// A w x h surface whose pixel (x, y) is 10 * y + x + 1 (row-major, distinct).
Surface Numbered(int w, int h) {
  // The values stay distinct up to 10 columns and 25 rows (the last is 10 * 24 + 9 + 1 = 250);
  // beyond that they repeat or overflow the byte. None is 0, so a copied pixel never looks like an
  // untouched one.
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Row(y)[x] = static_cast<uint8_t>(10 * y + x + 1);
  return s;
}

}  // namespace

TEST(Surface, KeyedBltSkipsKeyPixelsOnlyWhenAsked) {
  Surface src(3, 1);
  src.Row(0)[0] = 5;
  src.Row(0)[1] = 9;  // the key
  src.Row(0)[2] = 7;
  src.SetColorKey(9);
  for (bool keyed : {true, false}) {
    Surface dst(3, 1);
    // 42 occurs nowhere in the source, so finding it afterwards proves that the pixel was skipped.
    dst.Fill(dst.Bounds(), 42);
    ASSERT_TRUE(dst.Blt({0, 0, 3, 1}, src, src.Bounds(), keyed));
    EXPECT_EQ(dst.At(0, 0), 5);
    EXPECT_EQ(dst.At(1, 0), keyed ? 42 : 9);
    EXPECT_EQ(dst.At(2, 0), 7);
  }
  // A surface without a key copies everything even when a keyed blit is asked for.
  src.SetColorKey(std::nullopt);
  Surface dst(3, 1);
  dst.Fill(dst.Bounds(), 42);
  ASSERT_TRUE(dst.BltFast(0, 0, src, src.Bounds(), true));
  EXPECT_EQ(dst.At(1, 0), 9);
}

TEST(Surface, StretchUsesNearestPixel) {
  Surface src = Numbered(2, 2);  // 1 2 / 11 12
  Surface big(4, 4);
  // The expected values follow x * source width / destination width, rounded down: columns 0 to 3
  // read source columns 0, 0, 1, 1.
  ASSERT_TRUE(big.Blt({0, 0, 4, 4}, src, src.Bounds(), false));
  const uint8_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {11, 11, 12, 12}, {11, 11, 12, 12}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(big.At(x, y), expected[y][x]) << x << "," << y;

  Surface wide = Numbered(4, 1);  // 1 2 3 4
  Surface half(2, 1);
  // Shrinking drops pixels and does not average them: columns 0 and 1 read source columns 0 and 2,
  // hence 1 and 3.
  ASSERT_TRUE(half.Blt({0, 0, 2, 1}, wide, wide.Bounds(), false));
  EXPECT_EQ(half.At(0, 0), 1);
  EXPECT_EQ(half.At(1, 0), 3);

  // A keyed stretch keeps the destination where the key was sampled.
  wide.SetColorKey(3);
  half.Fill(half.Bounds(), 0);
  // Column 1 samples the value 3, now the key, so the 0 filled in above stays.
  ASSERT_TRUE(half.Blt({0, 0, 2, 1}, wide, wide.Bounds(), true));
  EXPECT_EQ(half.At(0, 0), 1);
  EXPECT_EQ(half.At(1, 0), 0);
}

TEST(Surface, RectanglesOutsideEitherSurfaceFailAndDrawNothing) {
  const Surface src = Numbered(4, 4);
  struct Case {
    Rect dst;
    Rect srcRect;
  } cases[] = {
      {{-1, 0, 3, 4}, {0, 0, 4, 4}},                                // destination sticks out left
      {{0, 0, 9, 8}, {0, 0, 4, 4}},                                 // bottom/right
      {{0, 0, 4, 4}, {1, 1, 5, 5}},                                 // source sticks out
      {{0, 0, 4, 4}, {-1, 0, 3, 4}}, {{2, 2, 2, 4}, {0, 0, 4, 4}},  // empty destination
      {{0, 0, 4, 4}, {3, 0, 1, 4}},                                 // inverted source
  };
  for (const Case& c : cases) {
    // A fresh surface for each case, so a pixel drawn by one refused blit cannot be blamed on the
    // next.
    Surface dst(8, 8);
    EXPECT_FALSE(dst.Blt(c.dst, src, c.srcRect, false));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.At(x, y), 0);
  }
  Surface dst(8, 8);
  EXPECT_FALSE(dst.BltFast(5, 5, src, src.Bounds(), false));  // 5+4 > 8
  EXPECT_FALSE(dst.BltFast(0, 0, src, {0, 0, 5, 4}, false));
  // 4 + 4 = 8 just fits, and the last pixel receives source (3, 3), which is 10 * 3 + 3 + 1 = 34.
  EXPECT_TRUE(dst.BltFast(4, 4, src, src.Bounds(), false));
  EXPECT_EQ(dst.At(7, 7), 34);
}

TEST(Surface, OverlappingBltWithinOneSurfaceReadsTheOriginal) {
  // Scroll right and down by one, as the field does with its cache.
  Surface s = Numbered(4, 4);
  // Pixel (1, 1) is both read and written. A plain copy from the top left would overwrite it with
  // 1 before (2, 2) reads it, and the 1 would run down the diagonal.
  ASSERT_TRUE(s.BltFast(1, 1, s, {0, 0, 3, 3}, false));
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) EXPECT_EQ(s.At(x, y), 10 * (y - 1) + (x - 1) + 1);
  Surface t = Numbered(4, 4);
  // The source corner 1 2 / 11 12 is itself overwritten: (1, 1) becomes 1, yet (2, 2) to (3, 3)
  // still have to read the old 12.
  ASSERT_TRUE(t.Blt({0, 0, 4, 4}, t, {0, 0, 2, 2}, false));  // stretch onto itself
  EXPECT_EQ(t.At(3, 3), 12);
  EXPECT_EQ(t.At(0, 3), 11);
}

TEST(Surface, FillClipsAndNearestIndexUsesAttachedPalette) {
  Surface s(4, 4);
  // Only rows 2 and 3 lie inside, so they are filled over the full width; the same rectangle given
  // to Blt would make it fail.
  s.Fill({-5, 2, 100, 100}, 3);
  EXPECT_EQ(s.At(0, 1), 0);
  EXPECT_EQ(s.At(0, 2), 3);
  EXPECT_EQ(s.At(3, 3), 3);

  EXPECT_EQ(s.NearestIndex({255, 255, 255}), 0);  // no palette
  auto pal = std::make_shared<Palette>();
  (*pal)[1] = {250, 250, 250, 0};
  (*pal)[2] = {250, 250, 250, 0};  // equal distance: the first wins
  (*pal)[7] = {200, 0, 0, 0};
  s.AttachPalette(pal);
  EXPECT_EQ(s.NearestIndex({255, 255, 255}), 1);
  // Entry 7 is off by 20 in red and 10 in green, black by 180 and 10, so 7 is nearer.
  EXPECT_EQ(s.NearestIndex({180, 10, 0}), 7);
  EXPECT_EQ(s.NearestIndex({0, 0, 0}), 0);
}

// Who redraws only what changed trusts the stamp: any write must change it,
// a read must not, and a copy is another picture.
TEST(Surface, ChangeStampMovesWithEveryWriteAndOnlyThen) {
  Surface s(16, 16), src(4, 4);
  const Surface::Stamp start = s.ChangeStamp();
  // The const reference selects the reading overloads. Row and Pixels on the non-const surface
  // hand out writable memory and count as writes, as the last two entries of the table show.
  const Surface& view = s;
  (void)view.At(1, 1);
  (void)view.Row(3);
  (void)view.Pixels();
  EXPECT_EQ(s.ChangeStamp(), start) << "reading";
  // 14 + 4 = 18 exceeds 16, so nothing is drawn and the stamp has to stay.
  EXPECT_FALSE(s.BltFast(14, 14, src, src.Bounds(), false));
  EXPECT_EQ(s.ChangeStamp(), start) << "a refused blit";
  struct Write {
    const char* what;
    std::function<void()> act;
  } writes[] = {
      {"fill",
       [&] {
         s.Fill({0, 0, 2, 2}, 1);
       }},
      {"blit", [&] { s.BltFast(0, 0, src, src.Bounds(), false); }},
      {"stretch",
       [&] {
         s.Blt({0, 0, 8, 8}, src, src.Bounds(), false);
       }},
      {"row", [&] { s.Row(2)[0] = 5; }},
      {"pixels", [&] { s.Pixels()[0] = 6; }},
  };
  for (const Write& w : writes) {
    // Taken anew before each write, so every kind of write has to move the stamp by itself.
    const Surface::Stamp before = s.ChangeStamp();
    w.act();
    EXPECT_NE(s.ChangeStamp(), before) << w.what;
  }
  Surface copy = s;
  EXPECT_NE(copy.ChangeStamp(), s.ChangeStamp());
  // The moved surface is compared with s only; whether it keeps the stamp of copy is left open.
  // Assigning to copy below is valid after the move.
  Surface moved = std::move(copy);
  EXPECT_NE(moved.ChangeStamp(), s.ChangeStamp());
  copy = s;
  EXPECT_NE(copy.ChangeStamp(), s.ChangeStamp());
}

TEST(Canvas, DrawingStaysInsideTheClip) {
  Canvas c(4, 4);
  c.SetClip({1, 1, 3, 3});
  // The clip leaves columns and rows 1 and 2, so (3, 2) is already outside.
  c.FillRgb({0, 0, 4, 4}, {255, 0, 0});
  EXPECT_EQ(c.At(0, 0), kTransparent);
  EXPECT_EQ(c.At(1, 1), RgbPixel({255, 0, 0}));
  EXPECT_EQ(c.At(3, 2), kTransparent);
  c.Blend(0, 0, {0, 0, 255}, 255);
  EXPECT_EQ(c.At(0, 0), kTransparent);

  Surface s(2, 2);
  s.Fill(s.Bounds(), 9);
  c.ResetClip();
  c.CopyIndexed(3, 3, s, s.Bounds());  // only the pixel at (3,3) fits
  EXPECT_EQ(c.At(3, 3), IndexPixel(9));
  // Source pixel (1, 1) is the only one that lands on the canvas, at (0, 0); the red at (1, 1) has
  // to survive.
  c.CopyIndexed(-1, -1, s, {0, 0, 2, 2});
  EXPECT_EQ(c.At(0, 0), IndexPixel(9));
  EXPECT_EQ(c.At(1, 1), RgbPixel({255, 0, 0}));
}

TEST(Canvas, InvertTwiceRestoresEveryKindOfPixel) {
  Canvas c(3, 1);
  c.Set(0, 0, RgbPixel({10, 20, 30}));
  c.Set(1, 0, IndexPixel(0x0F));
  c.Set(2, 0, kTransparent);
  c.Invert(c.Bounds());
  // Each channel becomes 255 minus itself, and an index has all its bits flipped (0x0F to 0xF0).
  // Both undo themselves when repeated; a transparent pixel has nothing to invert.
  EXPECT_EQ(c.At(0, 0), RgbPixel({245, 235, 225}));
  EXPECT_EQ(c.At(1, 0), IndexPixel(0xF0));
  EXPECT_EQ(c.At(2, 0), kTransparent);
  c.Invert(c.Bounds());
  EXPECT_EQ(c.At(0, 0), RgbPixel({10, 20, 30}));
  EXPECT_EQ(c.At(1, 0), IndexPixel(0x0F));
}

TEST(Canvas, BlendMixesOverTrueColourAndThresholdsOverThePicture) {
  Canvas c(2, 1);
  c.Set(0, 0, RgbPixel({0, 0, 0}));
  c.Blend(0, 0, {255, 255, 255}, 128);
  EXPECT_EQ(c.At(0, 0), RgbPixel({128, 128, 128}));
  // A transparent pixel offers no colour to mix with, so the alpha only decides between nothing
  // and the full colour: 127 leaves it, 128 sets it.
  c.Blend(1, 0, {255, 0, 0}, 127);
  EXPECT_EQ(c.At(1, 0), kTransparent);
  c.Blend(1, 0, {255, 0, 0}, 128);
  EXPECT_EQ(c.At(1, 0), RgbPixel({255, 0, 0}));
}
