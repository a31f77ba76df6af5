// 8-bit Windows bitmaps as the game reads them: a 256-entry colour table
// (blue, green, red, reserved) and bottom-up rows padded to 4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pack {

// A picture being made: pixels top row first, one palette index each.
struct Image {
  int width = 0;
  int height = 0;
  std::array<uint8_t, 1024> colorTable{};  // 256 x (blue, green, red, reserved)
  std::vector<uint8_t> pixels;             // width * height, top row first

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, uint8_t v) {
    if (Inside(x, y)) pixels[static_cast<size_t>(y) * width + x] = v;
  }
};

// The file: 14-byte file header, 40-byte info header, 256 colours, the rows.
std::vector<uint8_t> WriteBmp8(const Image& image);

// A bitmap file with 8 bits per pixel, uncompressed, of up to 256 colours
// (missing entries read as zeros). False with a reason otherwise.
// `stored`, when given, receives the pixel array as stored (bottom row first,
// rows padded to 4 bytes, padding bytes included).
bool ReadBmp8(std::span<const uint8_t> file, Image& out, std::string* error,
              std::vector<uint8_t>* stored = nullptr);

// The pixel array of an 8-bit bitmap as stored (bottom row first, rows
// padded): what the game copies into a bitmap's bits unchanged. Monster
// pictures carry their bytes this way.
std::vector<uint8_t> StoredPixels(const Image& image);
// A bitmap file whose stored pixel array starts with `bytes` (the rest zero),
// so that its first width * height stored bytes are exactly `bytes`.
std::vector<uint8_t> WriteBmp8Stored(int width, int height, std::span<const uint8_t> bytes,
                                     const std::array<uint8_t, 1024>& colorTable);

}  // namespace pack
