// Palette files and picture recipes.
#include "tools/pack/Art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace pack {

namespace {

// Turns text statements into 256-colour palettes and into pictures whose pixels are palette
// indexes. The palette functions start from the system's fixed colours, add the entries and ramps
// a palette file defines, and fill the rest with colours that differ from one another. A picture
// recipe is run by Painter, one statement at a time in file order, each drawing over what is
// already there. So 'size' has to come before drawing, and 'palette' and 'legend' before the
// statements that use their names. The colour table itself is attached to the picture only when
// the recipe ends.
struct StaticColour {
  int index;
  const char* name;
  uint8_t r, g, b;
};

// The twenty colours the system keeps for itself in a 256-colour palette.
constexpr StaticColour kStatic[] = {
    {0, "black", 0, 0, 0},
    {1, "dark-red", 128, 0, 0},
    {2, "dark-green", 0, 128, 0},
    {3, "olive", 128, 128, 0},
    {4, "navy", 0, 0, 128},
    {5, "purple", 128, 0, 128},
    {6, "teal", 0, 128, 128},
    {7, "silver", 192, 192, 192},
    {8, "money-green", 192, 220, 192},
    {9, "sky-blue", 166, 202, 240},
    {246, "cream", 255, 251, 240},
    {247, "medium-gray", 160, 160, 164},
    {248, "gray", 128, 128, 128},
    {249, "red", 255, 0, 0},
    {250, "lime", 0, 255, 0},
    {251, "yellow", 255, 255, 0},
    {252, "blue", 0, 0, 255},
    {253, "magenta", 255, 0, 255},
    {254, "cyan", 0, 255, 255},
    {255, "white", 255, 255, 255},
};

// The reserved entries are two blocks of ten, which leaves 10..245, or 236 entries, for a palette
// file to define.
bool IsStatic(int i) { return i <= 9 || i >= 246; }

// Each entry takes four bytes in the order blue, green, red, zero, while the arguments come as
// red, green, blue. The caller keeps i and the three values within 0..255.
void SetEntry(NamedPalette& p, int i, int r, int g, int b) {
  p.table[i * 4 + 0] = static_cast<uint8_t>(b);
  p.table[i * 4 + 1] = static_cast<uint8_t>(g);
  p.table[i * 4 + 2] = static_cast<uint8_t>(r);
  p.table[i * 4 + 3] = 0;
}

// Packs an entry into one number, red in the high byte and blue in the low one, so that two
// entries can be compared at once. Dark red (128, 0, 0) gives 0x800000. The fourth byte is left
// out.
uint32_t EntryKey(const NamedPalette& p, int i) {
  return p.table[i * 4] | (p.table[i * 4 + 1] << 8) | (p.table[i * 4 + 2] << 16);
}

// Gives every entry that was not defined a colour no other entry has.
void MakeDistinct(NamedPalette& p, const std::set<int>& defined) {
  // Only defined entries count at the start, since the others hold no colour worth keeping. Each
  // filler joins the set when it is assigned, so fillers differ from one another as well.
  std::set<uint32_t> used;
  for (int i : defined) used.insert(EntryKey(p, i));
  // The first candidate is 0x010203 and the next 0x04070A. The step is odd, so adding it modulo
  // 2^24 reaches every 24-bit value before one repeats, and as at most 256 are taken, the search
  // below ends.
  uint32_t next = 0x010203;
  for (int i = 0; i < 256; ++i) {
    // A defined entry uses up no candidate, so defining one more entry shifts the filler colours
    // of the undefined entries after it.
    if (defined.count(i)) continue;
    while (used.count(next)) next = (next + 0x030507) & 0xFFFFFF;
    SetEntry(p, i, (next >> 16) & 0xFF, (next >> 8) & 0xFF, next & 0xFF);
    used.insert(EntryKey(p, i));
  }
}

// A small deterministic generator, so a recipe draws the same picture on
// every machine.
struct Random {
  // Unsigned 32-bit arithmetic wraps around by definition, which the multiplications here depend
  // on to give equal results everywhere.
  uint32_t state;
  // The large factor spreads neighbouring seeds apart: seed 0 starts at 12345, seed 1 at
  // 2654448106.
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short period, so the lowest eight are
    // dropped and 24 bits are returned.
    return (state >> 8) & 0xFFFFFF;
  }
  // Gives 0..n-1. For n of zero or less it gives 0 and does not advance the generator. Every other
  // call uses up one number, so adding or removing a call in a recipe changes all that is drawn
  // after it from the same seed.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// 5 x 7 capital letters, digits and a little punctuation.
struct Glyph {
  char c;
  // Seven rows of exactly five characters, where '#' is a set pixel. Text reads all 35 cells
  // without checking the lengths.
  const char* rows[7];
};
constexpr Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {',', {".....", ".....", ".....", ".....", ".....", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
};

// Small letters are folded to capitals, so 'a' and 'A' share a glyph. Any other character without
// an entry gives null, and callers have to test for that before they draw.
const Glyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

// The drawing state of one recipe.
class Painter {
 public:
  // The file and the loader are kept by reference, so both must outlive the painter.
  Painter(SourceFile& file, const std::string& defaultOutput,
          const std::function<NamedPalette(const std::string&, const std::string&)>& loadPalette)
      : file_(file), loadPalette_(loadPalette) {
    // Stands until an 'output' statement replaces it.
    picture_.output = defaultOutput;
  }

  // Carries out statements until the file has no more, then hands over the picture. The picture is
  // moved out of the painter, so a painter is good for one run.
  Picture Run() {
    Statement s;
    while (file_.NextStatement(s)) Do(s);
    // Zero width marks a picture without a 'size' statement, because 'size' itself accepts nothing
    // below 1.
    if (picture_.image.width == 0) Fail(file_.Name(), "the recipe never gives the picture's size");
    // Pixels hold indexes, so the palette in force at the end colours the whole picture, including
    // parts drawn before the last 'palette' statement.
    picture_.image.colorTable = palette_.table;
    return std::move(picture_);
  }

 private:
  Image& Img() { return picture_.image; }

  // Takes the next operand as a bare word and turns it into a palette index. A quoted string is
  // refused here, before the name lookup.
  int Colour(Args& a, const char* what) {
    if (a.NextIsQuoted()) a.Error(std::string(what) + " must be a colour name or number");
    const std::string w = a.Word(what);
    return ColourByName(a, w);
  }

  // Resolves a word against the palette loaded so far, so a name from a palette file works only
  // after its 'palette' statement.
  int ColourByName(Args& a, const std::string& w) {
    int64_t v = 0;
    // Numbers are tried first, so a palette colour whose name reads as a number cannot be reached
    // by that name.
    if (ParseNumber(w, v)) {
      if (v < 0 || v > 255) a.Error("colour " + w + " is out of range 0..255");
      return static_cast<int>(v);
    }
    auto it = palette_.names.find(w);
    // The next line uses the iterator, so this relies on Error not returning. The same holds for
    // the other lookups in this class.
    if (it == palette_.names.end()) a.Error("unknown colour '" + w + "'");
    return it->second;
  }

  // Returns the ramp's first entry and its number of entries. DefaultPalette adds no ramps, so a
  // recipe that uses one has to load a palette file first.
  std::pair<int, int> Ramp(Args& a, const std::string& name) {
    auto it = palette_.ramps.find(name);
    if (it == palette_.ramps.end())
      a.Error("unknown ramp '" + name + "' (define it with 'ramp' in the palette)");
    return it->second;
  }

  void NeedSize(Args& a) {
    if (Img().width == 0) a.Error("'size' must come before drawing");
  }

  // Operands are read from left to right, so the order of the reading calls in a branch is the
  // syntax of its statement. Moving a call changes which operand it gets.
  void Do(const Statement& s) {
    Args a(s);
    const std::string& k = a.Keyword();
    if (k == "output") {
      picture_.output = a.Path("the output file name");
    } else if (k == "size") {
      const int w = static_cast<int>(a.Int(1, 4096, "the width"));
      const int h = static_cast<int>(a.Int(1, 4096, "the height"));
      // A second 'size' starts over with a new image, and what was drawn before is gone.
      Img() = Image(w, h);
    } else if (k == "palette") {
      // Replaces the table, names and ramps as a whole. Legend characters were already resolved to
      // indexes and keep them.
      palette_ = loadPalette_(a.Path("the palette file"), s.where);
    } else if (k == "fill") {
      NeedSize(a);
      const int c = Colour(a, "the colour");
      std::fill(Img().pixels.begin(), Img().pixels.end(), static_cast<uint8_t>(c));
    } else if (k == "rect" || k == "frame") {
      NeedSize(a);
      // Declarators are evaluated in order, which function arguments are not, so these reads
      // should not be folded into one call. Negative positions let a shape begin outside the
      // picture.
      const int x = static_cast<int>(a.Int(-4096, 4096, "x")),
                y = static_cast<int>(a.Int(-4096, 4096, "y"));
      const int w = static_cast<int>(a.Int(0, 4096, "the width")),
                h = static_cast<int>(a.Int(0, 4096, "the height"));
      const int c = Colour(a, "the colour");
      // A frame keeps just the outermost cells of the box, and a width or height of zero draws
      // nothing. Points are not clipped here, so this relies on Image::Set to ignore those outside
      // the picture.
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          if (k == "rect" || i == 0 || j == 0 || i == w - 1 || j == h - 1)
            Img().Set(x + i, y + j, c);
    } else if (k == "disc") {
      NeedSize(a);
      const int cx = static_cast<int>(a.Int(-4096, 4096, "x")),
                cy = static_cast<int>(a.Int(-4096, 4096, "y"));
      const int r = static_cast<int>(a.Int(0, 4096, "the radius"));
      const int c = Colour(a, "the colour");
      Disc(cx, cy, r, r, c);
    } else if (k == "line") {
      NeedSize(a);
      int x0 = static_cast<int>(a.Int(-4096, 4096, "x1")),
          y0 = static_cast<int>(a.Int(-4096, 4096, "y1"));
      const int x1 = static_cast<int>(a.Int(-4096, 4096, "x2")),
                y1 = static_cast<int>(a.Int(-4096, 4096, "y2"));
      const int c = Colour(a, "the colour");
      Line(x0, y0, x1, y1, c);
    } else if (k == "gradient") {
      NeedSize(a);
      const int x = static_cast<int>(a.Int(-4096, 4096, "x")),
                y = static_cast<int>(a.Int(-4096, 4096, "y"));
      const int w = static_cast<int>(a.Int(0, 4096, "the width")),
                h = static_cast<int>(a.Int(1, 4096, "the height"));
      auto [first, count] = Ramp(a, a.Word("the ramp"));
      // Ordered dithering between neighbouring ramp entries.
      static const int kBayer[4][4] = {
          {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
      for (int j = 0; j < h; ++j) {
        // The row's place along the ramp in sixteenths of a step. With 3 entries and 5 rows, row 1
        // gives 2 * 16 * 1 / 4 = 8, halfway between entries 0 and 1, and the last row gives 32,
        // exactly entry 2. The max keeps a gradient one row high from dividing by zero.
        const int pos = (count - 1) * 16 * j / std::max(1, h - 1);
        for (int i = 0; i < w; ++i) {
          int step = pos / 16;
          // The remainder says how many of sixteen cells get the next entry: at 8, the thresholds
          // 0..7 pass, which is half of them. The pattern is indexed by picture coordinates and
          // not from the corner of the box, so gradients side by side join without a break in the
          // dither.
          if (pos % 16 > kBayer[(y + j) & 3][(x + i) & 3] && step < count - 1) ++step;
          Img().Set(x + i, y + j, static_cast<uint8_t>(first + step));
        }
      }
    } else if (k == "stars") {
      NeedSize(a);
      const int x = static_cast<int>(a.Int(-4096, 4096, "x")),
                y = static_cast<int>(a.Int(-4096, 4096, "y"));
      const int w = static_cast<int>(a.Int(1, 4096, "the width")),
                h = static_cast<int>(a.Int(1, 4096, "the height"));
      const int c = Colour(a, "the colour");
      const int n = static_cast<int>(a.Option("count", 60, 0, 100000));
      Random rnd(static_cast<uint32_t>(a.Option("seed", 1, 0, 1 << 30)));
      for (int i = 0; i < n; ++i) {
        // Each star draws x, then y, then the chance of being large, so the seed fixes the whole
        // field. Raising the count keeps the stars already there and adds more.
        const int sx = x + rnd.Below(w), sy = y + rnd.Below(h);
        Img().Set(sx, sy, c);
        // About one star in five becomes a plus sign. Its arms can reach one pixel outside the
        // box.
        if (rnd.Below(5) == 0) {
          Img().Set(sx + 1, sy, c);
          Img().Set(sx - 1, sy, c);
          Img().Set(sx, sy + 1, c);
          Img().Set(sx, sy - 1, c);
        }
      }
    } else if (k == "hills") {
      // A ridge line: a silhouette filled down to the bottom of the box.
      NeedSize(a);
      const int x = static_cast<int>(a.Int(-4096, 4096, "x")),
                y = static_cast<int>(a.Int(-4096, 4096, "y"));
      const int w = static_cast<int>(a.Int(1, 4096, "the width")),
                h = static_cast<int>(a.Int(1, 4096, "the height"));
      const int c = Colour(a, "the colour");
      Random rnd(static_cast<uint32_t>(a.Option("seed", 1, 0, 1 << 30)));
      const int peaks = static_cast<int>(a.Option("peaks", 5, 1, 100));
      // One height for each peak and one for each end of the ridge. Five peaks give 7 heights and
      // 6 stretches between them.
      std::vector<int> tops(peaks + 2);
      // Heights are measured down from the top of the box and stay in its upper three quarters, so
      // the silhouette is never without a base. For a box one row high the range is empty and each
      // height is 0.
      for (int& t : tops) t = rnd.Below(h * 3 / 4);
      for (int i = 0; i < w; ++i) {
        // The column's place counted in stretches. With w = 60 and 5 peaks, the last column gives
        // 59 * 6 / 60 = 5.9, so seg is 5 and seg + 1 is still the last height.
        const double f = static_cast<double>(i) * (peaks + 1) / w;
        const int seg = static_cast<int>(f);
        const double t = f - seg;
        // Half a cosine wave eases t from 0 to 1, flat at both ends, so neighbouring stretches
        // meet without a corner. At t = 0.5 it gives 0.5.
        const double smooth = (1 - std::cos(t * 3.14159265)) / 2;
        const int top = static_cast<int>(tops[seg] + (tops[seg + 1] - tops[seg]) * smooth);
        for (int j = top; j < h; ++j) Img().Set(x + i, y + j, c);
      }
    } else if (k == "legend") {
      const std::string key = a.NextIsQuoted() ? a.Path("the character") : a.Word("the character");
      // A space cannot be a key because 'pixels' uses it for an empty cell. Bytes above ASCII are
      // negative where char is signed and fail the comparison with ' ', and where char is unsigned
      // the cast test catches them.
      if (key.size() != 1 || key[0] <= ' ' || static_cast<unsigned char>(key[0]) >= 0x7F)
        a.Error("a legend key is one printable ASCII character, not '" + key + "'");
      const std::string w = a.Word("the colour");
      // The value -1 marks a see-through character, so 'none' never reaches the palette lookup. A
      // key given again takes the new colour for the blocks that follow.
      legend_[key[0]] = w == "none" ? -1 : ColourByName(a, w);
    } else if (k == "pixels") {
      NeedSize(a);
      const int x = static_cast<int>(a.Int(-4096, 4096, "x")),
                y = static_cast<int>(a.Int(-4096, 4096, "y"));
      const int scale = static_cast<int>(a.Option("scale", 1, 1, 64));
      const bool mirror = a.Option("mirror", 0, 0, 1) != 0;
      // The statement is closed before its rows are read, because Pixels goes on reading raw lines
      // from the same file. The return then skips the End at the bottom.
      a.End();
      Pixels(x, y, scale, mirror);
      return;
    } else if (k == "text") {
      NeedSize(a);
      int x = static_cast<int>(a.Int(-4096, 4096, "x"));
      const int y = static_cast<int>(a.Int(-4096, 4096, "y"));
      const std::string text = a.Path("the text");
      const int scale = static_cast<int>(a.Option("scale", 1, 1, 64));
      const int colour = ColourByName(a, a.OptionWord("color", "white"));
      const std::string shadowName = a.OptionWord("shadow", "");
      // -1 means no shadow, and the shadow pass below is left out.
      const int shadow = shadowName.empty() ? -1 : ColourByName(a, shadowName);
      // Each character takes 6 * scale pixels, the gap after it included. Two letters at scale 2
      // are 24 wide, so x moves left by 12.
      if (a.Option("center", 0, 0, 1)) x -= static_cast<int>(text.size()) * 6 * scale / 2;
      // The whole text is checked before anything is drawn, since Text uses each glyph without
      // testing it for null.
      for (char ch : text)
        if (!FindGlyph(ch)) a.Error(std::string("the pixel font has no letter '") + ch + "'");
      // The default offset is a quarter of the scale but at least one pixel: 1 at scale 1, 2 at
      // scale 8.
      const int offset = static_cast<int>(a.Option("shadow-offset", std::max(1, scale / 4), 0, 64));
      // The shadow goes first so that the letters cover it.
      if (shadow >= 0) Text(x + offset, y + offset, text, scale, shadow);
      Text(x, y, text, scale, colour);
    } else if (k == "tile") {
      NeedSize(a);
      const int n = static_cast<int>(a.Int(0, 255, "the tile number"));
      const std::string recipe = a.Word("the tile recipe");
      Tile(a, n, recipe);
    } else if (k == "figure") {
      NeedSize(a);
      const int n = static_cast<int>(a.Int(0, 255, "the figure number"));
      const std::string recipe = a.Word("the figure recipe");
      // Sixteen figures stand side by side, each in a block 64 wide and 128 high. Figure 17 starts
      // at (64, 128).
      const int bx = 64 * (n % 16), by = 128 * (n / 16);
      if (recipe == "person") {
        Person(a, bx, by);
      } else if (recipe == "boat" || recipe == "ship" || recipe == "balloon" ||
                 recipe == "airship" || recipe == "horse" || recipe == "cart" || recipe == "dog" ||
                 recipe == "sled") {
        // The names in this condition are the ones Vehicle can draw. A new kind needs an entry
        // here and a branch there.
        Vehicle(a, bx, by, recipe);
      } else {
        a.Error("unknown figure recipe '" + recipe +
                "' (person, boat, ship, balloon, airship, horse, cart, dog, sled)");
      }
    } else {
      a.Error("unknown picture statement '" + k + "'");
    }
    a.End();
  }

  // Tests each point of the bounding box against the ellipse equation multiplied out, so no
  // division is needed. The extra rx * ry widens the tips: with both radii 3 the limit is 81 + 9 =
  // 90, which the point (3, 1) just meets, so the tip is three pixels long. When a radius is zero
  // the whole box is drawn, which is a single pixel if both are.
  void Disc(int cx, int cy, int rx, int ry, int c) {
    for (int j = -ry; j <= ry; ++j)
      for (int i = -rx; i <= rx; ++i)
        if (rx == 0 || ry == 0 ||
            (i * i) * (ry * ry) + (j * j) * (rx * rx) <= rx * rx * ry * ry + rx * ry)
          Img().Set(cx + i, cy + j, c);
  }

  // Bresenham's line, for every direction, with both end points drawn. Equal end points give one
  // pixel. From (0, 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
  void Line(int x0, int y0, int x1, int y1, int c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Img().Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      // Both tests below use this one value taken before err changes, so a single pass can move in
      // x and in y and make a diagonal step.
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

  // Draws with x and y at the top left corner of the first letter. Every character must have a
  // glyph, which the 'text' statement checks beforehand.
  void Text(int x, int y, const std::string& text, int scale, int c) {
    for (char ch : text) {
      const Glyph* g = FindGlyph(ch);
      for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
          if (g->rows[r][col] == '#')
            for (int j = 0; j < scale; ++j)
              for (int i = 0; i < scale; ++i) Img().Set(x + col * scale + i, y + r * scale + j, c);
      // Five columns of glyph and one empty column. A space has no set pixels and only moves the
      // position on.
      x += 6 * scale;
    }
  }

  // Reads raw lines up to 'end' and paints one cell of scale x scale pixels for each character
  // that the legend gives a colour.
  void Pixels(int x, int y, int scale, bool mirror) {
    std::string line, where;
    int row = 0;
    for (;;) {
      if (!file_.NextRawLine(line, where)) Fail(file_.Name(), "a 'pixels' block has no 'end'");
      size_t start = line.find_first_not_of(" \t");
      // The comparison runs to the end of the line, so 'end' may be indented but nothing may
      // follow it. A line with only blanks is no end mark: it paints nothing and still takes up a
      // row.
      if (start != std::string::npos && line.compare(start, std::string::npos, "end") == 0) break;
      // Rows keep their leading spaces only up to the block's indentation:
      // a row is read from its first '|' when it has one, else as written.
      std::string_view cells = line;
      const size_t bar = line.find('|');
      if (bar != std::string::npos) {
        // The view points into line and is valid only until the next line is read. The row lies
        // between the first bar and the last, so '|ab |' keeps its trailing space as a third cell.
        // With a single bar it runs to the end of the line.
        cells = std::string_view(line).substr(bar + 1);
        const size_t close = cells.rfind('|');
        if (close != std::string_view::npos) cells = cells.substr(0, close);
      }
      const int w = static_cast<int>(cells.size());
      for (int i = 0; i < w; ++i) {
        const char ch = cells[i];
        // An empty cell leaves whatever was drawn there before.
        if (ch == ' ') continue;
        auto it = legend_.find(ch);
        if (it == legend_.end())
          Fail(where, std::string("the character '") + ch + "' is not in the legend");
        if (it->second < 0) continue;
        // Mirroring uses this row's own width: in a row of 4 cells, cell 0 goes to place 3. Rows
        // of unequal length therefore need padding with spaces between bars to keep their shape.
        const int px = mirror ? w - 1 - i : i;
        for (int j = 0; j < scale; ++j)
          for (int k = 0; k < scale; ++k)
            Img().Set(x + px * scale + k, y + row * scale + j, it->second);
      }
      ++row;
    }
  }

  // ---- tiles: 32 x 32 cells, 8 to a row of the sheet ----

  struct RampRef {
    int first = 0;
    int count = 1;
    // Clamping lets a recipe ask for two shades above or below the middle of a short ramp: with 3
    // entries, At(4) gives the last one. The recipes take low positions as shade and high ones as
    // light, so a ramp should run from dark to light.
    int At(int i) const { return first + std::clamp(i, 0, count - 1); }
    int Mid() const { return first + count / 2; }
  };

  // The fallback is a ramp name too and has to be defined in the palette unless the recipe names
  // another.
  RampRef RampOption(Args& a, const char* name, const char* fallback) {
    auto [f, c] = Ramp(a, a.OptionWord(name, fallback));
    return {f, c};
  }

  void Tile(Args& a, int n, const std::string& recipe) {
    // Tile 10 is the third cell of the second row, at (64, 32).
    const int ox = 32 * (n % 8), oy = 32 * (n / 8);
    if (ox + 32 > Img().width || oy + 32 > Img().height)
      a.Error("tile " + std::to_string(n) + " lies outside the picture");
    // The default seed follows the tile number, so two tiles with the same recipe get different
    // speckles, and each looks the same on every run.
    Random rnd(static_cast<uint32_t>(a.Option("seed", n + 1, 0, 1 << 30)));
    // Takes coordinates within the tile and drops those outside it, so details near a border
    // cannot spill into the neighbouring tile.
    auto set = [&](int x, int y, int c) {
      if (x >= 0 && y >= 0 && x < 32 && y < 32) Img().Set(ox + x, oy + y, static_cast<uint8_t>(c));
    };
    if (recipe == "flat") {
      const int c = ColourByName(a, a.OptionWord("color", "black"));
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) set(x, y, c);
    } else if (recipe == "grass" || recipe == "dirt" || recipe == "sand" || recipe == "snow") {
      // Without an option the ramp carries the recipe's own name, such as 'grass'.
      RampRef r = RampOption(a, "ramp", recipe.c_str());
      const int m = r.count / 2;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          // One number decides each pixel: 0..9 takes the shade below the middle, 10..15 the one
          // above, and the other 84 in a hundred the middle itself.
          const int v = rnd.Below(100);
          set(x, y, v < 10 ? r.At(m - 1) : v < 16 ? r.At(m + 1) : r.At(m));
        }
      const int tufts = recipe == "grass" ? 7 : 5;
      for (int i = 0; i < tufts; ++i) {
        // These ranges, x 2..29 and y 3..29, keep all the pixels of a tuft inside the tile.
        const int x = 2 + rnd.Below(28), y = 3 + rnd.Below(27);
        if (recipe == "grass") {
          set(x, y, r.At(m + 2));
          set(x, y - 1, r.At(m + 1));
          set(x + 2, y, r.At(m + 1));
          set(x + 1, y + 1, r.At(m - 2));
        } else {
          set(x, y, r.At(m + 2));
          set(x + 1, y, r.At(m + 1));
          set(x, y + 1, r.At(m - 2));
          set(x + 1, y + 1, r.At(m - 2));
        }
      }
    } else if (recipe == "water") {
      RampRef r = RampOption(a, "ramp", "water");
      const int m = r.count / 2;
      // In a row every eleventh pixel is darker, and the next row has it three columns further
      // left, which makes slanting streaks.
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) set(x, y, (x + y * 3) % 11 == 0 ? r.At(m - 1) : r.At(m));
      for (int i = 0; i < 6; ++i) {
        const int x = rnd.Below(26), y = 2 + rnd.Below(28);
        // A small arch: its ends lie on row y, the three pixels between them one row up, and one
        // more pixel caps it at y - 2. With y at least 2 the cap stays in the tile.
        for (int k = 0; k < 5; ++k)
          set(x + k, y - (k == 1 || k == 3 ? 1 : k == 2 ? 1 : 0), r.At(m + 2));
        set(x + 2, y - 2, r.At(m + 1));
      }
    } else if (recipe == "brick") {
      RampRef r = RampOption(a, "ramp", "stone");
      const int m = r.count / 2;
      for (int y = 0; y < 32; ++y) {
        const int course = y / 8, inRow = y % 8;
        for (int x = 0; x < 32; ++x) {
          // Bricks are 16 wide and odd courses are shifted by half a brick. Both 16 and the pair
          // of 8-row courses divide 32, so copies of the tile join without a seam.
          const int bx = (x + (course % 2) * 8) % 16;
          // The first matching test wins: mortar, then the lit top and left edge, then the shaded
          // edge, and last the random speckles. Mortar therefore stays unbroken at the corners.
          int c = r.At(m);
          if (inRow == 7 || bx == 15)
            c = r.At(0);
          else if (inRow == 0 || bx == 0)
            c = r.At(m + 1);
          else if (inRow == 6 || bx == 14)
            c = r.At(m - 1);
          else if (rnd.Below(100) < 8)
            c = r.At(m - 1);
          set(x, y, c);
        }
      }
    } else if (recipe == "roof") {
      RampRef r = RampOption(a, "ramp", "roof");
      const int m = r.count / 2;
      for (int y = 0; y < 32; ++y) {
        const int course = y / 6, inRow = y % 6;
        for (int x = 0; x < 32; ++x) {
          // Shingles are 8 wide, and every other course is shifted by half of that.
          const int sx = (x + (course % 2) * 4) % 8;
          int c = r.At(m);
          if (inRow == 5)
            c = r.At(0);
          else if (sx == 0)
            c = r.At(m - 1);
          else if (inRow == 0)
            c = r.At(m + 1);
          else if (inRow >= 3 && sx >= 5)
            c = r.At(m - 1);
          set(x, y, c);
        }
      }
    } else if (recipe == "planks") {
      RampRef r = RampOption(a, "ramp", "wood");
      const int m = r.count / 2;
      for (int y = 0; y < 32; ++y) {
        const int board = y / 8, inRow = y % 8;
        // The joints of the four boards fall at columns 5, 18, 31 and 12, so they never line up
        // between neighbours.
        const int seam = (board * 13 + 5) % 32;
        for (int x = 0; x < 32; ++x) {
          int c = r.At(m);
          if (inRow == 7)
            c = r.At(0);
          else if (x == seam)
            c = r.At(m - 2);
          else if (inRow == 0)
            c = r.At(m + 1);
          else if ((x * 7 + y * 3 + board) % 13 == 0)
            c = r.At(m - 1);
          set(x, y, c);
        }
      }
    } else if (recipe == "tree") {
      RampRef leaves = RampOption(a, "ramp", "leaves");
      const int trunk = ColourByName(a, a.OptionWord("trunk", "trunk"));
      const int outline = ColourByName(a, a.OptionWord("outline", "outline"));
      // The mask notes what each pixel is: 0 empty, 1 trunk, 2 crown. It is kept apart from the
      // picture, which may already hold a background in this cell.
      Image mask(32, 32);
      for (int y = 24; y < 31; ++y)
        for (int x = 14; x < 18; ++x) mask.Set(x, y, 1);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          // The crown is a slightly flattened disc reaching 12 columns to each side and 10 rows up
          // and down. It ends at row 23, just above the trunk, which starts at row 24.
          const int dx = x - 16, dy = y - 13;
          if (dx * dx + dy * dy * 5 / 4 <= 150) mask.Set(x, y, 2);
        }
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const int v = mask.Get(x, y);
          if (v == 1) set(x, y, x == 14 ? outline : trunk);
          if (v == 2) {
            // Light comes from the upper left, and the random part roughens the borders between
            // shades. At the centre (16, 13) the value is 0..5, which gives entry 1 or the middle
            // of the ramp.
            const int light = (16 - x) + (13 - y) + rnd.Below(6);
            const int shade = light > 10   ? leaves.count - 1
                              : light > 0  ? leaves.count / 2
                              : light > -8 ? 1
                                           : 0;
            set(x, y, leaves.At(shade));
          }
        }
      // Drawn last from the finished mask, so the line goes around trunk and crown as one shape.
      Outline(ox, oy, 32, 32, mask, outline);
    } else if (recipe == "rock" || recipe == "mountain") {
      RampRef r = RampOption(a, "ramp", "rock");
      const int outline = ColourByName(a, a.OptionWord("outline", "outline"));
      // -1 stands for a plain rock and turns the snow test off.
      const int snow = recipe == "mountain" ? ColourByName(a, a.OptionWord("snow", "white")) : -1;
      Image mask(32, 32);
      for (int y = 3; y < 31; ++y) {
        // The half width grows from 1 at row 3 to 16 at row 30, which makes a triangle. On that
        // last row x runs to 32, one past the mask, so this relies on Set to ignore it.
        const int half = (y - 3) * 15 / 27 + 1;
        for (int x = 16 - half; x <= 16 + half; ++x) mask.Set(x, y, 1);
      }
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          if (!mask.Get(x, y)) continue;
          // The left half gets the second highest entry and the right half entry 1, as if lit from
          // the left.
          int c = x < 16 ? r.At(r.count - 2) : r.At(1);
          // Above row 11 about eight pixels in ten turn to snow. The gaps keep the snow line from
          // looking solid.
          if (snow >= 0 && y < 11 && rnd.Below(10) < 8)
            c = snow;
          else if (rnd.Below(100) < 10)
            c = r.At(r.count / 2);
          set(x, y, c);
        }
      Outline(ox, oy, 32, 32, mask, outline);
    } else if (recipe == "flowers") {
      const int c = ColourByName(a, a.OptionWord("color", "yellow"));
      const int centre = ColourByName(a, a.OptionWord("centre", "white"));
      for (int i = 0; i < 5; ++i) {
        // No background is painted, so the flowers lie on what the tile already shows, such as
        // grass drawn by an earlier statement. The ranges keep all petals inside.
        const int x = 3 + rnd.Below(26), y = 3 + rnd.Below(26);
        set(x - 1, y, c);
        set(x + 1, y, c);
        set(x, y - 1, c);
        set(x, y + 1, c);
        set(x, y, centre);
      }
    } else if (recipe == "door") {
      RampRef r = RampOption(a, "ramp", "wood");
      const int outline = ColourByName(a, a.OptionWord("outline", "outline"));
      for (int y = 6; y < 32; ++y)
        for (int x = 7; x < 25; ++x) {
          int c = (x - 7) % 6 == 0 ? r.At(1) : r.At(r.count / 2);
          // Comes after the groove colour, so the frame covers it on the left, right and top
          // sides. The bottom row has no frame.
          if (x == 7 || x == 24 || y == 6) c = outline;
          set(x, y, c);
        }
      set(20, 20, ColourByName(a, a.OptionWord("knob", "yellow")));
    } else if (recipe == "window") {
      const int glass = ColourByName(a, a.OptionWord("glass", "sky-blue"));
      const int frameC = ColourByName(a, a.OptionWord("frame", "outline"));
      for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) {
          // The two middle rows and columns count as edge and divide the glass into four panes.
          // The glint uses entry 255, the fixed white, so it needs no name in the palette.
          const bool edge =
              x == 8 || x == 23 || y == 8 || y == 23 || x == 15 || x == 16 || y == 15 || y == 16;
          set(x, y, edge ? frameC : (x - y > 4 ? 255 : glass));
        }
    } else if (recipe == "counter") {
      RampRef r = RampOption(a, "ramp", "wood");
      const int outline = ColourByName(a, a.OptionWord("outline", "outline"));
      for (int y = 4; y < 30; ++y)
        for (int x = 0; x < 32; ++x)
          set(x, y,
              y == 4 || y == 29 ? outline
              : y < 12          ? r.At(r.count - 1)
                                : r.At(r.count / 2 - 1));
    } else if (recipe == "bridge") {
      RampRef r = RampOption(a, "ramp", "wood");
      for (int y = 0; y < 32; ++y)
        for (int x = 2; x < 30; ++x) {
          int c = y % 6 == 5 ? r.At(0) : r.At(r.count / 2);
          // The rails replace the gaps between boards. The two outermost columns on each side stay
          // untouched and show the ground.
          if (x < 4 || x > 27) c = r.At(1);
          set(x, y, c);
        }
    } else if (recipe == "chest") {
      RampRef r = RampOption(a, "ramp", "wood");
      const int outline = ColourByName(a, a.OptionWord("outline", "outline"));
      const int metal = ColourByName(a, a.OptionWord("metal", "yellow"));
      for (int y = 10; y < 28; ++y)
        for (int x = 5; x < 27; ++x) {
          int c = y < 17 ? r.At(r.count - 1) : r.At(r.count / 2);
          // Row 17 is the line between lid and box. The metal clasp is tested afterwards, so it
          // lies over that line.
          if (x == 5 || x == 26 || y == 10 || y == 27 || y == 17) c = outline;
          if ((x == 15 || x == 16) && y > 14 && y < 21) c = metal;
          set(x, y, c);
        }
    } else if (recipe == "edge") {
      // A darker border along the named sides, for shores and wall tops.
      const int c = ColourByName(a, a.OptionWord("color", "outline"));
      const std::string sides = a.OptionWord("sides", "");
      const int width = static_cast<int>(a.Option("width", 2, 1, 16));
      // Each letter adds one border, so 'ul' draws the top and the left side.
      for (char side : sides)
        for (int i = 0; i < 32; ++i)
          for (int w = 0; w < width; ++w) {
            if (side == 'u') set(i, w, c);
            if (side == 'd') set(i, 31 - w, c);
            if (side == 'l') set(w, i, c);
            if (side == 'r') set(31 - w, i, c);
          }
    } else if (recipe == "copy") {
      const int from = static_cast<int>(a.Option("from", 0, 0, 255));
      const int fx = 32 * (from % 8), fy = 32 * (from / 8);
      if (fy + 32 > Img().height)
        a.Error("tile " + std::to_string(from) + " lies outside the picture");
      // Copies the pixels as they are at this moment, so the source tile has to be drawn before
      // this statement. Later changes to it do not carry over.
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) set(x, y, Img().Get(fx + x, fy + y));
    } else {
      a.Error("unknown tile recipe '" + recipe + "'");
    }
  }

  // Draws an outline colour on every empty mask pixel next to a filled one.
  void Outline(int ox, int oy, int w, int h, const Image& mask, int c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Filled pixels are never overdrawn, so the outline lies outside the shape and takes no
        // space from it. Only the four direct neighbours count, which leaves diagonal corners
        // open, and the bounds tests mean that nothing is drawn beyond the cell.
        if (mask.Get(x, y)) continue;
        const bool near = (x > 0 && mask.Get(x - 1, y)) || (x + 1 < w && mask.Get(x + 1, y)) ||
                          (y > 0 && mask.Get(x, y - 1)) || (y + 1 < h && mask.Get(x, y + 1));
        if (near) Img().Set(ox + x, oy + y, static_cast<uint8_t>(c));
      }
  }

  // ---- vehicles: the same block layout as the walking figures ----
  //
  // A wagon is a horse in front and a cart behind it, a sled a dog and a
  // sled: the player draws the rear part from figures 62 and 63 one cell
  // behind the front.

  void Vehicle(Args& a, int bx, int by, const std::string& kind) {
    if (bx + 64 > Img().width || by + 128 > Img().height)
      a.Error("the figure lies outside the picture");
    // Takes the option if given, else the fallback name or number. Testing first makes the error
    // name the option the recipe should set, not just an unknown colour.
    auto colour = [&](const char* option, const std::string& fallback) {
      int64_t number = 0;
      if (!a.HasOption(option) && !palette_.names.count(fallback) && !ParseNumber(fallback, number))
        a.Error(std::string("the figure needs ") + option + "=COLOUR (or a palette colour named '" +
                fallback + "')");
      return ColourByName(a, a.OptionWord(option, fallback));
    };
    const int outline = colour("outline", "outline");
    const int main = colour("body", kind == "balloon" || kind == "airship" ? "red"
                                    : kind == "dog"                        ? "silver"
                                                                           : "olive");
    const int shade = colour("shade", kind == "balloon" || kind == "airship" ? "dark-red"
                                      : kind == "dog"                        ? "gray"
                                                                             : "dark-red");
    const int trim = colour("trim", kind == "ship" ? "white" : kind == "dog" ? "white" : "yellow");
    const int dark = colour("dark", "black");
    // Directions are 0 away from the viewer, 1 right, 2 toward the viewer and 3 left. Each is a
    // row of the block, and the two frames are its columns.
    for (int dir = 0; dir < 4; ++dir)
      for (int frame = 0; frame < 2; ++frame) {
        // Holds colour + 1, so that 0 can mean empty while palette entry 0, black, can still be
        // drawn.
        std::array<std::array<int, 32>, 32> px{};
        auto put = [&](int x, int y, int col) {
          // Points outside the cell are dropped, which lets parts move with the frame without a
          // test of their own.
          if (x >= 0 && x < 32 && y >= 0 && y < 32) px[y][x] = col + 1;
        };
        auto box = [&](int x0, int y0, int x1, int y1, int col) {
          for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, col);
        };
        // Lay a figure drawn facing down or right into the wanted direction.
        const bool side = dir == 1 || dir == 3;
        // Side views are drawn once, facing right, and mirrored about the middle of the cell for
        // direction 3. Views from front and back use put and box directly.
        auto rot = [&](int x, int y, int col) {
          if (dir == 3)
            put(31 - x, y, col);
          else
            put(x, y, col);
        };
        auto rbox = [&](int x0, int y0, int x1, int y1, int col) {
          for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) rot(x, y, col);
        };
        if (kind == "boat" || kind == "ship") {
          const bool ship = kind == "ship";
          const int bob = frame;
          if (side) {
            for (int x = 3; x < 29; ++x) {
              const int depth = ship ? 8 : 5;
              // The hull gets shallower toward both ends: inset is 5 at column 3, falls to 0 from
              // column 8 to 24, and rises to 4 at column 28.
              const int inset = x < 8 ? 8 - x : (x > 24 ? x - 24 : 0);
              for (int y = 20 - depth + inset / 2; y < 22 + bob; ++y)
                rot(x, y + bob, y < 17 + bob ? main : shade);
              rot(x, 13 + (ship ? 0 : 4) + bob + inset / 2, trim);
            }
            if (ship) {
              rbox(15, 1 + bob, 16, 13 + bob, dark);  // mast
              rbox(8, 3 + bob, 14, 11 + bob, trim);   // sail
              rbox(17, 4 + bob, 23, 11 + bob, trim);
              // Colours that only one kind needs are looked up where they are drawn, so the other
              // kinds do not ask for them.
              rbox(17, 1 + bob, 20, 2 + bob, colour("flag", "red"));
            } else {
              rbox(10 + frame * 2, 12 + bob, 11 + frame * 2, 20 + bob, dark);  // oar
            }
          } else {
            for (int y = 3; y < 30; ++y) {
              // The bow is at the top when moving away and at the bottom when coming closer. At
              // its tip a boat's half width is 6 - 7 = -1, so the loop below runs empty and the
              // hull starts further in.
              const int inset = dir == 0 ? (y < 10 ? 10 - y : 0) : (y > 22 ? y - 22 : 0);
              const int half = (ship ? 9 : 6) - inset;
              for (int x = 16 - half; x < 16 + half; ++x)
                put(x, y + (y < 30 - bob ? 0 : 0),
                    x == 16 - half || x == 15 + half ? trim : (x < 16 ? main : shade));
            }
            if (ship) {
              box(7, 12 - bob, 24, 17 - bob, trim);  // the sail seen end-on
              box(15, 10, 16, 20, dark);
            } else {
              box(7, 14 + frame * 2, 9, 15 + frame * 2, dark);
              box(22, 14 + frame * 2, 24, 15 + frame * 2, dark);
            }
          }
        } else if (kind == "balloon") {
          const int bob = frame;
          for (int y = 1; y < 20; ++y)
            for (int x = 5; x < 27; ++x) {
              // Doubled coordinates allow a centre between columns 15 and 16 without fractions.
              // The envelope is 11 pixels to each side and 9 up and down.
              const int dx = 2 * x - 31, dy = 2 * y - 20;
              if (dx * dx + dy * dy * 121 / 81 > 22 * 22) continue;
              const int stripe = (x - 5) / 4 % 2;
              put(x, y + bob, stripe ? shade : main);
            }
          for (int y = 20; y < 25; ++y) {
            // The ropes lean inward by one column every two rows and end at columns 12 and 19, the
            // corners of the basket.
            put(10 + (y - 20) / 2, y + bob, dark);
            put(21 - (y - 20) / 2, y + bob, dark);
          }
          box(12, 25 + bob, 19, 29 + bob, colour("basket", "olive"));
          box(12, 25 + bob, 19, 25 + bob, trim);
        } else if (kind == "airship") {
          if (side) {
            for (int y = 5; y < 19; ++y)
              for (int x = 1; x < 31; ++x) {
                const int dx = 2 * x - 31, dy = 2 * y - 23;
                if (dx * dx * 49 + dy * dy * 900 > 900 * 49) continue;
                rot(x, y, y < 11 ? main : shade);
              }
            rbox(3, 8, 27, 8, trim);
            rbox(10, 20, 21, 24, colour("gondola", "olive"));
            rbox(12, 18, 12, 19, dark);  // the ropes
            rbox(19, 18, 19, 19, dark);
            // The blade sits three rows lower in the second frame, so it seems to turn when the
            // frames alternate.
            rbox(0, 9 + frame * 3, 1, 12 + frame * 3, dark);  // the turning propeller
            rbox(2, 4, 5, 8, shade);                          // tail fin
          } else {
            for (int y = 1; y < 31; ++y)
              for (int x = 8; x < 24; ++x) {
                const int dx = 2 * x - 31, dy = 2 * y - 31;
                if (dx * dx * 841 + dy * dy * 121 > 121 * 841) continue;
                put(x, y, x < 16 ? main : shade);
              }
            box(15, 3, 16, 28, trim);
            // The propeller is at the stern: below when flying away, above when coming closer.
            box(9 + frame * 4, dir == 0 ? 29 : 1, 14 + frame * 4, dir == 0 ? 30 : 2, dark);
          }
        } else if (kind == "horse" || kind == "dog") {
          // Horse and dog share their body and legs. The dog only has a lower head, muzzle and ear
          // and a shorter tail.
          const bool horse = kind == "horse";
          const int step = frame ? 2 : 0;
          if (side) {
            rbox(7, 13, 22, 20, main);  // body
            rbox(7, 19, 22, 20, shade);
            rbox(21, horse ? 6 : 10, 26, horse ? 14 : 15, main);   // neck and head
            rbox(26, horse ? 8 : 12, 28, horse ? 11 : 14, shade);  // muzzle
            rot(24, horse ? 8 : 11, dark);                         // eye
            rbox(horse ? 20 : 21, horse ? 5 : 9, horse ? 21 : 22, horse ? 10 : 11,
                 trim);                             // mane / ear
            rbox(4, 13, 6, horse ? 19 : 15, trim);  // tail
            for (int leg : {8, 11, 18, 21}) {
              // In the second frame legs 8 and 18 move one column right and legs 11 and 21 one
              // column left. In the first all stand straight.
              const int swing = (leg == 8 || leg == 18) ? step : -step;
              rbox(leg + swing / 2, 21, leg + 1 + swing / 2, 28, shade);
              rbox(leg + swing / 2, 29, leg + 1 + swing / 2, 29, dark);
            }
          } else {
            box(11, 9, 20, 24, main);
            box(11, 21, 20, 24, shade);
            const bool front = dir == 2;
            box(12, front ? 2 : 22, 19, front ? 11 : 28,
                main);  // the head toward the viewer, or the rump
            if (front) {
              box(13, 8, 18, 11, shade);
              put(13, 5, dark);
              put(18, 5, dark);
              box(12, 1, 13, 3, trim);
              box(18, 1, 19, 3, trim);
            } else {
              box(15, 26, 16, 30, trim);  // tail
              box(13, 4, 18, 8, main);
              box(12, 2, 13, 4, trim);
              box(18, 2, 19, 4, trim);
            }
            box(11, 25 - step / 2, 12, 29 - step / 2, shade);
            box(19, 25 + step / 2 - 1, 20, 29, shade);
          }
        } else {  // cart, sled: the rear part
          // The caller admits only the kinds it lists, so what is left here is a cart or a sled.
          const bool cart = kind == "cart";
          if (side) {
            rbox(3, 9, 28, 20, main);
            rbox(3, 9, 28, 10, trim);
            rbox(3, 18, 28, 20, shade);
            if (cart) {
              for (int cx : {9, 23}) {
                for (int y = 17; y < 30; ++y)
                  for (int x = cx - 6; x <= cx + 6; ++x) {
                    // The squared distance from the hub. From 25 to 36 it is the dark rim, and
                    // inside that a slanted pattern, shifted by the frame, makes the wheel seem to
                    // roll.
                    const int d = (x - cx) * (x - cx) + (y - 23) * (y - 23);
                    if (d <= 36)
                      rot(x, y,
                          d >= 25 ? dark
                                  : (((x + y + frame) % 3) ? colour("wheel", "olive") : dark));
                  }
              }
            } else {
              rbox(2, 24, 29, 25, colour("runner", "silver"));
              rbox(29, 21, 30, 24, colour("runner", "silver"));
              rbox(8, 21, 9, 23, dark);
              rbox(22, 21, 23, 23, dark);
            }
          } else {
            box(7, 6, 24, 26, main);
            box(7, 6, 24, 8, trim);
            box(7, 24, 24, 26, shade);
            if (cart) {
              box(4, 10 + frame, 6, 24 + frame, dark);
              box(25, 10 + frame, 27, 24 + frame, dark);
            } else {
              box(5, 4, 6, 29, colour("runner", "silver"));
              box(25, 4, 26, 29, colour("runner", "silver"));
            }
          }
        }
        Image mask(32, 32);
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) mask.Set(x, y, px[y][x] ? 1 : 0);
        const int fx = bx + 32 * frame, fy = by + 32 * dir;
        // Empty pixels are not written, so the background of the picture stays visible around the
        // vehicle.
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x)
            if (px[y][x]) Img().Set(fx + x, fy + y, static_cast<uint8_t>(px[y][x] - 1));
        Outline(fx, fy, 32, 32, mask, outline);
      }
  }

  // ---- walking figures: a 64 x 128 block, column = frame, row = direction ----

  void Person(Args& a, int bx, int by) {
    if (bx + 64 > Img().width || by + 128 > Img().height)
      a.Error("the figure lies outside the picture");
    struct Colours {
      int skin, skinShade, hair, hairShade, shirt, shirtShade, pants, shoes, outline, eye;
    } c{};
    // Each colour is an option, or else the palette colour of the same name.
    auto colour = [&](const char* option, const std::string& fallback) {
      int64_t number = 0;
      if (!a.HasOption(option) && !palette_.names.count(fallback) && !ParseNumber(fallback, number))
        a.Error(std::string("the figure needs ") + option + "=COLOUR (or a palette colour named '" +
                fallback + "')");
      return ColourByName(a, a.OptionWord(option, fallback));
    };
    c.skin = colour("skin", "skin");
    c.skinShade = colour("skin-shade", "skin-shade");
    c.hair = colour("hair", "hair");
    // When only 'hair' is given, the shade takes the same colour and the hair comes out flat. That
    // word may be a number, which is why the helper above accepts numbers as a fallback too.
    c.hairShade = colour("hair-shade", a.OptionWord("hair", "hair"));
    c.shirt = colour("shirt", "red");
    c.shirtShade = colour("shirt-shade", a.OptionWord("shirt", "red"));
    c.pants = colour("pants", "navy");
    c.shoes = colour("shoes", "outline");
    c.outline = colour("outline", "outline");
    c.eye = colour("eye", "outline");
    const bool robe = a.Option("robe", 0, 0, 1) != 0;
    // -1 means no hat, as entry 0 is a real colour.
    const int hat = a.HasOption("hat") ? ColourByName(a, a.OptionWord("hat", "")) : -1;
    const bool longHair = a.Option("long-hair", 0, 0, 1) != 0;

    // The parts are painted from back to front: legs, body, arms, head, hair, hat, face. Later
    // parts cover earlier ones, so their order matters.
    for (int dir = 0; dir < 4; ++dir)
      for (int frame = 0; frame < 2; ++frame) {
        // 0 = empty, anything else a colour + 1.
        std::array<std::array<int, 32>, 32> px{};
        auto put = [&](int x, int y, int col) {
          if (x >= 0 && x < 32 && y >= 0 && y < 32) px[y][x] = col + 1;
        };
        const bool side = dir == 1 || dir == 3;
        const int bob = frame == 1 ? 1 : 0;  // the body dips on the stepping frame
        // legs and shoes
        if (!robe) {
          if (!side) {
            // Seen from the front or back, only the leg on the left side of the picture is raised,
            // by one row.
            const int lift = frame == 1 ? 1 : 0;
            for (int y = 24; y < 30; ++y) {
              for (int x = 12; x < 15; ++x) put(x, y - (x < 15 ? lift : 0), c.pants);
              for (int x = 17; x < 20; ++x) put(x, y, c.pants);
            }
            for (int x = 12; x < 15; ++x) put(x, 30 - lift, c.shoes);
            for (int x = 17; x < 20; ++x) put(x, 30, c.shoes);
          } else if (frame == 0) {
            for (int y = 24; y < 30; ++y)
              for (int x = 14; x < 18; ++x) put(x, y, c.pants);
            for (int x = 14; x < 19; ++x) put(x, 30, c.shoes);
          } else {
            for (int y = 24; y < 29; ++y) {
              put(12 + (y - 24) / 2, y, c.pants);
              put(13 + (y - 24) / 2, y, c.pants);
              put(18 - (y - 24) / 2, y, c.pants);
              put(19 - (y - 24) / 2, y, c.pants);
            }
            for (int x = 11; x < 14; ++x) put(x, 29, c.shoes);
            for (int x = 18; x < 21; ++x) put(x, 29, c.shoes);
          }
        }
        // body
        const int bodyBottom = robe ? 30 : 25;
        for (int y = 16 + bob; y < bodyBottom; ++y) {
          // A robe widens by one pixel on each side every four rows, from a half width of 5 at row
          // 16 to 8 at row 29. A shirt stays at 5.
          const int half = robe ? 5 + (y - 16) / 4 : 5;
          for (int x = 16 - half; x < 16 + half; ++x) {
            // Facing right the back on the left is shaded, and facing left the back on the right.
            // Otherwise it is the two rightmost columns.
            const bool shade = side ? (dir == 1 ? x < 14 : x > 17) : x >= 16 + half - 2;
            put(x, y, shade ? c.shirtShade : c.shirt);
          }
        }
        // With a robe no legs were drawn, so the shoes show as one row under its hem.
        if (robe)
          for (int x = 10; x < 22; ++x) put(x, 30, c.shoes);
        // arms
        if (!side) {
          const int swing = frame == 1 ? 1 : 0;
          for (int y = 17 + bob; y < 23 + bob; ++y) {
            put(9, y + swing, c.shirtShade);
            put(10, y + swing, c.shirt);
            put(21, y - swing + (swing ? 1 : 0), c.shirt);
            put(22, y - swing + (swing ? 1 : 0), c.shirtShade);
          }
          put(9, 23 + bob + swing, c.skin);
          put(10, 23 + bob + swing, c.skin);
          put(21, 23 + bob, c.skin);
          put(22, 23 + bob, c.skin);
        } else {
          const int forward = (dir == 1 ? 1 : -1) * (frame == 1 ? 2 : 0);
          for (int y = 17 + bob; y < 22 + bob; ++y) {
            // The arm leans further the lower the row, up to the two columns by which the hand
            // moves. Division rounds toward zero for both signs, so the left view mirrors the
            // right one.
            put(15 + forward * (y - 17) / 5, y, c.shirtShade);
            put(16 + forward * (y - 17) / 5, y, c.shirtShade);
          }
          put(15 + forward, 22 + bob, c.skin);
          put(16 + forward, 22 + bob, c.skin);
        }
        // head
        const int hy = 9 + bob;
        for (int y = hy - 7; y <= hy + 6; ++y)
          for (int x = 8; x < 24; ++x) {
            // Doubled as in the balloon, with the centre between columns 15 and 16. The test
            // admits columns 10..21 and the rows from hy - 4 to hy + 4.
            const int dx = 2 * x - 31, dy = 2 * (y - hy);
            if (dx * dx * 49 + dy * dy * 64 > 49 * 64 * 2 + 40) continue;
            put(x, y, (x >= 21 && dir != 3) || (x <= 10 && dir == 3) ? c.skinShade : c.skin);
          }
        // hair
        for (int y = hy - 7; y <= hy + 6; ++y)
          for (int x = 8; x < 24; ++x) {
            // Hair only recolours what is already drawn. The body starts below row hy + 6, so only
            // head pixels are found here.
            if (!px[y][x]) continue;
            bool hairHere = false;
            if (dir == 0)
              hairHere = y <= hy + 4 || longHair;
            else if (dir == 2)
              hairHere = y <= hy - 3 || ((x <= 9 || x >= 22) && y <= hy + (longHair ? 6 : 1));
            else if (dir == 1)
              hairHere = y <= hy - 3 || (x <= 13 && y <= hy + (longHair ? 6 : 3));
            else
              hairHere = y <= hy - 3 || (x >= 18 && y <= hy + (longHair ? 6 : 3));
            // Every fifth diagonal takes the shade, which looks like strands.
            if (hairHere) put(x, y, (y + x) % 5 == 0 ? c.hairShade : c.hair);
          }
        // These strands hang beside the head and over the shoulders, so they are put without
        // looking for existing pixels. Seen from behind, the space between them is filled too.
        if (longHair && (dir == 0 || dir == 2))
          for (int y = hy + 2; y <= hy + 9; ++y) {
            put(8, y, c.hair);
            put(9, y, c.hair);
            put(22, y, c.hair);
            put(23, y, c.hair);
            if (dir == 0)
              for (int x = 10; x < 22; ++x) put(x, y, c.hair);
          }
        if (hat >= 0) {
          // The crown starts at hy - 9, which is row 0 in the standing frame, so there is no room
          // for an outline above it. The wider brim follows on row hy - 4.
          for (int y = hy - 9; y <= hy - 4; ++y)
            for (int x = 10; x < 22; ++x) put(x, y, hat);
          for (int x = 6; x < 26; ++x) put(x, hy - 4, hat);
        }
        // face
        if (dir == 2) {
          // The face comes after hair and hat so that neither hides the eyes. Columns 12 and 19
          // lie equally far from the middle, and direction 0 has no face.
          put(12, hy, c.eye);
          put(12, hy + 1, c.eye);
          put(19, hy, c.eye);
          put(19, hy + 1, c.eye);
          put(11, hy + 3, c.skinShade);
          put(20, hy + 3, c.skinShade);
        } else if (dir == 1) {
          put(20, hy, c.eye);
          put(20, hy + 1, c.eye);
        } else if (dir == 3) {
          put(11, hy, c.eye);
          put(11, hy + 1, c.eye);
        }
        // outline around the whole figure
        Image mask(32, 32);
        // The outline needs the finished figure, so the mask is taken only after the last part is
        // painted.
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) mask.Set(x, y, px[y][x] ? 1 : 0);
        const int fx = bx + 32 * frame, fy = by + 32 * dir;
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x)
            if (px[y][x]) Img().Set(fx + x, fy + y, static_cast<uint8_t>(px[y][x] - 1));
        Outline(fx, fy, 32, 32, mask, c.outline);
      }
  }

  SourceFile& file_;
  const std::function<NamedPalette(const std::string&, const std::string&)>& loadPalette_;
  Picture picture_;
  // Before any 'palette' statement, the names of the fixed colours already work.
  NamedPalette palette_ = DefaultPalette();
  // Maps a character to a palette index, or to -1 for see-through. It stays in force for all later
  // 'pixels' blocks.
  std::map<char, int> legend_;
};

}  // namespace

// The palette for recipes that load none: the twenty fixed colours by name and distinct fillers in
// between, which a recipe can use only by number.
NamedPalette DefaultPalette() {
  NamedPalette p;
  std::set<int> defined;
  for (const StaticColour& s : kStatic) {
    SetEntry(p, s.index, s.r, s.g, s.b);
    p.names[s.name] = s.index;
    defined.insert(s.index);
  }
  MakeDistinct(p, defined);
  return p;
}

// Starts from the fixed colours like DefaultPalette, then reads the file's definitions. The
// fillers come last, because they must avoid every colour the file defines.
NamedPalette LoadPalette(SourceFile& file) {
  NamedPalette p;
  std::set<int> defined;
  for (const StaticColour& s : kStatic) {
    SetEntry(p, s.index, s.r, s.g, s.b);
    p.names[s.name] = s.index;
    defined.insert(s.index);
  }
  // Shared by 'color' and 'ramp', so both follow the same rules: an entry is defined once, a name
  // is used once, and no two defined entries have the same colour.
  auto define = [&](Args& a, int index, const std::string& name, int r, int g, int b) {
    if (IsStatic(index))
      a.Error("entry " + std::to_string(index) +
              " is one of the system's static colours (0..9, 246..255)");
    if (defined.count(index)) a.Error("entry " + std::to_string(index) + " is defined twice");
    if (p.names.count(name)) a.Error("the colour name '" + name + "' is used twice");
    SetEntry(p, index, r, g, b);
    // The entry is written first so that keys can be compared, but it joins the defined set only
    // afterwards and is not compared with itself. The fixed colours are in the set, so defining
    // entry 10 as 255, 0, 0 fails against entry 249.
    for (int other : defined)
      if (EntryKey(p, other) == EntryKey(p, index))
        a.Error("entry " + std::to_string(index) + " has the same colour as entry " +
                std::to_string(other) + " (the player would merge them)");
    defined.insert(index);
    p.names[name] = index;
  };
  Statement s;
  while (file.NextStatement(s)) {
    Args a(s);
    if (a.Keyword() == "color" || a.Keyword() == "colour") {
      const int index = static_cast<int>(a.Int(0, 255, "the entry"));
      const std::string name = a.Word("the name");
      const int r = static_cast<int>(a.Int(0, 255, "red")),
                g = static_cast<int>(a.Int(0, 255, "green")),
                b = static_cast<int>(a.Int(0, 255, "blue"));
      define(a, index, name, r, g, b);
    } else if (a.Keyword() == "ramp") {
      const int first = static_cast<int>(a.Int(0, 255, "the first entry"));
      const int count = static_cast<int>(a.Int(2, 64, "the number of entries"));
      const std::string name = a.Word("the name");
      // Two colours: red, green and blue of the first entry, then of the last.
      int c[6];
      for (int& v : c) v = static_cast<int>(a.Int(0, 255, "a colour value"));
      // Checked before the loop, because the entries are written into the table by index.
      if (first + count > 256) a.Error("the ramp runs past entry 255");
      for (int i = 0; i < count; ++i) {
        // Steps evenly from lo at i = 0 to hi at the last entry, rising or falling. From 0 to 255
        // in 4 entries gives 0, 85, 170, 255. A count of at least 2 keeps the divisor above zero.
        auto mix = [&](int lo, int hi) { return lo + (hi - lo) * i / (count - 1); };
        // A ramp 'sky' also names its entries sky0, sky1 and so on. A second ramp called 'sky'
        // therefore fails on sky0, as does a ramp whose steps are too small to give different
        // colours.
        define(a, first + i, name + std::to_string(i), mix(c[0], c[3]), mix(c[1], c[4]),
               mix(c[2], c[5]));
      }
      // Recorded under the bare name for gradients and tiles, which need the first entry and the
      // count.
      p.ramps[name] = {first, count};
    } else {
      a.Error("unknown palette statement '" + a.Keyword() + "' (color, ramp)");
    }
    a.End();
  }
  MakeDistinct(p, defined);
  return p;
}

Picture RunArtRecipe(
    SourceFile& file, const std::string& defaultOutput,
    const std::function<NamedPalette(const std::string&, const std::string&)>& loadPalette) {
  // The painter lives only for this call, so the references it keeps to the file and the loader
  // stay valid.
  Painter painter(file, defaultOutput, loadPalette);
  return painter.Run();
}

}  // namespace pack
