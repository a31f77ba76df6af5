/*
 * Builds monster picture files in memory and checks how they are indexed, read and written back.
 * Picture() makes each entry as width, height, one byte per pixel and a 1024-byte palette, so an
 * entry takes 1028 + w * h bytes, and the expected offsets follow from that.
 */
#include <gtest/gtest.h>

#include "game/data/MonsterPicture.h"
#include "tests/data/Fixtures.h"

using namespace data;
using fixtures::Builder;

namespace {

Bytes Picture(uint16_t w, uint16_t h, uint8_t seed) {
  Builder b;
  b.u16(w).u16(h);
  for (size_t i = 0; i < size_t{w} * h; ++i) b.u8(static_cast<uint8_t>(seed + i));
  // Four bytes per colour, blue first; only blue varies with the seed, so a read at the wrong
  // offset shows.
  for (int i = 0; i < 256; ++i) b.u8(static_cast<uint8_t>(seed ^ i)).u8(1).u8(2).u8(0);
  return b.b;
}

}  // namespace

TEST(MonsterPicture, ThreePicturesOf64By48) {
  Builder file;
  for (uint8_t s = 0; s < 3; ++s) file.append(Picture(64, 48, s * 10));
  std::vector<uint32_t> index = IndexMonsterPictures(file.b);
  // 4 + 64 * 48 + 1024 = 4100 per picture; the last entry is the end of the file.
  EXPECT_EQ(index, (std::vector<uint32_t>{0, 4100, 8200, 12300}));

  MonsterPicture p;
  ASSERT_TRUE(ReadMonsterPicture(file.b, index[1], p));
  EXPECT_EQ(p.width, 64);
  EXPECT_EQ(p.height, 48);
  ASSERT_EQ(p.pixels.size(), 64u * 48u);
  EXPECT_EQ(p.pixels[0], 10);
  EXPECT_EQ(p.pixels[5], 15);
  EXPECT_EQ(p.palette[0], 10);  // blue of colour 0
  EXPECT_EQ(p.palette[4 * 3], 10 ^ 3);
  EXPECT_EQ(p.palette[4 * 3 + 2], 2);  // red
  // The offset after the last picture holds no picture.
  EXPECT_FALSE(ReadMonsterPicture(file.b, index[3], p));
  // The failed read must also clear the 64 left by the earlier one.
  EXPECT_EQ(p.width, 0);
}

TEST(MonsterPicture, IndexHoldsAtMostOneHundredEntries) {
  Builder file;
  for (int i = 0; i < 120; ++i) file.append(Picture(0, 0, 0));
  std::vector<uint32_t> index = IndexMonsterPictures(file.b);
  ASSERT_EQ(index.size(), 100u);
  // The leading 0 counts towards the hundred, so only 99 of the 120 headers add an offset.
  EXPECT_EQ(index[99], 99u * 1028u);
}

TEST(MonsterPicture, DamagedFiles) {
  Bytes two = Picture(4, 2, 1);
  Bytes more = Picture(3, 3, 2);
  two.insert(two.end(), more.begin(), more.end());
  struct Case {
    const char* what;
    size_t keep;
    std::vector<uint32_t> index;
    size_t readable;  // pictures that lie wholly inside
  };
  // A complete header adds the next offset even when its pixels are cut: 100 bytes still give 4 +
  // 4 * 2 + 1024 = 1036.
  const Case cases[] = {
      {"empty file", 0, {0}, 0},
      {"width only", 3, {0}, 0},
      {"first picture cut", 100, {0, 1036}, 0},
      {"second header cut", 1036 + 3, {0, 1036}, 1},
      {"second picture cut", 1036 + 10, {0, 1036, 1036 + 1037}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes cut(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(c.keep));
    EXPECT_EQ(IndexMonsterPictures(cut), c.index);
    MonsterPicture p;
    for (size_t i = 0; i < c.index.size(); ++i)
      EXPECT_EQ(ReadMonsterPicture(cut, c.index[i], p), i < c.readable) << i;
  }
  MonsterPicture p;
  // Adding the header size to this offset in 32 bits would wrap round to 3.
  EXPECT_FALSE(ReadMonsterPicture(two, 0xFFFFFFFFu, p));
  // A huge size in a tiny file indexes past the end and reads nothing.
  Bytes huge{0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(IndexMonsterPictures(huge), (std::vector<uint32_t>{0, 4 + 65535u * 65535u + 1024}));
  EXPECT_FALSE(ReadMonsterPicture(huge, 0, p));
}

TEST(MonsterPicture, WholeFileRoundTrips) {
  Builder file;
  file.append(Picture(5, 3, 7)).append(Picture(0, 9, 1)).append(Picture(2, 2, 3));
  // The four letters fill a width and height, but no pixels follow, so they stay in trailing.
  file.raw("rest");  // an entry cut short
  MonsterPictureFile parsed;
  ReadMonsterPictureFile(file.b, parsed);
  ASSERT_EQ(parsed.pictures.size(), 3u);
  EXPECT_EQ(parsed.pictures[0].width, 5);
  EXPECT_EQ(parsed.trailing, (Bytes{'r', 'e', 's', 't'}));
  EXPECT_EQ(WriteMonsterPictureFile(parsed), file.b);
}
