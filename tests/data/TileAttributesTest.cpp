/*
 * Checks that a tile attribute file of any length is read into 256 terrain values and written back
 * unchanged, and that the table finds a value by tile number.
 */
#include <gtest/gtest.h>

#include "game/data/TileAttributes.h"

using namespace data;

TEST(TileAttributes, FilesOfAnyLengthRoundTrip) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{300}}) {
    SCOPED_TRACE(size);
    Bytes file(size);
    for (size_t i = 0; i < size; ++i) file[i] = static_cast<uint8_t>(i % 14);
    TileAttributeFile parsed;
    ReadTileAttributeFile(file, parsed);
    // Tiles past the end of a short file read as 0. With 300 bytes, the last 44 show only in the
    // written file.
    for (size_t t = 0; t < 256; ++t) ASSERT_EQ(parsed.terrain[t], t < size ? t % 14 : 0) << t;
    EXPECT_EQ(WriteTileAttributeFile(parsed), file);
  }
}

TEST(TileAttributes, TableIndexedByTileNumber) {
  TileAttributeTable table;
  TileAttributeFile a, b;
  a.terrain.fill(3);
  b.terrain[255] = 13;
  table.SetTileSet(1, &a);
  table.SetTileSet(3, &b);
  // The tile number is the set times 256 plus the place in it: 0x3FF is place 255 of set 3.
  EXPECT_EQ(table.At(0x0FF), 0);
  EXPECT_EQ(table.At(0x100), 3);
  EXPECT_EQ(table.At(0x1FF), 3);
  EXPECT_EQ(table.At(0x3FF), 13);
  EXPECT_EQ(table.At(0x400), 0);
  table.SetTileSet(1, nullptr);  // a missing file
  EXPECT_EQ(table.At(0x100), 0);
}

TEST(TileAttributes, FileNames) {
  EXPECT_EQ(TileAttributeFileName("field"), "field.ATR");
  EXPECT_TRUE(NamesDrive("C:\\rpg\\field"));
  EXPECT_FALSE(NamesDrive("field"));
  EXPECT_FALSE(NamesDrive("C"));
}
