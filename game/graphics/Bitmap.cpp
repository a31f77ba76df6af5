// BMP reading and writing, bitmap surfaces, palettes, colour keys and the
// field sheets.
#include "game/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "game/graphics/Screen.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace graphics {

using platform::Bytes;
using platform::Palette;
using platform::Rgb;
using platform::Surface;

// "GDI ﾌｧｲﾙの読み込みに失敗"
const char kBitmapReadFailed[] =
    "GDI \xcc\xa7\xb2\xd9\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73";

namespace {

// "Kivora"
constexpr char kCaption[] = "Kivora";

// Both readers take the low byte first and do not check the range, so the caller has to make sure
// that the bytes are there.
uint32_t U16(std::span<const uint8_t> b, size_t at) { return b[at] | (uint32_t(b[at + 1]) << 8); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return b[at] | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}

// Lets ReadBitmap leave with a reason in one statement; the caller may pass null when it does not
// want the text.
std::optional<Bitmap> Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

void Put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

namespace {

// One channel of a true-colour pixel through its bit mask, scaled to 0..255.
struct Channel {
  // shift is the position of the mask's lowest set bit and max the largest value the channel can
  // hold. For 0x03E0 they are 5 and 31.
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    // An absent channel has to stop here: the search for the lowest set bit would not end on a
    // zero mask.
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    max = (uint64_t(mask) >> shift);
    // A mask with holes counts as its whole span.
    uint64_t span = 1;
    while (span <= max) span <<= 1;
    // span is the first power of two above the shifted mask, so max has all its bits set and is at
    // least 1, which keeps the division below valid.
    max = span - 1;
  }
  uint8_t operator()(uint32_t pixel) const {
    if (mask == 0) return 0;
    // With five bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131. The product is taken in 64
    // bits because a wide mask times 255 does not fit in 32.
    return static_cast<uint8_t>(((uint64_t(pixel & mask) >> shift) * 255) / max);
  }
};

// Run-length packed pixels (8 or 4 bits), bottom-up. False when the stream
// ends before its end-of-bitmap mark.
bool DecodeRle(std::span<const uint8_t> in, int bits, Bitmap& bmp) {
  // The caller must have set the size and filled the pixels with 0, since positions the stream
  // jumps over are not written.
  size_t at = 0;
  int x = 0;
  int y = 0;  // counted from the bottom row
  auto put = [&](uint8_t index) {
    // Pixels beyond the right or top edge are dropped, but x still advances, so an overlong run
    // cannot spill into another row.
    if (x < bmp.width && y < bmp.height)
      bmp.pixels[static_cast<size_t>(bmp.height - 1 - y) * bmp.width + x] = index;
    ++x;
  };
  while (at + 2 <= in.size()) {
    const uint8_t count = in[at];
    const uint8_t value = in[at + 1];
    at += 2;
    if (count > 0) {
      // With 4 bits the two halves of the value alternate, high half first: a count of 5 with
      // value 0x12 writes 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i)
        put(bits == 8 ? value : static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // move right and up
      if (at + 2 > in.size()) return false;
      x += in[at];
      y += in[at + 1];
      at += 2;
    } else {  // a literal run, padded to a 16-bit boundary
      // The value is a pixel count here. Five 4-bit pixels take 3 bytes, and the padding then
      // moves the position on by 4.
      const size_t bytesUsed = bits == 8 ? value : (size_t(value) + 1) / 2;
      if (bytesUsed > in.size() - at) return false;
      for (int i = 0; i < value; ++i) {
        const uint8_t b = in[at + (bits == 8 ? i : i / 2)];
        put(bits == 8 ? b : static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      // If the padding byte is absent at the very end, the position passes the end by one and the
      // loop condition stops the reading.
      at += (bytesUsed + 1) / 2 * 2;
    }
    if (y >= bmp.height) return true;  // past the top: nothing more can show
  }
  return false;
}

}  // namespace

// Checks sizes before each part is read, in file order: headers, colour table or masks, pixels.
// The result has its top row first whatever the file's order; indexed files fill pixels and
// colors, true-colour files fill rgb.
std::optional<Bitmap> ReadBitmap(std::span<const uint8_t> bytes, std::string* error) {
  constexpr size_t kFileHeader = 14;
  constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
  if (bytes.size() < kFileHeader + 4) return Fail(error, "too short for a bitmap");
  if (bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, "not a bitmap (no BM signature)");
  const uint32_t pixelOffset = U32(bytes, 10);
  const uint32_t headerSize = U32(bytes, kFileHeader);
  if (headerSize != 12 && headerSize < 40) return Fail(error, "unknown bitmap header");
  // The size check above guarantees at least 18 bytes, so the subtraction cannot wrap. Past this
  // point the fixed header fields can be read without further checks.
  if (headerSize > bytes.size() - kFileHeader) return Fail(error, "bitmap header cut short");

  Bitmap bmp;
  // Held in 64 bits so that negating the lowest 32-bit height and multiplying the two sides cannot
  // overflow.
  int64_t width = 0;
  int64_t height = 0;
  uint32_t planes = 0;
  uint32_t compression = kRgb;
  uint32_t usedColors = 0;
  size_t entrySize = 4;
  const size_t h = kFileHeader;
  if (headerSize == 12) {
    width = U16(bytes, h + 4);
    height = U16(bytes, h + 6);
    planes = U16(bytes, h + 8);
    bmp.bitsPerPixel = static_cast<int>(U16(bytes, h + 10));
    // The 12-byte header goes with table entries of three bytes, without the fourth filler byte.
    entrySize = 3;
  } else {
    width = static_cast<int32_t>(U32(bytes, h + 4));
    height = static_cast<int32_t>(U32(bytes, h + 8));
    planes = U16(bytes, h + 12);
    bmp.bitsPerPixel = static_cast<int>(U16(bytes, h + 14));
    compression = U32(bytes, h + 16);
    usedColors = U32(bytes, h + 32);
  }
  const int bpp = bmp.bitsPerPixel;
  const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
  // A negative height marks rows stored from the top down; its absolute value is the real height.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (planes != 1) return Fail(error, "bitmap with more than one plane");
  if (!indexed && bpp != 16 && bpp != 24 && bpp != 32)
    return Fail(error, "unknown number of bits per pixel");
  const bool rle = compression == kRle8 || compression == kRle4;
  // Each packing goes with its own depth, 8 or 4 bits, and colour masks with 16 or 32 bits, so the
  // code below need not handle other pairs.
  if (!(compression == kRgb || (compression == kRle8 && bpp == 8) ||
        (compression == kRle4 && bpp == 4) ||
        (compression == kBitFields && (bpp == 16 || bpp == 32))))
    return Fail(error, "unknown bitmap compression");
  if (rle && topDown) return Fail(error, "run-length bitmap stored top-down");
  if (width <= 0 || height <= 0) return Fail(error, "bitmap without pixels");
  // True-colour pixels take three bytes each in memory: a quarter as many.
  const int64_t maxPixels = indexed ? kMaxBitmapPixels : kMaxBitmapPixels / 4;
  if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > maxPixels)
    return Fail(error, "bitmap too large");
  bmp.width = static_cast<int>(width);
  bmp.height = static_cast<int>(height);

  // The colour table follows the header. Its count: the used-colours value or
  // 2^bits, never more than the 256 entries a palette has. True-colour
  // bitmaps have no palette to give (their optional table is skipped).
  const size_t tableAt = kFileHeader + headerSize;
  size_t tableEnd = tableAt;
  Channel red(0), green(0), blue(0);
  if (indexed) {
    const uint32_t full = 1u << bpp;
    // A used-colours value of 0 stands for the full table, so a 4-bit file then has 16 entries.
    const uint32_t entries =
        headerSize == 12 ? full : (usedColors == 0 ? full : std::min<uint32_t>(usedColors, 256));
    // colorCount stays 0 for the short header although tableEntries counts the colours read. Pixel
    // matching goes by tableEntries, while LoadPaletteFromDib copies colorCount entries and so
    // takes none from such a file.
    bmp.colorCount = headerSize == 12 ? 0 : static_cast<int>(entries);
    const size_t tableBytes = size_t(entries) * entrySize;
    if (tableBytes > bytes.size() - tableAt) return Fail(error, "bitmap colour table cut short");
    bmp.tableEntries = static_cast<int>(entries);
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t at = tableAt + i * entrySize;
      // The file stores blue, green, red.
      bmp.colors[i] = Rgb{bytes[at + 2], bytes[at + 1], bytes[at]};
    }
    tableEnd = tableAt + tableBytes;
  } else {
    // Default layouts when the file brings no masks: eight bits per channel, or five bits each at
    // 16 bits per pixel.
    uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (bpp == 16) {
      masks[0] = 0x7C00u;
      masks[1] = 0x03E0u;
      masks[2] = 0x001Fu;
    }
    if (compression == kBitFields) {
      // Inside a longer header, else three words right after it.
      const size_t at = headerSize >= 52 ? h + 40 : tableAt;
      // Masks that follow a short header push back whatever comes after them by three words of
      // four bytes.
      if (headerSize < 52) tableEnd += 12;
      if (at + 12 > bytes.size()) return Fail(error, "bitmap colour masks cut short");
      for (int i = 0; i < 3; ++i) masks[i] = U32(bytes, at + 4 * i);
    }
    red = Channel(masks[0]);
    green = Channel(masks[1]);
    blue = Channel(masks[2]);
    // This matters only for a file whose pixel offset is 0, where the pixels are looked for at
    // tableEnd.
    tableEnd += size_t(std::min<uint32_t>(usedColors, 256)) * 4;
  }

  // Pixels start at the file header's offset; writers that leave it 0 put
  // them right after the table.
  const size_t start = pixelOffset != 0 ? pixelOffset : tableEnd;
  if (start > bytes.size()) return Fail(error, "bitmap pixels cut short");
  const size_t pixelCount = static_cast<size_t>(bmp.width) * bmp.height;
  if (rle) {
    // Index 0 is what shows wherever the packed stream skips pixels.
    bmp.pixels.assign(pixelCount, 0);
    if (!DecodeRle(bytes.subspan(start), bpp, bmp)) return Fail(error, "bitmap pixels cut short");
    return bmp;
  }
  // Rows are padded to whole 32-bit words. A row of 9 pixels at 4 bits has 36 bits, and (36 + 31)
  // / 32 * 4 gives 8 bytes.
  const size_t stride = (static_cast<size_t>(bmp.width) * bpp + 31) / 32 * 4;
  // This one test covers all rows, so the loops below read without checking again.
  if (stride * static_cast<size_t>(bmp.height) > bytes.size() - start)
    return Fail(error, "bitmap pixels cut short");

  if (indexed)
    bmp.pixels.assign(pixelCount, 0);
  else
    bmp.rgb.assign(pixelCount, Rgb{});
  const int perByte = indexed ? 8 / bpp : 1;
  const uint8_t mask = static_cast<uint8_t>(indexed ? (1u << bpp) - 1 : 0);
  for (int y = 0; y < bmp.height; ++y) {
    // Output row 0 is the top one, which a bottom-up file stores last.
    const int fileRow = topDown ? y : bmp.height - 1 - y;
    const uint8_t* row = bytes.data() + start + stride * static_cast<size_t>(fileRow);
    const size_t rowAt = static_cast<size_t>(y) * bmp.width;
    if (bpp == 8) {
      std::memcpy(bmp.pixels.data() + rowAt, row, bmp.width);
    } else if (indexed) {
      for (int x = 0; x < bmp.width; ++x) {
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; at 1 bit, x = 0 shifts by 7.
        const int shift = 8 - bpp * (x % perByte + 1);
        bmp.pixels[rowAt + x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
      }
    } else if (bpp == 24 && compression == kRgb) {
      for (int x = 0; x < bmp.width; ++x)
        bmp.rgb[rowAt + x] = Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    } else {
      const int step = bpp / 8;
      for (int x = 0; x < bmp.width; ++x) {
        const uint8_t* p = row + step * x;
        // The pixel's two or four bytes are joined low byte first, and each channel then picks its
        // bits out of the value.
        uint32_t v = 0;
        for (int k = 0; k < step; ++k) v |= uint32_t(p[k]) << (8 * k);
        bmp.rgb[rowAt + x] = Rgb{red(v), green(v), blue(v)};
      }
    }
  }
  return bmp;
}

// A file that exists but gives no data gets a different reason from a missing one, so the report
// can tell them apart.
std::optional<Bitmap> ReadBitmapFile(const std::string& path, std::string* error) {
  // A 16384 x 4096 picture of 8 bits is the most we read; larger files are refused.
  auto data = platform::ReadWholeFile(path, size_t(kMaxBitmapPixels) + (1u << 20));
  if (!data) {
    if (error) *error = platform::FileExists(path) ? "cannot be read" : "not found";
    return std::nullopt;
  }
  return ReadBitmap(*data, error);
}

// Writes an uncompressed bottom-up file with the 40-byte header: 24 bits when rgb is filled, else
// 8 bits with a colour table. A bitmap read from 1 or 4 bits therefore grows to 8 bits per pixel.
// The pixel array must hold width x height entries.
Bytes WriteBitmap(const Bitmap& bitmap) {
  const bool trueColor = !bitmap.rgb.empty();
  const int count =
      trueColor ? 0 : (bitmap.colorCount > 0 ? std::min(bitmap.colorCount, 256) : 256);
  const int bpp = trueColor ? 24 : 8;
  // A true-colour row of 5 pixels has 15 bytes and is stored as 16, so a 5 x 2 picture takes 54 +
  // 32 = 86 bytes.
  const size_t stride = (static_cast<size_t>(bitmap.width) * bpp / 8 + 3) / 4 * 4;
  const uint32_t offset = 14 + 40 + uint32_t(count) * 4;
  const uint32_t size = offset + static_cast<uint32_t>(stride * bitmap.height);
  Bytes out;
  out.reserve(size);
  out.push_back('B');
  out.push_back('M');
  Put32(out, size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(bitmap.width));
  Put32(out, static_cast<uint32_t>(bitmap.height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bpp));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(stride * bitmap.height));
  Put32(out, 2835);
  Put32(out, 2835);
  // A full table is written as 0, which ReadBitmap turns back into 256.
  Put32(out, count == 256 ? 0 : uint32_t(count));
  Put32(out, 0);
  for (int i = 0; i < count; ++i) {
    out.push_back(bitmap.colors[i].b);
    out.push_back(bitmap.colors[i].g);
    out.push_back(bitmap.colors[i].r);
    out.push_back(0);
  }
  // The height was written as positive, so the bottom row has to come first.
  for (int y = bitmap.height - 1; y >= 0; --y) {
    const size_t rowAt = static_cast<size_t>(y) * bitmap.width;
    for (int x = 0; x < bitmap.width; ++x) {
      if (trueColor) {
        const Rgb& c = bitmap.rgb[rowAt + x];
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
      } else {
        out.push_back(bitmap.pixels[rowAt + x]);
      }
    }
    for (size_t pad = static_cast<size_t>(bitmap.width) * bpp / 8; pad < stride; ++pad)
      out.push_back(0);
  }
  return out;
}

// The order matters: the first ten belong at palette entries 0 to 9 and the last ten at 246 to
// 255, as the two functions below place them.
const std::array<Rgb, 20>& StaticColors() {
  // The twenty colours a 256-colour Windows display reserves for itself.
  static const std::array<Rgb, 20> colors = {{
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  }};
  return colors;
}

void ApplyStaticColors(Palette& palette) {
  const auto& colors = StaticColors();
  for (int i = 0; i < 10; ++i) {
    palette[i] = {colors[i].r, colors[i].g, colors[i].b, 0};
    palette[246 + i] = {colors[10 + i].r, colors[10 + i].g, colors[10 + i].b, 0};
  }
}

// Overwrites those twenty colours in the bitmap's table but leaves its pixels and colour counts
// alone.
void SetStaticColors(Bitmap& bitmap) {
  const auto& colors = StaticColors();
  for (int i = 0; i < 10; ++i) {
    bitmap.colors[i] = colors[i];
    bitmap.colors[246 + i] = colors[10 + i];
  }
}

// A palette attached to the surface takes precedence over the one passed in. Only the area common
// to both pictures is drawn, unscaled, and the rest of the surface keeps its pixels. A bitmap with
// fewer pixels than its size calls for draws nothing, and the result is still true.
bool CopyDibToSurface(Surface& surface, const Bitmap& bitmap, const Palette& palette) {
  const Palette& match = surface.AttachedPalette() ? *surface.AttachedPalette() : palette;
  const int w = std::min(surface.Width(), bitmap.width);
  const int h = std::min(surface.Height(), bitmap.height);
  const size_t count = static_cast<size_t>(std::max(0, bitmap.width)) * std::max(0, bitmap.height);
  if (!bitmap.rgb.empty()) {
    // True colour: every colour matched to the nearest palette entry.
    if (bitmap.rgb.size() < count) return true;
    // Remembers the match of each colour for this call, so a repeated colour does not search the
    // palette again.
    std::unordered_map<uint32_t, uint8_t> cache;
    for (int y = 0; y < h; ++y) {
      const Rgb* src = bitmap.rgb.data() + static_cast<size_t>(y) * bitmap.width;
      uint8_t* dst = surface.Row(y);
      for (int x = 0; x < w; ++x) {
        const uint32_t key = (uint32_t(src[x].r) << 16) | (uint32_t(src[x].g) << 8) | src[x].b;
        auto [it, fresh] = cache.try_emplace(key, 0);
        if (fresh) it->second = platform::NearestPaletteIndex(match, src[x]);
        dst[x] = it->second;
      }
    }
    return true;
  }
  // GDI matches each colour of the bitmap's table to the surface's palette
  // once; the pixels then go through that table.
  std::array<uint8_t, 256> remap{};
  for (int i = 0; i < 256; ++i) {
    // Indexes beyond the colours the file supplied count as black, so a 16-colour table still
    // gives a defined result for pixel value 200.
    const Rgb color = i < bitmap.tableEntries ? bitmap.colors[i] : Rgb{0, 0, 0};
    remap[i] = platform::NearestPaletteIndex(match, color);
  }
  if (bitmap.pixels.size() < count) return true;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.width;
    uint8_t* dst = surface.Row(y);
    for (int x = 0; x < w; ++x) dst[x] = remap[src[x]];
  }
  return true;
}

// Matches against what the hardware palette holds at this moment, unless the surface has its own.
// Callers must therefore set the palette before they load pictures.
bool CopyDibToSurface(Screen& screen, Surface& surface, const Bitmap& bitmap) {
  Palette hardware;
  screen.ReadPalette(hardware);
  return CopyDibToSurface(surface, bitmap, hardware);
}

// Returns null with the reason in error when the file cannot be read. The new surface takes the
// bitmap's size.
std::unique_ptr<Surface> CreateSurfaceFromFile(Screen& screen, const std::string& path,
                                               std::string* error) {
  auto bitmap = ReadBitmapFile(path, error);
  if (!bitmap) return nullptr;
  auto surface = std::make_unique<Surface>(bitmap->width, bitmap->height);
  CopyDibToSurface(screen, *surface, *bitmap);
  return surface;
}

std::unique_ptr<Surface> CreateSurfaceFromDib(Screen& screen, const Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
  auto surface = std::make_unique<Surface>(bitmap.width, bitmap.height);
  // Attached before the copy, because CopyDibToSurface matches against an attached palette in
  // place of the hardware colours.
  surface->AttachPalette(screen.PaletteObject());
  CopyDibToSurface(screen, *surface, bitmap);
  return surface;
}

// Draws into the existing surface, so its size and pointers to it stay valid. A failed read
// returns before anything is drawn and the old picture remains.
bool ReloadSurfaceFromFile(Screen& screen, Surface& surface, const std::string& path,
                           std::string* error) {
  auto bitmap = ReadBitmapFile(path, error);
  if (!bitmap) return false;
  SetStaticColors(*bitmap);
  return CopyDibToSurface(screen, surface, *bitmap);
}

// Changes the caller's bitmap too, as the static colours are set in it first. Only the entries
// counted by colorCount replace the base palette: a 16-colour file changes 0 to 15, and a
// true-colour file changes none, though the palette is still written.
void LoadPaletteFromDib(Screen& screen, Bitmap& bitmap, bool makeShown) {
  SetStaticColors(bitmap);
  for (int i = 0; i < bitmap.colorCount && i < 256; ++i)
    screen.BasePalette[i] = {bitmap.colors[i].r, bitmap.colors[i].g, bitmap.colors[i].b, 4};
  screen.WritePalette(&screen.BasePalette, makeShown);
}

bool LoadPaletteFromFile(Screen& screen, const std::string& path, bool makeShown,
                         std::string* error) {
  auto bitmap = ReadBitmapFile(path, error);
  // A file that cannot be read leaves the palette as it was.
  if (!bitmap) return false;
  LoadPaletteFromDib(screen, *bitmap, makeShown);
  return true;
}

// Returns the palette index that a colour becomes on this surface, or kInvalidColor if the surface
// is empty. Passing kInvalidColor asks for the index of the top-left pixel.
uint32_t MatchColor(Surface& surface, uint32_t color) {
  if (surface.Width() <= 0 || surface.Height() <= 0) return kInvalidColor;
  if (color == kInvalidColor) return surface.At(0, 0);
  // Draw the colour into the top-left pixel, read what it became, put the
  // pixel back.
  const uint8_t saved = surface.At(0, 0);
  // The colour has red in its lowest byte, so 0x0000FF is pure red.
  const Rgb rgb{uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)};
  surface.Row(0)[0] = surface.NearestIndex(rgb);
  const uint32_t value = surface.At(0, 0);
  surface.Row(0)[0] = saved;
  return value;
}

// An empty surface has no match, and its key is removed. The returned index lets a caller give the
// same key to other surfaces, as LoadSheets does.
uint32_t SetColorKeyFromColor(Surface& surface, uint32_t color) {
  const uint32_t key = MatchColor(surface, color);
  if (key == kInvalidColor)
    surface.SetColorKey(std::nullopt);
  else
    surface.SetColorKey(static_cast<uint8_t>(key));
  return key;
}

// Frees the surfaces but keeps the set of reported names, so a file that already raised a message
// does not raise it again after a reload.
void FieldBitmaps::Release() {
  fieldCache.reset();
  characterSheet.reset();
  for (auto& sheet : tileSheets) sheet.reset();
}

namespace {

// Resolves a CP932 file name in the game folder; the name as given when it
// does not exist (so the message names it).
std::optional<std::string> GamePath(const std::string& folder, std::string_view cp932Name) {
  return platform::ResolveInFolder(folder, cp932Name, true);
}

void ReportOnce(Screen& screen, FieldBitmaps& bitmaps, const std::string& cp932Name,
                const std::string& why) {
  screen.Device().Log("bitmap " + platform::Cp932ToUtf8(cp932Name) + ": " + why);
  // insert tells whether the name is new. The log line above is written at each failure, the
  // message box appears once per file name.
  if (!bitmaps.reported.insert(cp932Name).second) return;
  std::string text = kBitmapReadFailed;
  text += "\n";
  text += cp932Name;
  screen.Device().ShowMessage(screen.GameWindow(), text, kCaption,
                              platform::MB_OK | platform::MB_ICONSTOP);
}

// Step 2 of the sheet loading: a new surface from the file, or the file drawn
// into the existing one.
bool LoadSheet(Screen& screen, FieldBitmaps& bitmaps, std::unique_ptr<Surface>& sheet,
               const std::string& folder, const std::string& cp932Name) {
  // This reason stands when the name cannot be resolved; a failed read replaces it with its own.
  std::string why = "not found";
  const auto path = GamePath(folder, cp932Name);
  bool ok = false;
  if (path) {
    // The first load creates the surface and later ones redraw it. If a redraw fails, the sheet
    // keeps its previous picture and false is returned.
    if (!sheet) {
      sheet = CreateSurfaceFromFile(screen, *path, &why);
      ok = sheet != nullptr;
    } else {
      ok = ReloadSurfaceFromFile(screen, *sheet, *path, &why);
    }
  }
  if (!ok) ReportOnce(screen, bitmaps, cp932Name, why);
  return ok;
}

}  // namespace

// The steps depend on each other: the palette must be in the hardware before the sheets are
// matched, and the character sheet must be loaded before its key can be passed on. Only a failure
// of that sheet ends the loading with false; a failed tile sheet is reported and the others still
// load.
bool LoadSheets(Screen& screen, FieldBitmaps& bitmaps, const std::string& gameFolder,
                const std::array<std::string, 4>& tileSetNames) {
  if (!bitmaps.fieldCache)
    bitmaps.fieldCache = std::make_unique<Surface>(Screen::kWidth, Screen::kHeight);
  const std::string chara = "CHARA.BMP";
  // 1. The field palette, written to the hardware but not yet shown, so that
  //    every sheet is matched against the untinted colours.
  //    An unreadable sheet is reported by its own load just below.
  if (const auto path = GamePath(gameFolder, chara))
    (void)LoadPaletteFromFile(screen, *path, false);
  // 2., 3. The character sheet and its colour key: its top-left pixel.
  if (!LoadSheet(screen, bitmaps, bitmaps.characterSheet, gameFolder, chara)) return false;
  // The key is an index, not a colour, so it can serve the tile sheets because they were matched
  // to the same palette.
  bitmaps.sheetColorKey = SetColorKeyFromColor(*bitmaps.characterSheet, kInvalidColor);
  // 4. The tile sheets take the character sheet's key.
  for (size_t i = 0; i < bitmaps.tileSheets.size(); ++i) {
    auto& sheet = bitmaps.tileSheets[i];
    // An empty name loads nothing, so an existing sheet keeps its pixels and a missing one becomes
    // the blank below.
    if (!tileSetNames[i].empty())
      LoadSheet(screen, bitmaps, sheet, gameFolder, tileSetNames[i] + ".BMP");
    // A sheet that could not be read stays a blank picture that draws nothing.
    if (!sheet) sheet = std::make_unique<Surface>(0, 0);
    if (bitmaps.sheetColorKey == kInvalidColor)
      sheet->SetColorKey(std::nullopt);
    else
      sheet->SetColorKey(static_cast<uint8_t>(bitmaps.sheetColorKey));
  }
  // 5. The field palette in the current tone. When the shown palette already
  //    held that tone, step 1 left the untinted colours in the hardware:
  //    put the shown palette back.
  screen.ApplyTint(TintMode::Set);
  platform::Palette hardware;
  screen.ReadPalette(hardware);
  for (int i = 0; i < 256; ++i) {
    const auto& a = hardware[i];
    const auto& b = screen.ShownPalette[i];
    // Only the colours are compared, not the entries' flags. The first difference rewrites the
    // whole palette, so the search can stop there.
    if (a.r != b.r || a.g != b.g || a.b != b.b) {
      screen.WritePalette();
      break;
    }
  }
  return true;
}

// With reload the palette is read again from the battle or field picture and tinted; without it
// the current one is applied again. A failed reload is only logged, without a message box, and the
// window takes the focus in each case.
void ResetGamePalette(Screen& screen, bool reload, bool battleRunning,
                      const std::string& gameFolder) {
  if (reload) {
    const std::string name = battleRunning ? "BG01.BMP" : "CHARA.BMP";
    std::string why = "not found";
    const auto path = GamePath(gameFolder, name);
    if (path && LoadPaletteFromFile(screen, *path, true, &why))
      screen.ApplyTint(TintMode::Set);
    else
      screen.Device().Log("palette " + name + ": " + why);
  } else {
    screen.ReapplyPalette();
  }
  screen.Device().TakeFocus(screen.GameWindow());
}

}  // namespace graphics
