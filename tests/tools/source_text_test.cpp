// The literal forms the compiler and the decompiler share, the bitmap layout,
// the palette rules and where the generator puts tiles and figures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tools/pack/Art.h"
#include "tools/pack/Bmp.h"
#include "tools/pack/SourceText.h"

namespace {

std::string Back(const std::string& literal) {
  auto tokens = pack::Tokenize(literal, "t:1");
  EXPECT_EQ(tokens.size(), 1u) << literal;
  return tokens.empty() ? std::string() : pack::TokenToCp932(tokens[0], "t:1");
}

// Every Shift-JIS byte string comes back from its quoted form unchanged,
// whatever the decompiler had to escape to get there.
TEST(QuoteCp932, RoundTripsAnyBytes) {
  const std::string cases[] = {
      "plain ASCII",
      "quote \" backslash \\ tab \t cr \r lf \n del \x7f",
      "\x95\x5C",                  // "表": trail byte is a backslash
      "\x83\x5C\x83\x41",          // "ソア"
      "\xB1\xB2\xB3",              // half-width katakana
      "\x83",                      // a lone lead byte at the end
      "\x81\x20",                  // a lead byte with a trail byte that cannot be one
      "\x87\x90\x81\xE0",          // NEC "≒" and the standard one
      "\xED\x40\xFA\x5C\xEE\xEF",  // NEC-selected and IBM extensions
      "\xF0\x40",                  // user-defined area
      std::string("a\0b", 3),
      "\x80\xA0\xFD\xFE\xFF",
  };
  for (const std::string& s : cases) EXPECT_EQ(Back(pack::QuoteCp932(s)), s) << pack::QuoteCp932(s);
}

TEST(QuoteCp932, KeepsJapaneseReadable) {
  EXPECT_EQ(pack::QuoteCp932("\x83\x41\x83\x8C\x83\x93"), "\"アレン\"");
  EXPECT_EQ(pack::QuoteCp932("\x95\x5C"), "\"表\"");
  EXPECT_EQ(pack::QuoteCp932("\xB1"), "\"ｱ\"");
}

TEST(Tokenize, SplitsWordsStringsAndComments) {
  auto t = pack::Tokenize("name \"a # b\" x=3 # the rest is a comment", "t:1");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].word, "name");
  EXPECT_TRUE(t[1].quoted);
  EXPECT_EQ(t[1].word, "a # b");
  EXPECT_EQ(t[2].word, "x=3");
  EXPECT_TRUE(pack::Tokenize("   # only a comment", "t:1").empty());
}

TEST(Args, ReadsListsWithRepeatsAndLines) {
  struct Case {
    const char* line;
    size_t count;
    std::vector<int64_t> expect;  // empty: an error
  };
  const Case cases[] = {
      {"x 1 2 3", 3, {1, 2, 3}}, {"x 7*2 9", 3, {7, 7, 9}}, {"x linear 10 20", 3, {10, 15, 20}},
      {"x 1*2", 3, {}},          {"x 1 2 3 4", 3, {}},      {"x 300", 1, {}},
      {"x 2*", 1, {}},
  };
  for (const Case& c : cases) {
    pack::Statement s{"t:1", pack::Tokenize(c.line, "t:1"), c.line};
    pack::Args a(s);
    if (c.expect.empty()) {
      EXPECT_THROW(a.List(c.count, 0, 255, "values"), pack::SourceError) << c.line;
    } else {
      EXPECT_EQ(a.List(c.count, 0, 255, "values"), c.expect) << c.line;
    }
  }
}

TEST(Bmp, WritesBottomUpPaddedRowsWithAFullColourTable) {
  pack::Image image(3, 2);
  image.pixels = {1, 2, 3, 4, 5, 6};
  image.colorTable[4 * 6 + 2] = 200;  // entry 6 red
  const auto file = pack::WriteBmp8(image);
  ASSERT_EQ(file.size(), 14u + 40 + 1024 + 2 * 4);
  EXPECT_EQ(file[10] | file[11] << 8, 1078);  // pixels after the 256 colours
  EXPECT_EQ(file[28], 8);                     // bits per pixel
  EXPECT_EQ(file[46] | file[47] << 8, 256);   // colours used
  EXPECT_EQ(file[54 + 4 * 6 + 2], 200);
  const std::vector<uint8_t> rows(file.begin() + 1078, file.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));  // bottom row first

  pack::Image back;
  std::vector<uint8_t> stored;
  ASSERT_TRUE(pack::ReadBmp8(file, back, nullptr, &stored));
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(stored, rows);

  // A top-down bitmap (negative height) reads the same way up.
  auto topDown = file;
  const int32_t h = -2;
  std::memcpy(topDown.data() + 22, &h, 4);
  std::copy(rows.begin() + 4, rows.end(), topDown.begin() + 1078);
  std::copy(rows.begin(), rows.begin() + 4, topDown.begin() + 1082);
  ASSERT_TRUE(pack::ReadBmp8(topDown, back, nullptr));
  EXPECT_EQ(back.pixels, image.pixels);

  std::string why;
  auto truncated = file;
  truncated.resize(1080);
  EXPECT_FALSE(pack::ReadBmp8(truncated, back, &why));
  EXPECT_FALSE(why.empty());
}

uint32_t Rgb(const pack::NamedPalette& p, int i) {
  return p.table[i * 4 + 2] << 16 | p.table[i * 4 + 1] << 8 | p.table[i * 4];
}

TEST(Palette, KeepsStaticColoursAndMakesEveryEntryDistinct) {
  auto f = pack::SourceFile::FromText("color 10 key 255 0 200\nramp 20 5 sea 0 0 100 40 80 200\n",
                                      "p.txt");
  const pack::NamedPalette p = pack::LoadPalette(f);
  EXPECT_EQ(Rgb(p, 0), 0x000000u);
  EXPECT_EQ(Rgb(p, 7), 0xC0C0C0u);
  EXPECT_EQ(Rgb(p, 246), 0xFFFBF0u);
  EXPECT_EQ(Rgb(p, 255), 0xFFFFFFu);
  EXPECT_EQ(Rgb(p, 10), 0xFF00C8u);
  EXPECT_EQ(Rgb(p, 20), 0x000064u);
  EXPECT_EQ(Rgb(p, 24), 0x2850C8u);
  EXPECT_EQ(p.names.at("sea2"), 22);
  std::set<uint32_t> colours;
  for (int i = 0; i < 256; ++i) colours.insert(Rgb(p, i));
  EXPECT_EQ(colours.size(), 256u);
}

pack::Picture Draw(const std::string& recipe) {
  auto f = pack::SourceFile::FromText(recipe, "art.txt");
  return pack::RunArtRecipe(
      f, "x.bmp", [](const std::string&, const std::string&) { return pack::DefaultPalette(); });
}

// Tiles sit 8 to a row of 32 x 32 cells; figures 16 to a row of 64 x 128
// blocks with the frame across and the direction down.
TEST(ArtRecipe, PlacesTilesAndFiguresWhereThePlayerLooks) {
  pack::Picture tiles = Draw("size 256 64\nfill black\ntile 9 flat color=white\n");
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x)
      EXPECT_EQ(tiles.image.Get(x, y), (x >= 32 && x < 64 && y >= 32) ? 255 : 0) << x << "," << y;

  const std::string colours =
      " skin=white skin-shade=silver hair=olive shirt=red pants=navy shoes=gray"
      " outline=purple eye=blue";
  for (const char* recipe :
       {"person", "boat", "ship", "balloon", "airship", "horse", "cart", "dog", "sled"}) {
    pack::Picture sheet =
        Draw("size 1024 256\nfill black\nfigure 17 " + std::string(recipe) +
             (std::string(recipe) == "person" ? colours : " outline=purple") + "\n");
    std::set<std::vector<uint8_t>> frames;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 1024; ++x) {
        const bool inBlock = x >= 64 && x < 128 && y >= 128;
        if (!inBlock) {
          ASSERT_EQ(sheet.image.Get(x, y), 0) << recipe << " " << x << "," << y;
        }
      }
    for (int dir = 0; dir < 4; ++dir)
      for (int frame = 0; frame < 2; ++frame) {
        std::vector<uint8_t> px;
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x)
            px.push_back(sheet.image.Get(64 + 32 * frame + x, 128 + 32 * dir + y));
        EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v != 0; }), 60)
            << recipe << " " << dir << frame;
        frames.insert(px);
      }
    // A walker looks different in every direction and frame; a vehicle at
    // least moves between its two frames.
    EXPECT_GE(frames.size(), std::string(recipe) == "person" ? 8u : 2u) << recipe;
  }
}

TEST(ArtRecipe, ReportsTheLineOfAMistake) {
  try {
    Draw("size 64 64\n\ntile 300 grass\n");
    FAIL();
  } catch (const pack::SourceError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("art.txt:3:", 0), 0u) << e.what();
  }
}

}  // namespace
