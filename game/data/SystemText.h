// SystemText: the 150 built-in texts of menus, battles, shops and inns, cited
// as [n]. "strings.dat" in the game folder replaces all of them, one line each.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/data/ByteIO.h"

namespace data {

constexpr size_t kSystemTextCount = 150;

// The built-in text of entry n (CP932), empty outside 0..149.
std::string_view DefaultSystemText(size_t n);

struct SystemText {
  // Each entry as a line of strings.dat; the default table until one is read.
  std::array<Line, kSystemTextCount> entries;
  // Lines the file holds: what the reader found (below 150 for a short file),
  // and how many the writer writes.
  size_t linesStored = kSystemTextCount;
  // What strings.dat holds after its 150th line.
  Bytes trailing;

  SystemText();  // the built-in texts

  // Entry n; empty outside 0..149.
  const std::string& operator[](size_t n) const;
  std::string_view Get(size_t n) const { return (*this)[n]; }
  friend bool operator==(const SystemText&, const SystemText&) = default;
};

// Reads strings.dat: line n (from 0) replaces entry n, a line being at most
// 255 bytes up to and including a line feed with its last byte removed (so a
// carriage return before the line feed stays in the text, and a line longer
// than 254 bytes is cut, its remainder read as the next entry). Entries past
// the end of a short file keep their built-in text.
void ReadSystemText(std::span<const uint8_t> bytes, SystemText& out);
// The strings.dat that reads back as `text`: its first linesStored entries,
// each text followed by its terminator, then the trailing bytes.
Bytes WriteSystemText(const SystemText& text);

}  // namespace data
