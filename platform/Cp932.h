// CP932 (Shift-JIS) helpers. Game texts stay CP932 bytes; they are converted only
// at the edges (drawing, file names on disk, logs and state dumps).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True for a byte that starts a double-byte character (0x81..0x9F, 0xE0..0xFC).
inline bool IsCp932LeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Conversions through iconv. Bytes that do not convert become U+FFFD / '?'.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
// The same, but nullopt when any part does not convert (file names on disk
// that are not CP932-representable are then kept as raw bytes).
std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932);
std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8);

// Bytes of the character starting at pos: 2 for a lead byte followed by any
// byte, else 1 (a lead byte at the very end counts alone); 0 at the end.
size_t Cp932CharLength(std::string_view cp932, size_t pos);

// Position of the last single-byte occurrence of c (not the trail byte of a
// double-byte character), or npos.
size_t FindLastSingleByte(std::string_view cp932, char c);
size_t FindFirstSingleByte(std::string_view cp932, char c, size_t from = 0);
// Number of characters, a lead byte and its trail byte counting as one.
size_t CharCount(std::string_view cp932);

}  // namespace platform
