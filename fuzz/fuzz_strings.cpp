// strings.dat: any bytes read into the 150 texts and write back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/SystemText.h"

// Reads the bytes, checks the length of each text, then writes them back and compares.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  data::SystemText text;
  data::ReadSystemText(bytes, text);
  for (size_t n = 0; n < data::kSystemTextCount; ++n)
    if (text[n].size() >= data::kMaxLineRead) std::abort();
  data::Bytes written = data::WriteSystemText(text);
  // The four-iterator form compares lengths too, so a lost or added byte also aborts.
  if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
