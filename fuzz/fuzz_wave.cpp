// Wave files: any bytes either fail to read or give a format and sample data
// that lie inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "game/audio/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  audio::WaveData wave;
  if (!audio::ReadWaveFile(std::span<const uint8_t>(data, size), wave)) {
    if (!wave.data.empty()) std::abort();  // a failure keeps nothing
    return 0;
  }
  if (wave.format.blockAlign == 0) std::abort();
  if (wave.data.size() + wave.format.extra.size() + 12 + 8 + 16 + 8 > size) std::abort();
  // The samples are a piece of the file, byte for byte.
  if (!wave.data.empty()) {
    bool found = false;
    for (size_t at = 0; at + wave.data.size() <= size && !found; ++at)
      found = std::memcmp(data + at, wave.data.data(), wave.data.size()) == 0;
    if (!found) std::abort();
  }
  return 0;
}
