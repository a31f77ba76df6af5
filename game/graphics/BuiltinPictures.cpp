// The opening pictures: gradients, an emblem and block letters, all drawn here
// so that the program carries no picture files of its own.
#include "game/graphics/BuiltinPictures.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace graphics {

namespace {

// Paints two 640x480 pictures of 8-bit colour indexes with plain arithmetic. BlankPicture makes
// the empty bitmap and its colour table; EmblemPicture and CreditsPicture then draw on it through
// a Canvas8, back to front, since later pixels simply replace earlier ones. The drawing works with
// indexes, not colours: a ramp start such as kGold plus a shade picks the entry, so the ramp
// starts, the ramp calls and the clamps have to agree. BuiltinPicture draws a picture on its first
// request and hands out copies from then on.
constexpr int kW = 640;
constexpr int kH = 480;

// Colour ramps of the pictures' tables (the static colours keep 0..9 and 246..255).
constexpr int kBlue = 10;     // 64 shades of night blue
// The ramps lie end to end: 10 + 64 = 74, 74 + 64 = 138, 138 + 64 = 202 and 202 + 44 = 246, so
// together they fill exactly 10..245. A longer ramp would run into the next one or into the static
// colours.
constexpr int kGold = 74;     // 64 shades of gold
constexpr int kSilver = 138;  // 64 greys
constexpr int kViolet = 202;  // 44 shades of violet

// A 5 x 7 block font, one row per byte, bit 4 leftmost.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
};

// Gives nullptr for a character without a glyph, such as a space or a small letter. Text then
// draws nothing but still moves on, which is how spaces come out.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

class Canvas8 {
 public:
  explicit Canvas8(Bitmap& bmp) : bmp_(bmp) {}
  void Set(int x, int y, int index) {
    // Clipping here lets shapes and shadows run over an edge without writing outside the pixels.
    if (x >= 0 && y >= 0 && x < bmp_.width && y < bmp_.height)
      bmp_.pixels[static_cast<size_t>(y) * bmp_.width + x] = static_cast<uint8_t>(index);
  }
  void FillRect(int x, int y, int w, int h, int index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, index);
  }
  // Block letters of scale s, each cell s x s; returns the width drawn.
  static int TextWidth(std::string_view text, int s) {
    // A letter takes 5 cells and a gap of 1, and the last gap is dropped: 6 letters at scale 12
    // give 6 * 72 - 12 = 420 pixels. Characters without a glyph count too, in step with Text.
    return static_cast<int>(text.size()) * 6 * s - s;
  }
  void Text(std::string_view text, int x, int y, int s, int top, int bottom) {
    for (char c : text) {
      if (const Glyph* g = FindGlyph(c)) {
        // 0x10 >> col tests the columns from the left, so 0x0E lights columns 1 to 3. Row 0 gets
        // exactly top and row 6 exactly bottom; going from 63 to 18, row 3 gets 63 - 22 = 41.
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (g->rows[row] & (0x10 >> col)) {
              // A vertical sheen from the top colour to the bottom one.
              const int shade = top + (bottom - top) * row / 6;
              FillRect(x + col * s, y + row * s, s, s, shade);
            }
      }
      x += 6 * s;
    }
  }
  void CenteredText(std::string_view text, int y, int s, int top, int bottom, int shadow) {
    const int x = (bmp_.width - TextWidth(text, s)) / 2;
    // The shadow goes first so that the letters cover it; at scale 12 it lies 7 pixels right and
    // down. A negative shadow means none.
    if (shadow >= 0) Text(text, x + s / 2 + 1, y + s / 2 + 1, s, shadow, shadow);
    Text(text, x, y, s, top, bottom);
  }

 private:
  Bitmap& bmp_;
};

Bitmap BlankPicture() {
  Bitmap bmp;
  bmp.width = kW;
  bmp.height = kH;
  bmp.bitsPerPixel = 8;
  bmp.colorCount = 256;
  bmp.tableEntries = 256;
  bmp.pixels.assign(static_cast<size_t>(kW) * kH, 0);
  SetStaticColors(bmp);
  auto ramp = [&](int first, int count, platform::Rgb from, platform::Rgb to) {
    for (int i = 0; i < count; ++i) {
      // Dividing by count - 1 makes the last entry exactly the end colour, so count must be at
      // least 2. The sum is done in int, which lets a channel fall as well as rise.
      auto mix = [&](int a, int b) { return static_cast<uint8_t>(a + (b - a) * i / (count - 1)); };
      bmp.colors[first + i] = {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
    }
  };
  ramp(kBlue, 64, {0, 0, 8}, {40, 70, 150});
  ramp(kGold, 64, {70, 40, 0}, {255, 236, 150});
  ramp(kSilver, 64, {20, 20, 24}, {250, 250, 255});
  ramp(kViolet, 44, {20, 0, 30}, {170, 110, 220});
  return bmp;
}

Bitmap EmblemPicture() {
  Bitmap bmp = BlankPicture();
  Canvas8 canvas(bmp);
  const double cx = kW / 2.0, cy = 190.0;
  // Night sky: darker towards the edges.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The distance is 0 at the emblem's centre, giving shade 63. At the bottom corners it is
      // about 1.17, which would make the shade negative, hence the clamp.
      const double d = std::hypot(x - cx, (y - cy) * 1.3) / 420.0;
      canvas.Set(x, y, kBlue + std::clamp(static_cast<int>(63 * (1.0 - d)), 0, 63));
    }
  // A few fixed stars.
  for (int i = 0; i < 90; ++i) {
    // The remainders scatter the stars but give the same sky every time: star 0 is at (31, 17),
    // star 1 at (270, 46). The shades stay within 40..63 of the silver ramp.
    const int x = (i * 7919 + 31) % kW, y = (i * 104729 + 17) % 300;
    canvas.Set(x, y, kSilver + 40 + (i * 13) % 24);
  }
  // The emblem: a gold ring with a four-pointed star inside.
  for (int y = 60; y < 320; ++y)
    for (int x = 190; x < 450; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double r = std::hypot(dx, dy);
      // Light falls from the upper left. The + 1.0 avoids dividing by zero at the centre. On the
      // diagonals light runs from about -0.2 to 1.2, so the ring's shade could reach 71 without
      // its clamp.
      const double light = 0.5 + 0.5 * (-(dx + dy) / (r + 1.0));
      if (r >= 100 && r <= 116)
        canvas.Set(x, y, kGold + std::clamp(static_cast<int>(20 + 43 * light), 0, 63));
      const double star = std::fabs(dx) / 88.0 + std::fabs(dy) / 88.0;
      // The sum of square roots bounds a star with hollow sides: its points reach 88 pixels along
      // the axes, inside the ring's 100, but on the diagonals it ends at 22 pixels each way.
      const double thin = std::sqrt(std::fabs(dx) / 88.0) + std::sqrt(std::fabs(dy) / 88.0);
      if (thin <= 1.0 && star <= 1.0)
        canvas.Set(
            x, y,
            kViolet +
                std::clamp(static_cast<int>(43 * (1.0 - star * 0.8) * (0.6 + 0.4 * light)), 0, 43));
    }
  canvas.CenteredText("KIVORA", 330, 12, kGold + 63, kGold + 18, kBlue);
  canvas.CenteredText("FOR LINUX", 430, 3, kSilver + 60, kSilver + 36, -1);
  return bmp;
}

Bitmap CreditsPicture() {
  Bitmap bmp = BlankPicture();
  Canvas8 canvas(bmp);
  for (int y = 0; y < kH; ++y) {
    // Brightest in the middle row with shade 30, one shade darker for every 8 rows away from it,
    // down to 0 at the top.
    const int shade = std::clamp(30 - std::abs(y - kH / 2) / 8, 0, 63);
    canvas.FillRect(0, y, kW, 1, kBlue + shade);
  }
  // Thin gold rules above and below the text.
  canvas.FillRect(120, 110, 400, 2, kGold + 50);
  canvas.FillRect(120, 370, 400, 2, kGold + 50);
  canvas.CenteredText("KIVORA", 140, 6, kGold + 63, kGold + 24, kBlue);
  canvas.CenteredText("A PLAYER FOR CLASSIC", 220, 3, kSilver + 63, kSilver + 40, -1);
  canvas.CenteredText("ROLE-PLAYING GAMES", 250, 3, kSilver + 63, kSilver + 40, -1);
  canvas.CenteredText("FREE SOFTWARE", 305, 2, kViolet + 43, kViolet + 30, -1);
  canvas.CenteredText("GPL-3.0-OR-LATER", 330, 2, kViolet + 43, kViolet + 30, -1);
  return bmp;
}

}  // namespace

Bitmap BuiltinPicture(int number) {
  // Each is drawn once (a few milliseconds): the title comes back after every
  // game over and every return to the title.
  if (number == 2) {
    // A function-local static is built on the first call only. The return by value gives the
    // caller a copy to change, so the kept picture stays as drawn.
    static const Bitmap credits = CreditsPicture();
    return credits;
  }
  static const Bitmap emblem = EmblemPicture();
  return emblem;
}

}  // namespace graphics
