// Tile attribute files ("%s.ATR", one per tile set): the terrain kind (0..13)
// of each of the 256 tiles of a set. The four sets of a map together give the
// 1024-entry table indexed by tile number.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "game/data/ByteIO.h"

namespace data {

constexpr size_t kTilesPerSet = 256;

// One .ATR file as stored. A short file keeps its length and a long one its
// extra bytes, so writing gives the same file back.
struct TileAttributeFile {
  std::array<uint8_t, kTilesPerSet> terrain{};
  size_t storedSize = kTilesPerSet;  // below 256 for a short file
  Bytes extra;                       // bytes after the 256th
  friend bool operator==(const TileAttributeFile&, const TileAttributeFile&) = default;
};

// Takes the first 256 bytes; missing ones are 0. Never fails.
void ReadTileAttributeFile(std::span<const uint8_t> bytes, TileAttributeFile& out);
Bytes WriteTileAttributeFile(const TileAttributeFile& file);

// The attribute table of the current map's four tile sets.
struct TileAttributeTable {
  std::array<uint8_t, 4 * kTilesPerSet> terrain{};

  // Terrain of tile number `tile` (set tile >> 8, tile & 0xFF); 0 outside.
  uint8_t At(uint32_t tile) const { return tile < terrain.size() ? terrain[tile] : 0; }
  // Installs set 0..3 from a file; a missing file is all zeros.
  void SetTileSet(int set, const TileAttributeFile* file);
};

// The attribute file name of a tile set name: the name with ".ATR" appended
// (CP932). A name whose second byte is a colon names a drive: the editor wrote
// it as an absolute path.
std::string TileAttributeFileName(std::string_view tileSetName);
bool NamesDrive(std::string_view name);

}  // namespace data
