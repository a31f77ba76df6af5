// A RIFF reader of our own for wave files. Chunks are walked inside the
// bounds of their parent and of the file: a size that claims more than is
// there is a broken file, not an invitation to read on.
#include "game/audio/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/Files.h"

namespace audio {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Chunk {
  size_t body = 0;  // offset of the contents
  uint32_t size = 0;
};

enum class Find { Found, Missing, Broken };

// Looks for the chunk with this identifier among the chunks in [pos, end).
Find FindChunk(std::span<const uint8_t> b, size_t pos, size_t end, const char* id, Chunk& out) {
  while (pos + 8 <= end) {
    const uint32_t size = Le32(&b[pos + 4]);
    const size_t body = pos + 8;
    if (std::memcmp(&b[pos], id, 4) == 0) {
      if (size > end - body) return Find::Broken;
      out = {body, size};
      return Find::Found;
    }
    // Skip the chunk and its pad byte; one that runs past the end ends the search.
    const uint64_t next = static_cast<uint64_t>(body) + size + (size & 1u);
    if (next > end) return Find::Missing;
    pos = static_cast<size_t>(next);
  }
  return Find::Missing;
}

// The sub-format GUIDs of the plain formats are {tag-0000-0010-8000-00AA00389B71}:
// the tag in the first two bytes, then these.
constexpr uint8_t kBaseGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Extra bytes of an extensible format: valid bits (2), channel mask (4), the
// sub-format GUID (16).
void ResolveExtensible(platform::WaveFormat& w) {
  if (w.extra.size() < 22) return;
  const uint8_t* guid = w.extra.data() + 6;
  if (std::memcmp(guid + 2, kBaseGuidTail, sizeof kBaseGuidTail) != 0) return;
  const uint16_t tag = Le16(guid);
  if (tag == platform::kWaveFormatPcm || tag == platform::kWaveFormatIeeeFloat) w.formatTag = tag;
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool ReadWaveFile(std::span<const uint8_t> b, WaveData& out, std::string* error) {
  out = WaveData{};
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return Fail(error, "not a RIFF file");
  if (std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return Fail(error, "a RIFF file, but not a wave file");
  // The RIFF size is trusted only as far as the file goes: writers that
  // left it a little off are common, and nothing past the file is read.
  const uint64_t riffEnd = 8 + static_cast<uint64_t>(Le32(b.data() + 4));
  const size_t end = static_cast<size_t>(std::min<uint64_t>(riffEnd, b.size()));
  const size_t contents = 12;

  Chunk fmt;
  switch (FindChunk(b, contents, end, "fmt ", fmt)) {
    case Find::Found:
      break;
    case Find::Broken:
      return Fail(error, "the format chunk claims more bytes than the file holds");
    case Find::Missing:
      return Fail(error, "no format chunk");
  }
  if (fmt.size < 16) return Fail(error, "the format chunk is too short");
  const uint8_t* f = &b[fmt.body];
  platform::WaveFormat& w = out.format;
  w.formatTag = Le16(f);
  w.channels = Le16(f + 2);
  w.samplesPerSec = Le32(f + 4);
  w.avgBytesPerSec = Le32(f + 8);
  w.blockAlign = Le16(f + 12);
  w.bitsPerSample = Le16(f + 14);
  if (w.formatTag != platform::kWaveFormatPcm && fmt.size >= 18) {
    // Other formats carry an extra-size word and that many bytes.
    const uint16_t extra = Le16(f + 16);
    if (extra > fmt.size - 18) return Fail(error, "the format's extra bytes run past their chunk");
    w.extra.assign(f + 18, f + 18 + extra);
  }
  if (w.blockAlign == 0) return Fail(error, "the block alignment is 0");
  if (w.formatTag == kWaveFormatExtensible) ResolveExtensible(w);

  Chunk data;
  switch (FindChunk(b, contents, end, "data", data)) {
    case Find::Found:
      break;
    case Find::Broken:
      return Fail(error, "the data chunk claims more bytes than the file holds");
    case Find::Missing:
      return Fail(error, "no data chunk");
  }
  out.data.assign(b.begin() + static_cast<std::ptrdiff_t>(data.body),
                  b.begin() + static_cast<std::ptrdiff_t>(data.body + data.size));
  return true;
}

bool ReadWaveFile(const std::string& path, WaveData& out, std::string* error) {
  // Wave music may be long; a quarter of a gigabyte is more than any game ships.
  std::optional<platform::Bytes> bytes = platform::ReadWholeFile(path, 256u << 20);
  if (!bytes) return Fail(error, "the file cannot be read");
  return ReadWaveFile(std::span<const uint8_t>(*bytes), out, error);
}

}  // namespace audio
