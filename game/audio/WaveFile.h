// Reading Windows wave files (RIFF WAVE): the format block and the bytes of
// the "data" chunk, exactly as the file stores them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace audio {

// WAVE_FORMAT_EXTENSIBLE: the real format is the sub-format GUID in the
// extra bytes (after the valid bits and the channel mask).
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveData {
  platform::WaveFormat format;
  std::vector<uint8_t> data;
};

// Reads a wave file held in memory. Fails (false, with a reason) when the
// first chunk is not "RIFF" with the form "WAVE", when there is no "fmt "
// chunk of at least 16 bytes or no "data" chunk, when a chunk claims more
// bytes than the file holds, or when the block alignment is 0. Nothing is
// read beyond the bytes given. An extensible format whose sub-format is PCM
// or IEEE float reads as that format (the extra bytes are kept); any other
// sub-format keeps the extensible tag, which no player takes.
[[nodiscard]] bool ReadWaveFile(std::span<const uint8_t> bytes, WaveData& out,
                                std::string* error = nullptr);

// The same for a file on disk (native path).
[[nodiscard]] bool ReadWaveFile(const std::string& path, WaveData& out,
                                std::string* error = nullptr);

}  // namespace audio
