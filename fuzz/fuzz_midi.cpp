// MIDI files as the sequencer checks them before the synthesizer gets them:
// a file taken has its Standard MIDI File, every chunk and every track inside
// the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/media/MediaDevices.h"

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (!platform::media::LooksLikeMidi(bytes)) return 0;
  const auto span = platform::media::MidiFileSpan(bytes);
  if (!span || span->first > span->second || span->second > size) std::abort();
  const size_t end = span->second;
  size_t pos = span->first + 8 + Be32(data + span->first + 4);
  int tracks = 0;
  while (pos + 8 <= end) {
    const uint32_t chunk = Be32(data + pos + 4);
    if (chunk > end - pos - 8) std::abort();
    if (std::memcmp(data + pos, "MTrk", 4) == 0) {
      if (!platform::media::MidiTrackReadable(data + pos + 8, chunk)) std::abort();
      ++tracks;
    }
    pos += 8 + chunk;
  }
  if (tracks == 0) std::abort();
  return 0;
}
