/*
 * Loads and saves the terrain bytes of one tile set and copies them into that set's quarter of the
 * map's table; set 2, for example, fills entries 512 to 767.
 */
#include "game/data/TileAttributes.h"

#include <algorithm>

namespace data {

void ReadTileAttributeFile(std::span<const uint8_t> bytes, TileAttributeFile& out) {
  out = TileAttributeFile();
  size_t n = std::min(bytes.size(), kTilesPerSet);
  std::copy_n(bytes.begin(), n, out.terrain.begin());
  // Remembers the real length of a short file, so one of 100 bytes is written back as 100 and not
  // padded to 256.
  out.storedSize = n;
  if (bytes.size() > kTilesPerSet) out.extra.assign(bytes.begin() + kTilesPerSet, bytes.end());
}

Bytes WriteTileAttributeFile(const TileAttributeFile& file) {
  size_t n = std::min(file.storedSize, kTilesPerSet);
  Bytes out(file.terrain.begin(), file.terrain.begin() + static_cast<std::ptrdiff_t>(n));
  // Extra bytes only follow a whole table.
  if (n == kTilesPerSet) out.insert(out.end(), file.extra.begin(), file.extra.end());
  return out;
}

void TileAttributeTable::SetTileSet(int set, const TileAttributeFile* file) {
  // Any other set number would write outside the table.
  if (set < 0 || set >= 4) return;
  auto dest = terrain.begin() + set * static_cast<std::ptrdiff_t>(kTilesPerSet);
  if (file)
    std::copy(file->terrain.begin(), file->terrain.end(), dest);
  else
    std::fill_n(dest, kTilesPerSet, 0);
}

bool NamesDrive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

std::string TileAttributeFileName(std::string_view tileSetName) {
  std::string name(tileSetName);
  name += ".ATR";
  return name;
}

}  // namespace data
