/*
 * Finds, reads and writes pictures that lie back to back, where the place of each follows from the
 * sizes of those before it. IndexMonsterPictures steps along by width and height alone and yields
 * offsets for ReadMonsterPicture, which checks that the whole entry is there.
 * ReadMonsterPictureFile advances by entries actually read and keeps the rest for
 * WriteMonsterPictureFile to put back.
 */
#include "game/data/MonsterPicture.h"

#include <algorithm>

namespace data {

std::vector<uint32_t> IndexMonsterPictures(std::span<const uint8_t> file) {
  std::vector<uint32_t> index;
  index.push_back(0);
  uint64_t offset = 0;
  // Only as many entries as there are picture slots; the index stops where
  // the next width and height cannot be read.
  while (index.size() < kMonsterPictureSlots && offset + kPictureHeaderSize <= file.size()) {
    const uint8_t* p = file.data() + offset;
    // Counted in 64 bits so the largest sizes cannot wrap. A 32 x 32 picture moves the offset by 4
    // + 1024 + 1024 = 2052.
    uint64_t pixels = static_cast<uint64_t>(LoadU16(p)) * LoadU16(p + 2);
    offset += kPictureHeaderSize + pixels + kPicturePaletteSize;
    if (offset > UINT32_MAX) break;
    index.push_back(static_cast<uint32_t>(offset));
  }
  return index;
}

bool ReadMonsterPicture(std::span<const uint8_t> file, uint32_t offset, MonsterPicture& out) {
  out = MonsterPicture();
  // The first test keeps the subtraction from wrapping; an index entry after a cut picture can lie
  // past the end.
  if (offset > file.size() || file.size() - offset < kPictureHeaderSize) return false;
  const uint8_t* p = file.data() + offset;
  uint16_t w = LoadU16(p);
  uint16_t h = LoadU16(p + 2);
  size_t pixels = static_cast<size_t>(w) * h;
  if (file.size() - offset - kPictureHeaderSize < pixels + kPicturePaletteSize) return false;
  out.width = w;
  out.height = h;
  p += kPictureHeaderSize;
  out.pixels.assign(p, p + pixels);
  std::copy_n(p + pixels, kPicturePaletteSize, out.palette.begin());
  return true;
}

void ReadMonsterPictureFile(std::span<const uint8_t> file, MonsterPictureFile& out) {
  out = MonsterPictureFile();
  size_t offset = 0;
  for (;;) {
    MonsterPicture picture;
    if (offset > UINT32_MAX || !ReadMonsterPicture(file, static_cast<uint32_t>(offset), picture))
      break;
    // An entry is at least 1028 bytes, so the loop always moves on.
    offset += picture.EntrySize();
    out.pictures.push_back(std::move(picture));
  }
  out.trailing.assign(file.begin() + static_cast<std::ptrdiff_t>(offset), file.end());
}

Bytes WriteMonsterPictureFile(const MonsterPictureFile& file) {
  ByteWriter w;
  for (const MonsterPicture& picture : file.pictures) {
    w.U16(picture.width);
    w.U16(picture.height);
    // Pixels always come to width * height, so the index stays right.
    Bytes pixels = picture.pixels;
    pixels.resize(static_cast<size_t>(picture.width) * picture.height, 0);
    w.Raw(pixels);
    w.Fixed(picture.palette);
  }
  w.Raw(file.trailing);
  return w.Take();
}

}  // namespace data
