// The BMP reader, colour matching into surfaces, bitmap palettes, colour keys
// and the field sheets with their fixed loading order.
#include "game/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeDevice.h"
#include "game/graphics/Screen.h"

namespace graphics {
namespace {

using platform::Bytes;
using platform::Palette;
using platform::Rgb;
using platform::Surface;
using testing::DeviceEvent;
using testing::FakeDevice;

// A BMP file built field by field, so that each test can break one field.
struct BmpSpec {
  uint32_t headerSize = 40;
  int32_t width = 3;
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bpp = 8;
  uint32_t compression = 0;
  uint32_t usedColors = 0;
  int tableEntries = 256;
  uint32_t pixelOffset = 0xFFFFFFFF;  // default: right after the table
  Bytes pixels;                       // the file's pixel block as stored
  size_t cut = 0;                     // bytes cut off the end
};

void Put(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes MakeBmp(const BmpSpec& s) {
  const size_t entry = s.headerSize == 12 ? 3 : 4;
  const uint32_t offset = s.pixelOffset != 0xFFFFFFFF
                              ? s.pixelOffset
                              : uint32_t(14 + s.headerSize + s.tableEntries * entry);
  Bytes b{'B', 'M'};
  Put(b, 0, 4);
  Put(b, 0, 4);
  Put(b, offset, 4);
  Put(b, s.headerSize, 4);
  if (s.headerSize == 12) {
    Put(b, uint32_t(s.width), 2);
    Put(b, uint32_t(s.height), 2);
    Put(b, s.planes, 2);
    Put(b, s.bpp, 2);
  } else {
    Put(b, uint32_t(s.width), 4);
    Put(b, uint32_t(s.height), 4);
    Put(b, s.planes, 2);
    Put(b, s.bpp, 2);
    Put(b, s.compression, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, s.usedColors, 4);
    Put(b, 0, 4);
    for (uint32_t i = 40; i < s.headerSize; ++i) b.push_back(0);
  }
  // Entry i: blue i, green 2i, red 3i.
  for (int i = 0; i < s.tableEntries; ++i) {
    b.push_back(uint8_t(i));
    b.push_back(uint8_t(2 * i));
    b.push_back(uint8_t(3 * i));
    if (entry == 4) b.push_back(0);
  }
  while (b.size() < offset && b.size() < (1u << 16)) b.push_back(0);  // far offsets stay unpadded
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  b.resize(b.size() - std::min(s.cut, b.size()));
  return b;
}

TEST(ReadBitmap, EightBitRowsComeTopDown) {
  BmpSpec s;
  // Bottom-up, rows padded to 4 bytes: the file's first row is the bottom.
  s.pixels = {4, 5, 6, 0, 1, 2, 3, 0};
  auto bmp = ReadBitmap(MakeBmp(s));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width, 3);
  EXPECT_EQ(bmp->height, 2);
  EXPECT_EQ(bmp->pixels, (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bmp->colorCount, 256);
  EXPECT_EQ(bmp->colors[7], (Rgb{21, 14, 7}));

  s.height = -2;  // a negative height stores the rows top-down
  bmp = ReadBitmap(MakeBmp(s));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixels, (Bytes{4, 5, 6, 1, 2, 3}));
}

TEST(ReadBitmap, PackedPixels) {
  BmpSpec four;
  four.bpp = 4;
  four.tableEntries = 16;
  four.width = 5;
  four.height = 1;
  four.pixels = {0x12, 0x34, 0xF0, 0x00};
  auto bmp = ReadBitmap(MakeBmp(four));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixels, (Bytes{1, 2, 3, 4, 15}));
  EXPECT_EQ(bmp->colorCount, 16);

  BmpSpec one;
  one.bpp = 1;
  one.tableEntries = 2;
  one.width = 10;
  one.height = 1;
  one.pixels = {0xA5, 0x80, 0, 0};
  bmp = ReadBitmap(MakeBmp(one));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixels, (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 1, 0}));
}

TEST(ReadBitmap, ColourTableCount) {
  struct Case {
    uint32_t headerSize;
    uint16_t bpp;
    uint32_t used;
    int tableEntries;
    int expected;
  };
  const Case cases[] = {
      {40, 8, 16, 16, 16},                            // the used-colours value
      {40, 8, 0, 256, 256},                           // 2^bits when it is 0
      {40, 4, 0, 16, 16},     {124, 8, 0, 256, 256},  // longer headers read the same
      {12, 8, 0, 256, 0},                             // no full info header: no palette
      {40, 8, 300, 256, 256},                         // more than a palette holds: the first 256
  };
  for (const Case& c : cases) {
    BmpSpec s;
    s.headerSize = c.headerSize;
    s.bpp = c.bpp;
    s.usedColors = c.used;
    s.tableEntries = c.tableEntries;
    s.width = 4;
    s.height = 1;
    s.pixels = {0, 0, 0, 0};
    std::string error;
    auto bmp = ReadBitmap(MakeBmp(s), &error);
    ASSERT_TRUE(bmp) << c.headerSize << " " << c.used << ": " << error;
    EXPECT_EQ(bmp->colorCount, c.expected) << c.headerSize << " " << c.used;
  }
}

TEST(ReadBitmap, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    BmpSpec spec;
  };
  auto with = [](auto change) {
    BmpSpec s;
    s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    change(s);
    return s;
  };
  const Case cases[] = {
      {"header of 20 bytes", with([](BmpSpec& s) { s.headerSize = 20; })},
      {"2 bits per pixel", with([](BmpSpec& s) { s.bpp = 2; })},
      {"JPEG inside", with([](BmpSpec& s) { s.compression = 4; })},
      {"RLE8 of a 4-bit bitmap", with([](BmpSpec& s) {
         s.bpp = 4;
         s.tableEntries = 16;
         s.compression = 1;
       })},
      {"colour masks on 24 bits", with([](BmpSpec& s) {
         s.bpp = 24;
         s.tableEntries = 0;
         s.compression = 3;
         s.pixels.assign(24, 0);
       })},
      {"RLE stored top-down", with([](BmpSpec& s) {
         s.compression = 1;
         s.height = -2;
         s.pixels = {0, 1};
       })},
      {"RLE without its end", with([](BmpSpec& s) {
         s.compression = 1;
         s.pixels = {3, 9, 0, 0, 2, 8};
       })},
      {"RLE literal cut short", with([](BmpSpec& s) {
         s.compression = 1;
         s.pixels = {0, 5, 1, 2};
       })},
      {"24 bits cut short", with([](BmpSpec& s) {
         s.bpp = 24;
         s.tableEntries = 0;
         s.pixels.assign(23, 0);
       })},
      {"two planes", with([](BmpSpec& s) { s.planes = 2; })},
      {"zero width", with([](BmpSpec& s) { s.width = 0; })},
      {"negative width", with([](BmpSpec& s) { s.width = -3; })},
      {"zero height", with([](BmpSpec& s) { s.height = 0; })},
      {"huge", with([](BmpSpec& s) {
         s.width = 0x7FFFFFFF;
         s.height = 0x7FFFFFFF;
       })},
      {"most negative height", with([](BmpSpec& s) { s.height = INT32_MIN; })},
      {"too many pixels", with([](BmpSpec& s) {
         s.width = 16384;
         s.height = 16384;
       })},
      {"short pixel block", with([](BmpSpec& s) { s.cut = 1; })},
      {"pixels past the end", with([](BmpSpec& s) { s.pixelOffset = 0x7FFFFFF0; })},
      {"table cut short", with([](BmpSpec& s) {
         s.pixels.clear();
         s.cut = 1030;
       })},
      {"header cut short", with([](BmpSpec& s) {
         s.pixels.clear();
         s.cut = 1040;
       })},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadBitmap(MakeBmp(c.spec), &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  for (Bytes junk : {Bytes{}, Bytes{'B'}, Bytes{'B', 'M', 0, 0}, Bytes(64, 'B'),
                     Bytes{'M', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}})
    EXPECT_FALSE(ReadBitmap(junk));
}

TEST(ReadBitmap, RunLengthPackedPixels) {
  BmpSpec s;
  s.width = 4;
  s.height = 3;
  s.compression = 1;
  // Bottom row: a run of two 7s and a literal 9 8 6 (padded; the 6 falls
  // beyond the width); end of line; a delta of (1, 1) to the top row; a run
  // of two 5s; end of bitmap. Pixels never written stay 0.
  s.pixels = {2, 7, 0, 3, 9, 8, 6, 0, 0, 0, 0, 2, 1, 1, 2, 5, 0, 1};
  auto bmp = ReadBitmap(MakeBmp(s));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixels, (Bytes{0, 5, 5, 0,  //
                                0, 0, 0, 0,  //
                                7, 7, 9, 8}));

  BmpSpec four;
  four.bpp = 4;
  four.tableEntries = 16;
  four.width = 5;
  four.height = 1;
  four.compression = 2;
  four.pixels = {3, 0x12, 0, 3, 0xAB, 0xC0, 0, 1};  // run 1 2 1, literal A B C (padded)
  // A run of nibbles alternates, a literal run is read nibble by nibble;
  // what lies beyond the width is dropped.
  bmp = ReadBitmap(MakeBmp(four));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixels, (Bytes{1, 2, 1, 0xA, 0xB}));
}

TEST(ReadBitmap, TrueColourHasNoPalette) {
  struct Case {
    const char* name;
    uint16_t bpp;
    uint32_t compression;
    Bytes pixel;  // one pixel as stored, padded to 4 bytes
    Rgb expected;
  };
  const Case cases[] = {
      {"24 bits", 24, 0, {0x10, 0x20, 0x30, 0}, {0x30, 0x20, 0x10}},
      {"32 bits", 32, 0, {0x10, 0x20, 0x30, 0x99}, {0x30, 0x20, 0x10}},
      {"16 bits 5-5-5", 16, 0, {0x1F, 0x7C, 0, 0}, {255, 0, 255}},      // 0x7C1F
      {"16 bits 5-6-5 masks", 16, 3, {0xE0, 0x07, 0, 0}, {0, 255, 0}},  // 0x07E0
  };
  for (const Case& c : cases) {
    BmpSpec s;
    s.width = 1;
    s.height = 1;
    s.bpp = c.bpp;
    s.compression = c.compression;
    s.tableEntries = 0;
    s.pixels = c.pixel;
    Bytes file = MakeBmp(s);
    if (c.compression == 3) {
      // The three masks follow the 40-byte header.
      const Bytes masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
      file.insert(file.begin() + 54, masks.begin(), masks.end());
      file[10] = 54 + 12;
    }
    std::string error;
    auto bmp = ReadBitmap(file, &error);
    ASSERT_TRUE(bmp) << c.name << ": " << error;
    EXPECT_EQ(bmp->colorCount, 0) << c.name;
    ASSERT_EQ(bmp->rgb.size(), 1u) << c.name;
    EXPECT_EQ(bmp->rgb[0], c.expected) << c.name;
    // Written back as 24 bits, read the same.
    auto back = ReadBitmap(WriteBitmap(*bmp));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgb, bmp->rgb);
  }
}

TEST(ReadBitmap, WriterRoundTrip) {
  Bitmap bmp;
  bmp.width = 5;
  bmp.height = 3;
  bmp.colorCount = 16;
  bmp.tableEntries = 16;
  for (int i = 0; i < 16; ++i) bmp.colors[i] = {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i)};
  for (int i = 0; i < 15; ++i) bmp.pixels.push_back(uint8_t(i));
  auto back = ReadBitmap(WriteBitmap(bmp));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, bmp.pixels);
  EXPECT_EQ(back->colorCount, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back->colors[i], bmp.colors[i]);
}

Bitmap SmallBitmap(int w, int h, int colors, uint8_t fill) {
  Bitmap bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.colorCount = bmp.tableEntries = colors;
  for (int i = 0; i < colors; ++i) bmp.colors[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i)};
  bmp.pixels.assign(size_t(w) * h, fill);
  return bmp;
}

TEST(Palettes, TableOf16ChangesOnly16Entries) {
  FakeDevice device;
  Screen screen(nullptr, false, 640, 480, device);
  for (auto& e : screen.BasePalette) e = {9, 9, 9, 0};
  const Palette shown = screen.ShownPalette;
  Bitmap bmp = SmallBitmap(2, 2, 16, 0);
  LoadPaletteFromDib(screen, bmp, false);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const auto& e = screen.BasePalette[i];
    if (i < 10) {
      const Rgb c = StaticColors()[i];
      EXPECT_EQ(e, (platform::PaletteEntry{c.r, c.g, c.b, 4}));
    } else if (i < 16) {
      EXPECT_EQ(e, (platform::PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(255 - i), 4}));
    } else {
      EXPECT_EQ(e, (platform::PaletteEntry{9, 9, 9, 0}));
    }
  }
  // Written to the hardware, but not made shown; a following set of the tone
  // then sees the change and brings it up.
  EXPECT_EQ(device.hardware, screen.BasePalette);
  EXPECT_EQ(screen.ShownPalette, shown);
  device.Clear();
  screen.ApplyTint(TintMode::Set);
  EXPECT_EQ(device.Count(DeviceEvent::Palette), 1);
  EXPECT_EQ(screen.ShownPalette, Screen::TintedPalette(screen.BasePalette, {}));
}

TEST(Surfaces, ColoursAreMatchedAndTheSurfaceKeepsItsSize) {
  Palette palette{};
  palette[200] = {255, 0, 0, 0};
  palette[201] = {0, 0, 255, 0};
  Bitmap bmp = SmallBitmap(4, 4, 2, 0);
  bmp.colors[0] = {250, 5, 5};  // nearest: 200
  bmp.colors[1] = {0, 0, 240};  // nearest: 201
  bmp.pixels[5] = 1;            // (1, 1)

  Surface small(2, 2);  // the new picture is cut at the surface's edge
  small.Fill(small.Bounds(), 9);
  CopyDibToSurface(small, bmp, palette);
  EXPECT_EQ(small.At(0, 0), 200);
  EXPECT_EQ(small.At(1, 1), 201);

  Surface large(6, 6);  // what the picture does not cover keeps its pixels
  large.Fill(large.Bounds(), 9);
  CopyDibToSurface(large, bmp, palette);
  EXPECT_EQ(large.At(3, 3), 200);
  EXPECT_EQ(large.At(4, 0), 9);
  EXPECT_EQ(large.At(0, 5), 9);

  // True colour: each pixel's own colour is matched.
  Bitmap rgb;
  rgb.width = 2;
  rgb.height = 1;
  rgb.rgb = {{10, 10, 200}, {200, 10, 10}};
  CopyDibToSurface(small, rgb, palette);
  EXPECT_EQ(small.At(0, 0), 201);
  EXPECT_EQ(small.At(1, 0), 200);
}

TEST(Surfaces, MatchColorAndKeys) {
  Surface s(3, 3);
  auto palette = std::make_shared<Palette>();
  (*palette)[42] = {10, 20, 30, 0};
  s.AttachPalette(palette);
  s.Fill(s.Bounds(), 5);
  s.Row(0)[0] = 77;
  EXPECT_EQ(MatchColor(s, kInvalidColor), 77u);  // the top-left pixel
  EXPECT_EQ(MatchColor(s, MakeColor(10, 20, 31)), 42u);
  EXPECT_EQ(s.At(0, 0), 77);  // put back
  EXPECT_EQ(SetColorKeyFromColor(s, kInvalidColor), 77u);
  EXPECT_EQ(s.ColorKey(), std::optional<uint8_t>(77));

  Surface empty(0, 0);
  EXPECT_EQ(SetColorKeyFromColor(empty, kInvalidColor), kInvalidColor);
  EXPECT_FALSE(empty.ColorKey());
}

// A game folder with bitmaps, removed afterwards.
struct SheetFolder : ::testing::Test {
  std::filesystem::path dir;
  FakeDevice device;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("kivora-graphics-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& name, const Bitmap& bmp) {
    const Bytes bytes = WriteBitmap(bmp);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A 256-colour picture whose entry i has a colour of its own.
  static Bitmap Picture(int w, int h, uint8_t topLeft, uint8_t fill) {
    Bitmap bmp;
    bmp.width = w;
    bmp.height = h;
    bmp.colorCount = bmp.tableEntries = 256;
    for (int i = 0; i < 256; ++i) bmp.colors[i] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)};
    bmp.pixels.assign(size_t(w) * h, fill);
    bmp.pixels[0] = topLeft;
    return bmp;
  }
  std::string Folder() const { return dir.string(); }
  int Messages() const { return device.Count(DeviceEvent::Message); }
};

TEST_F(SheetFolder, SheetsShareTheCharacterSheetKey) {
  Write("CHARA.BMP", Picture(64, 32, 33, 50));
  Write("town.BMP", Picture(32, 32, 40, 60));
  Write("dungeon.bmp", Picture(32, 64, 41, 61));  // found whatever its case
  Screen screen(nullptr, false, 640, 480, device);
  FieldBitmaps field;
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"town", "dungeon", "town", "town"}));
  EXPECT_EQ(Messages(), 0);
  ASSERT_TRUE(field.fieldCache);
  EXPECT_EQ(field.fieldCache->Width(), 640);
  EXPECT_EQ(field.characterSheet->Width(), 64);
  EXPECT_EQ(field.sheetColorKey, 33u);
  EXPECT_EQ(field.characterSheet->ColorKey(), std::optional<uint8_t>(33));
  for (auto& sheet : field.tileSheets) EXPECT_EQ(sheet->ColorKey(), std::optional<uint8_t>(33));
  EXPECT_EQ(field.tileSheets[0]->At(0, 0), 40);
  EXPECT_EQ(field.tileSheets[1]->Height(), 64);
  // The palette is the character sheet's, in the current tone.
  EXPECT_EQ(screen.BasePalette[100], (platform::PaletteEntry{100, 50, 155, 4}));
  EXPECT_EQ(device.hardware, Screen::TintedPalette(screen.BasePalette, screen.ScreenTint));
}

TEST_F(SheetFolder, ReloadKeepsSurfaceSizes) {
  Write("CHARA.BMP", Picture(16, 16, 1, 50));
  Write("a.BMP", Picture(32, 32, 40, 60));
  Write("b.BMP", Picture(64, 64, 40, 70));
  Write("c.BMP", Picture(16, 16, 40, 80));
  Screen screen(nullptr, false, 640, 480, device);
  FieldBitmaps field;
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"a", "a", "a", "a"}));
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"b", "c", "a", "a"}));
  // Larger: cut to the old 32 x 32; smaller: old tiles stay beyond its edge.
  EXPECT_EQ(field.tileSheets[0]->Width(), 32);
  EXPECT_EQ(field.tileSheets[0]->At(31, 31), 70);
  EXPECT_EQ(field.tileSheets[1]->At(15, 15), 80);
  EXPECT_EQ(field.tileSheets[1]->At(16, 16), 60);
}

TEST_F(SheetFolder, MissingBitmapsAreReported) {
  Screen screen(nullptr, false, 640, 480, device);
  FieldBitmaps field;
  // Without the character sheet the field cannot be drawn: a message, false.
  EXPECT_FALSE(LoadSheets(screen, field, Folder(), {"a", "", "", ""}));
  ASSERT_EQ(Messages(), 1);
  EXPECT_NE(device.Of(DeviceEvent::Message)[0].text.find(kBitmapReadFailed), std::string::npos);
  EXPECT_NE(device.Of(DeviceEvent::Message)[0].text.find("CHARA.BMP"), std::string::npos);

  // A damaged file is as good as none.
  std::ofstream(dir / "CHARA.BMP", std::ios::binary) << "BM not really a bitmap";
  device.Clear();
  FieldBitmaps fresh;
  EXPECT_FALSE(LoadSheets(screen, fresh, Folder(), {"", "", "", ""}));
  EXPECT_EQ(Messages(), 1);
  EXPECT_FALSE(fresh.characterSheet);
}

TEST_F(SheetFolder, MissingTileSheetIsReportedOnceAndDrawsNothing) {
  Write("CHARA.BMP", Picture(16, 16, 1, 50));
  Write("a.BMP", Picture(32, 32, 40, 60));
  Screen screen(nullptr, false, 640, 480, device);
  FieldBitmaps field;
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"a", "gone", "", ""}));
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"a", "gone", "", ""}));
  EXPECT_EQ(Messages(), 1);
  ASSERT_TRUE(field.tileSheets[1]);
  EXPECT_FALSE(screen.BltToBack({0, 0, 32, 32}, *field.tileSheets[1], {0, 0, 32, 32}, true));
}

TEST_F(SheetFolder, TintComesBackWhenTheShownPaletteAlreadyHeldIt) {
  Write("CHARA.BMP", Picture(16, 16, 1, 50));
  Screen screen(nullptr, true, 640, 480, device);
  FieldBitmaps field;
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"", "", "", ""}));
  screen.SetTintNow({50, 50, 50, 0});
  const Palette toned = device.hardware;
  // Reloading writes the untinted palette while the sheets are drawn; the
  // tone must be on the display afterwards all the same.
  ASSERT_TRUE(LoadSheets(screen, field, Folder(), {"", "", "", ""}));
  EXPECT_EQ(device.hardware, toned);
  EXPECT_EQ(screen.ShownPalette, toned);
}

TEST_F(SheetFolder, ResetGamePalette) {
  Bitmap battle = Picture(8, 8, 0, 0);
  for (int i = 0; i < 256; ++i) battle.colors[i] = {7, 7, 7};
  Write("CHARA.BMP", Picture(16, 16, 1, 50));
  Write("BG01.BMP", battle);
  Screen screen(nullptr, false, 640, 480, device);
  screen.ScreenTint = {200, 200, 200, 0};
  ResetGamePalette(screen, true, false, Folder());
  EXPECT_EQ(screen.BasePalette[100], (platform::PaletteEntry{100, 50, 155, 4}));
  EXPECT_EQ(device.hardware[100], (platform::PaletteEntry{255, 255, 255, 4}));
  ResetGamePalette(screen, true, true, Folder());
  EXPECT_EQ(screen.BasePalette[100], (platform::PaletteEntry{7, 7, 7, 4}));
  // Without reload the shown palette is written again.
  device.hardware = {};
  ResetGamePalette(screen, false, false, Folder());
  EXPECT_EQ(device.hardware, screen.ShownPalette);
  EXPECT_EQ(device.focusCalls, 3);
}

}  // namespace
}  // namespace graphics
