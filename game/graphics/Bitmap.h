// Windows bitmaps (BMP files) and the surfaces made from them: our own reader
// of the files, copying a bitmap into a surface with the colour matching the
// display did, bitmap palettes, colour keys, and the standing field bitmaps
// (the character sheet, the four tile sheets and the field cache).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Surface.h"
#include "platform/Types.h"

namespace platform {
class Window;
}

namespace graphics {

class Screen;

// A device-independent bitmap in memory, rows top-down: 1, 4 or 8 bits per
// pixel with its colour table and one byte per pixel, or true colour (16, 24
// or 32 bits) with one colour per pixel and no table.
struct Bitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 8;
  // The colour-table count the palette loading uses: 0 without a full info
  // header, else the used-colours value or 2^bits when that is 0 (at most 256).
  int colorCount = 0;
  // Entries present in the file's table (what the pixels' colours come from).
  int tableEntries = 0;
  std::array<platform::Rgb, 256> colors{};
  platform::Bytes pixels;          // width * height colour indexes (indexed bitmaps)
  std::vector<platform::Rgb> rgb;  // width * height colours (true-colour bitmaps)

  bool TrueColor() const { return !rgb.empty(); }
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The largest bitmap we read: a side of 16384 pixels and 64 M pixels in all
// (16 M for true colour).
constexpr int kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t(64) << 20;

// Reads BMP file bytes: the 'BM' file header, a core (12-byte) or info header
// (40 bytes or more); 1, 4 or 8 bits per pixel, plain or run-length packed,
// or 16, 24 or 32 bits, plain or with colour masks; bottom-up or top-down
// rows. Anything else, or a file cut short, gives nullopt and a reason.
[[nodiscard]] std::optional<Bitmap> ReadBitmap(std::span<const uint8_t> bytes,
                                               std::string* error = nullptr);
// Reads a BMP file by its native path.
[[nodiscard]] std::optional<Bitmap> ReadBitmapFile(const std::string& path,
                                                   std::string* error = nullptr);
// A BMP file (bottom-up, 40-byte header): 8 bits with colorCount table
// entries (256 when it is 0), or 24 bits for a true-colour bitmap.
platform::Bytes WriteBitmap(const Bitmap& bitmap);

// The static colours of a 256-colour display (entries 0..9 and 246..255).
const std::array<platform::Rgb, 20>& StaticColors();
// Puts the static colours into entries 0..9 and 246..255 (flags 0).
void ApplyStaticColors(platform::Palette& palette);

// The invalid colour: all 32 bits set.
constexpr uint32_t kInvalidColor = 0xFFFFFFFFu;
// A colour as the game passes it: red in the low byte (COLORREF).
constexpr uint32_t MakeColor(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// Draws the bitmap 1:1 at the top-left of the surface, every colour of its
// table matched to the nearest entry of the palette (the surface's attached
// palette when it has one); what lies outside the surface is cut off.
bool CopyDibToSurface(platform::Surface& surface, const Bitmap& bitmap,
                      const platform::Palette& palette);
// The same with the screen's palette object for surfaces without a palette.
bool CopyDibToSurface(Screen& screen, platform::Surface& surface, const Bitmap& bitmap);

// A surface of the file's size with the picture; nullptr when the file cannot
// be read. The colour table is used as the file has it.
std::unique_ptr<platform::Surface> CreateSurfaceFromFile(Screen& screen, const std::string& path,
                                                         std::string* error = nullptr);
// A surface of the bitmap's size with the screen's palette attached.
std::unique_ptr<platform::Surface> CreateSurfaceFromDib(Screen& screen, const Bitmap& bitmap);
// Reads the file, gives it the static colours and draws it into an existing
// surface (which keeps its size). False when the file cannot be read.
[[nodiscard]] bool ReloadSurfaceFromFile(Screen& screen, platform::Surface& surface,
                                         const std::string& path, std::string* error = nullptr);

void SetStaticColors(Bitmap& bitmap);
// The bitmap's colour table becomes the base palette (static colours in
// 0..9 and 246..255, entries at and above its count unchanged) and is written
// to the hardware; makeShown also makes it the shown palette.
[[nodiscard]] bool LoadPaletteFromFile(Screen& screen, const std::string& path, bool makeShown,
                                       std::string* error = nullptr);
void LoadPaletteFromDib(Screen& screen, Bitmap& bitmap, bool makeShown);

// The surface's pixel value for a colour, or its top-left pixel for
// kInvalidColor; kInvalidColor when the surface has no pixels.
uint32_t MatchColor(platform::Surface& surface, uint32_t color);
// Sets the source colour key to MatchColor(surface, color); an invalid result
// leaves the surface without a key. Returns the key value.
uint32_t SetColorKeyFromColor(platform::Surface& surface, uint32_t color);

// The standing bitmaps of the field, owned by the game window.
struct FieldBitmaps {
  std::unique_ptr<platform::Surface> fieldCache;      // 640x480
  std::unique_ptr<platform::Surface> characterSheet;  // "CHARA.BMP"
  std::array<std::unique_ptr<platform::Surface>, 4> tileSheets;
  uint32_t sheetColorKey = kInvalidColor;  // SheetColorKey
  // Files already reported missing or unreadable, so that a missing tile
  // sheet is not reported again after every battle.
  std::set<std::string> reported;

  // Releases them in the order the game does: cache, characters, tiles.
  void Release();
};

// Creates the field cache when there is none, then loads the character sheet
// with the field palette and the current map's four tile sheets (names in
// CP932 without ".BMP", as the project file gives them). A character sheet
// that cannot be read is reported in a message box and gives false: the game
// cannot go on without it. A tile sheet that cannot be read is reported once
// and skipped (an existing sheet keeps its old pixels, a new one stays blank).
[[nodiscard]] bool LoadSheets(Screen& screen, FieldBitmaps& bitmaps, const std::string& gameFolder,
                              const std::array<std::string, 4>& tileSetNames);

// reload: the palette of "CHARA.BMP" ("BG01.BMP" while a battle runs) made
// shown, then the current tint; otherwise the shown palette written again.
// The game window then takes the keyboard focus.
void ResetGamePalette(Screen& screen, bool reload, bool battleRunning,
                      const std::string& gameFolder);

// The message the class library gave for a bitmap it could not read:
// "GDI ﾌｧｲﾙの読み込みに失敗".
extern const char kBitmapReadFailed[];

}  // namespace graphics
