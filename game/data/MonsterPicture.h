// MONSTPIC.DAT: one picture per monster, stored one after another with no file
// header. Each entry is a u16 width, a u16 height, width * height 8-bit pixels
// (bottom row first, as in a device-independent bitmap) and a 1024-byte
// palette of blue, green, red, reserved.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/data/ByteIO.h"

namespace data {

constexpr size_t kMonsterPictureSlots = 100;  // pictures the index can hold
constexpr size_t kPicturePaletteSize = 1024;
constexpr size_t kPictureHeaderSize = 4;

struct MonsterPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes pixels;                                        // width * height, bottom row first
  std::array<uint8_t, kPicturePaletteSize> palette{};  // 256 x (blue, green, red, reserved)

  size_t EntrySize() const { return kPictureHeaderSize + pixels.size() + kPicturePaletteSize; }
  friend bool operator==(const MonsterPicture&, const MonsterPicture&) = default;
};

// The picture index: entry 0 is 0 and entry n + 1 is entry n plus the size of
// picture n (4 + w * h + 1024); one entry past the last picture read, at most
// 100 entries in all. Indexing stops where no width and height can be read.
std::vector<uint32_t> IndexMonsterPictures(std::span<const uint8_t> file);

// The picture at a byte offset of the file. False when the entry does not lie
// wholly inside the file (out is then left empty).
[[nodiscard]] bool ReadMonsterPicture(std::span<const uint8_t> file, uint32_t offset,
                                      MonsterPicture& out);

// The whole file as stored, for tools: every complete entry (no limit of 100)
// and the bytes after the last one.
struct MonsterPictureFile {
  std::vector<MonsterPicture> pictures;
  Bytes trailing;
  friend bool operator==(const MonsterPictureFile&, const MonsterPictureFile&) = default;
};
void ReadMonsterPictureFile(std::span<const uint8_t> file, MonsterPictureFile& out);
Bytes WriteMonsterPictureFile(const MonsterPictureFile& file);

}  // namespace data
