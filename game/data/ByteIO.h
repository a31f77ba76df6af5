// Little-endian byte reading and writing for the game's data files, plus the
// two text shapes they use: fixed NUL-terminated fields and line-feed lines.
// Every read is bounds-checked; a read past the end fails and consumes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

using Bytes = std::vector<uint8_t>;

// A fixed-size text field as stored: NUL-terminated inside N bytes. The whole
// field is kept, so whatever the editor left after the terminator is written
// back unchanged.
template <size_t N>
struct FixedText {
  std::array<uint8_t, N> bytes{};

  // The text up to the first NUL (all N bytes when there is none).
  std::string_view View() const {
    const char* p = reinterpret_cast<const char*>(bytes.data());
    size_t n = 0;
    while (n < N && p[n] != '\0') ++n;
    return {p, n};
  }
  std::string Str() const { return std::string(View()); }
  // Replaces the field with text (cut to N - 1 bytes) and zeros after it.
  void Set(std::string_view text) {
    bytes.fill(0);
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(bytes.data(), text.data(), n);
  }
  friend bool operator==(const FixedText&, const FixedText&) = default;
};

// One text line as the game reads it: at most 255 bytes are taken at a time,
// stopping after a line feed, and the last byte taken is dropped. `terminator`
// is that dropped byte: normally '\n', but a line longer than 254 bytes or the
// last line of a file without a line feed loses a byte of its own, and keeping
// it lets the file be written back exactly.
struct Line {
  std::string text;
  uint8_t terminator = '\n';
  friend bool operator==(const Line&, const Line&) = default;
};

// The longest chunk one line read takes.
constexpr size_t kMaxLineRead = 255;

// True when writing the line (text, then terminator) and reading it back gives
// the same line. Only the last line of a file may end in another byte unless
// its text is a full 254 bytes.
bool LineReadsBack(const Line& line, bool lastInFile = false);

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Offset() const { return pos_; }
  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  std::span<const uint8_t> Rest() const { return bytes_.subspan(pos_); }

  [[nodiscard]] bool U8(uint8_t& v);
  [[nodiscard]] bool U16(uint16_t& v);
  [[nodiscard]] bool U32(uint32_t& v);
  [[nodiscard]] bool S16(int16_t& v);
  [[nodiscard]] bool S32(int32_t& v);
  [[nodiscard]] bool Raw(uint8_t* out, size_t n);
  template <size_t N>
  [[nodiscard]] bool Fixed(std::array<uint8_t, N>& out) {
    return Raw(out.data(), N);
  }
  template <size_t N>
  [[nodiscard]] bool Text(FixedText<N>& out) {
    return Raw(out.bytes.data(), N);
  }
  [[nodiscard]] bool Skip(size_t n);
  // One line as described for Line; fails only when no byte is left.
  [[nodiscard]] bool ReadLine(Line& out);

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

class ByteWriter {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Raw(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
  void Raw(std::span<const uint8_t> s) { Raw(s.data(), s.size()); }
  template <size_t N>
  void Fixed(const std::array<uint8_t, N>& a) {
    Raw(a.data(), N);
  }
  template <size_t N>
  void Text(const FixedText<N>& t) {
    Raw(t.bytes.data(), N);
  }
  void WriteLine(const Line& l);

  Bytes& Data() { return out_; }
  Bytes Take() { return std::move(out_); }

 private:
  Bytes out_;
};

// Little-endian access into a fixed buffer (records of known size).
inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace data
