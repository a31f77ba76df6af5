// Reading and writing 8-bit bitmaps.
#include "tools/pack/Bmp.h"

#include <algorithm>
#include <cstring>

namespace pack {

namespace {

// memcpy with a count of zero may still not be given null pointers.
void Copy(void* to, const void* from, size_t n) {
  if (n) std::memcpy(to, from, n);
}

// Rounds the width up to the next multiple of 4, the row length a bitmap stores: 5 gives (5 + 3) &
// ~3 = 8, while 8 gives 11 & ~3 = 8 and stays as it is.
size_t Stride(int width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
uint32_t Get32(const uint8_t* p) {
  // The top byte is widened to unsigned before the shift, because as an int a byte of 0x80 or more
  // would be shifted into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::vector<uint8_t> StoredPixels(const Image& image) {
  const size_t stride = Stride(image.width);
  std::vector<uint8_t> out(stride * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width;
    // Row 0 of the picture lands in the last stored row. The padding bytes are never written here
    // and keep the zeros the vector was made with.
    Copy(out.data() + stride * (image.height - 1 - y), src, image.width);
  }
  return out;
}

std::vector<uint8_t> WriteBmp8(const Image& image) {
  return WriteBmp8Stored(image.width, image.height, StoredPixels(image), image.colorTable);
}

std::vector<uint8_t> WriteBmp8Stored(int width, int height, std::span<const uint8_t> bytes,
                                     const std::array<uint8_t, 1024>& colorTable) {
  std::vector<uint8_t> bits(Stride(width) * height, 0);
  // Surplus bytes are dropped and a short array leaves zeros at the end, so the file always holds
  // exactly the size its header states.
  Copy(bits.data(), bytes.data(), std::min(bytes.size(), bits.size()));
  // File header, info header and colour table come to 1078 bytes, which is where the pixels start.
  const uint32_t offset = 14 + 40 + 1024;
  std::vector<uint8_t> out;
  out.reserve(offset + bits.size());
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + static_cast<uint32_t>(bits.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);  // no compression
  Put32(out, static_cast<uint32_t>(bits.size()));
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 256);
  Put32(out, 0);
  out.insert(out.end(), colorTable.begin(), colorTable.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

bool ReadBmp8(std::span<const uint8_t> file, Image& out, std::string* error,
              std::vector<uint8_t>* stored) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // At least 54 bytes must be there, which covers the reads at fixed places below; the last of
  // them ends at byte 49.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return fail("not a bitmap file");
  const uint8_t* p = file.data();
  const uint32_t offset = Get32(p + 10);
  const uint32_t headerSize = Get32(p + 14);
  if (headerSize < 40 || 14 + headerSize > file.size())
    return fail("the bitmap header is not a Windows 3 header");
  const int32_t width = static_cast<int32_t>(Get32(p + 18));
  const int32_t rawHeight = static_cast<int32_t>(Get32(p + 22));
  if (Get16(p + 28) != 8) return fail("the bitmap is not 8 bits per pixel");
  if (Get32(p + 30) != 0) return fail("the bitmap is compressed");
  if (width < 0 || width > 16384 || rawHeight < -16384 || rawHeight > 16384)
    return fail("the bitmap has an unusable size");
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  uint32_t colors = Get32(p + 46);
  // A count of 0 means the full 256 colours in this format; larger counts are cut to what the
  // table can hold.
  if (colors == 0 || colors > 256) colors = 256;
  const size_t tableAt = 14 + headerSize;
  const size_t stride = Stride(width);
  // The offset is compared first so that the unsigned subtraction cannot wrap below zero.
  if (offset > file.size() || file.size() - offset < stride * height)
    return fail("the bitmap's pixels are cut short");
  Image image(width, height);
  // The table ends where the pixels begin, whatever count the header gives. With a 40-byte header
  // and an offset of 1078 there is room for 1078 - 54 = 1024 bytes; entries not read stay zero.
  const size_t tableBytes = std::min<size_t>(colors * 4, offset > tableAt ? offset - tableAt : 0);
  Copy(image.colorTable.data(), p + tableAt, std::min<size_t>(tableBytes, 1024));
  for (int y = 0; y < height; ++y) {
    const int row = topDown ? y : height - 1 - y;
    Copy(image.pixels.data() + static_cast<size_t>(y) * width, p + offset + stride * row, width);
  }
  if (stored) {
    stored->assign(stride * height, 0);
    for (int row = 0; row < height; ++row) {
      // The stored copy is bottom row first even when the file is top-down, so callers need not
      // know which way the file was laid out.
      const int fileRow = topDown ? height - 1 - row : row;
      Copy(stored->data() + stride * row, p + offset + stride * fileRow, stride);
    }
  }
  // The caller's image changes only here, after the last check, so a failed read leaves it as it
  // was.
  out = std::move(image);
  return true;
}

}  // namespace pack
