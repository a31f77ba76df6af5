// Save files: any bytes read without reading past them; a file that reads
// whole writes back byte for byte, and its record survives a second round.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  data::SaveData save;
  const data::SaveReadOutcome outcome = data::ReadSaveFile(bytes, save);
  if (!outcome.ok()) {
    if (outcome.cutAt > size) std::abort();
    return 0;
  }
  if (!data::SaveWritesBack(save)) std::abort();
  const data::Bytes written = data::WriteSaveFile(save);
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
  data::SaveData again;
  if (!data::ReadSaveFile(written, again).ok() || !(again == save)) std::abort();
  return 0;
}
