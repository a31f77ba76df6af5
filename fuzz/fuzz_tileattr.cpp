// Tile attribute files: any length reads and writes back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/TileAttributes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  data::TileAttributeFile file;
  data::ReadTileAttributeFile(bytes, file);
  data::TileAttributeTable table;
  // The length picks one of four sets: 6 bytes go to set 2, whose first entry is 2 * 256 = 512.
  table.SetTileSet(static_cast<int>(size % 4), &file);
  // An empty input has no data[0] to compare, so only its round trip is checked.
  if (size && table.At((size % 4) * 256) != data[0]) std::abort();
  data::Bytes written = data::WriteTileAttributeFile(file);
  if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
