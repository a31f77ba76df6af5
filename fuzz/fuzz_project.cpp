// Project files: any bytes must parse without a fault and be written back
// byte for byte, whether the maps' cells are decoded or kept as stored.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  data::ProjectFile project;
  // A short file still gives everything it holds: check that as well.
  (void)data::ReadProjectFile(bytes, project);
  for (uint32_t n = 0; n < data::kMapCount; ++n) {
    const data::MapRecord& m = project.Map(n);
    if (!m.IsArea() && m.cells.size() != size_t{m.width} * m.height) std::abort();
    (void)m.TileAt(m.width - 1, m.height - 1);
  }
  data::Bytes written = data::WriteProjectFile(project);
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
  // The player's way: layers kept as stored, decoded map by map, the same cells.
  data::ProjectFile encoded;
  (void)data::ReadProjectFile(bytes, encoded, data::CellStorage::Encoded);
  for (uint32_t n = 0; n < data::kMapCount; ++n)
    if (encoded.Map(n).DecodedCells() != project.Map(n).DecodedCells()) std::abort();
  written = data::WriteProjectFile(encoded);
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
  return 0;
}
