// Screenshots compared by their decoded pixels, never by their PNG bytes.
#pragma once

#include <png.h>

#include <cstdint>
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

}  // namespace e2e
