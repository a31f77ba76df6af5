// Screenshots compared by their decoded pixels, never by their PNG bytes.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

// Decodes a PNG file into 0x00RRGGBB pixels, row by row; false when it
// cannot be read.
inline bool DecodePng(const std::string& path, std::vector<uint32_t>& pixels, int* width = nullptr,
                      int* height = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  if (width) *width = static_cast<int>(image.width);
  if (height) *height = static_cast<int>(image.height);
  pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
  return true;
}

// A checksum of a picture's decoded pixels (FNV-1a over RGB) with its size,
// as the whole-state regressions record it: "WxH:HEX", or "unreadable".
inline std::string PixelChecksum(const std::string& png) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!DecodePng(png, pixels, &width, &height)) return "unreadable";
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels) {
    for (int shift : {16, 8, 0}) h = (h ^ ((p >> shift) & 0xFF)) * 1099511628211ull;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%dx%d:%016llx", width, height,
                static_cast<unsigned long long>(h));
  return text;
}

}  // namespace e2e
