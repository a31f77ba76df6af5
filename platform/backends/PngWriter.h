// PNG encoding of composed display pictures (screenshots).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace platform::detail {

// Encodes width x height pixels 0x00RRGGBB as an 8-bit RGB PNG.
bool EncodePng(const std::vector<uint32_t>& pixels, int width, int height, Bytes& out);

}  // namespace platform::detail
