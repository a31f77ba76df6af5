// PNG encoding through libpng, into memory (the file is then written whole).
#include "platform/backends/PngWriter.h"

#include <png.h>

#include <csetjmp>

namespace platform::detail {

namespace {

// Encodes 0x00RRGGBB pixels as an 8-bit RGB PNG. EncodePng repacks them into rows and drives
// libpng, which passes its output piece by piece to WriteToBytes; that finds the target vector
// through the io pointer. Errors inside libpng jump back to a single place that frees its
// structures and empties the output.
void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed because with a null flush function libpng would fall back to its own, which takes the io
// pointer for a FILE.
void FlushNothing(png_structp) {}

}  // namespace

bool EncodePng(const std::vector<uint32_t>& pixels, int width, int height, Bytes& out) {
  out.clear();
  // Surplus pixels are ignored. The cast makes the product a size_t, not an int.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // The rows are built before the jump point so that nothing with a
  // destructor lives between setjmp and a longjmp from libpng.
  std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = static_cast<png_byte>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
  }
  std::vector<png_bytep> rows(height);
  // These pointers look into rgb, which must not be resized before the image is written.
  for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * width * 3;

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, WriteToBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace platform::detail
