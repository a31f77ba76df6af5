// MONSTPIC.DAT: the index, every picture it points at, and the whole-file
// round trip.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/MonsterPicture.h"

// Indexes the input, tries to read a picture at each offset, then reads and rewrites the file as a
// whole, aborting if the bytes differ.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::vector<uint32_t> index = data::IndexMonsterPictures(bytes);
  // Even an empty input must yield at least one index entry.
  if (index.empty() || index.size() > data::kMonsterPictureSlots) std::abort();
  for (uint32_t offset : index) {
    data::MonsterPicture picture;
    if (data::ReadMonsterPicture(bytes, offset, picture) &&
        picture.pixels.size() != size_t{picture.width} * picture.height)
      std::abort();
  }
  data::MonsterPictureFile file;
  data::ReadMonsterPictureFile(bytes, file);
  data::Bytes written = data::WriteMonsterPictureFile(file);
  // The four-iterator form also fails when the lengths differ.
  if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
