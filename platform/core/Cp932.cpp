// CP932 <-> UTF-8 through iconv, and byte searches that step over
// double-byte characters (whose trail byte may look like '\\' or ',').
#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

// One converter per direction and thread; iconv descriptors carry state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts; an input position that does not convert is replaced by
  // `replacement` and skipped (skip(in, left) tells how many bytes).
  template <typename Skip>
  std::string Run(std::string_view in, std::string_view replacement, Skip skip, bool* clean) const {
    std::string out;
    if (clean) *clean = true;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      if (clean) *clean = false;
      return std::string(in);
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[512];
    while (left > 0) {
      char* dst = buffer;
      size_t room = sizeof buffer;
      const size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, dst - buffer);
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end).
      if (clean) *clean = false;
      out.append(replacement);
      const size_t n = std::min(left, skip(reinterpret_cast<const uint8_t*>(src), left));
      src += n;
      left -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

size_t SkipCp932(const uint8_t* p, size_t left) {
  // A lead byte with a plausible trail byte is one unknown character.
  if (left >= 2 && IsCp932LeadByte(p[0]) && p[1] >= 0x40 && p[1] != 0x7F && p[1] <= 0xFC) return 2;
  return 1;
}

size_t SkipUtf8(const uint8_t* p, size_t left) {
  size_t n = 1;
  while (n < left && (p[n] & 0xC0) == 0x80) ++n;
  return n;
}

const Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
const Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return ToUtf8().Run(cp932, "\xEF\xBF\xBD", SkipCp932, nullptr);
}

std::string Utf8ToCp932(std::string_view utf8) {
  return ToCp932().Run(utf8, "?", SkipUtf8, nullptr);
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932) {
  bool clean = false;
  std::string s = ToUtf8().Run(cp932, "", SkipCp932, &clean);
  if (!clean) return std::nullopt;
  return s;
}

std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8) {
  bool clean = false;
  std::string s = ToCp932().Run(utf8, "", SkipUtf8, &clean);
  if (!clean) return std::nullopt;
  return s;
}

size_t Cp932CharLength(std::string_view cp932, size_t pos) {
  if (pos >= cp932.size()) return 0;
  if (IsCp932LeadByte(static_cast<uint8_t>(cp932[pos])) && pos + 1 < cp932.size()) return 2;
  return 1;
}

size_t FindLastSingleByte(std::string_view cp932, char c) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < cp932.size(); i += Cp932CharLength(cp932, i))
    if (cp932[i] == c) found = i;
  return found;
}

size_t FindFirstSingleByte(std::string_view cp932, char c, size_t from) {
  // Walk from the start so `from` inside a character is handled as that character.
  for (size_t i = 0; i < cp932.size(); i += Cp932CharLength(cp932, i))
    if (i >= from && cp932[i] == c) return i;
  return std::string_view::npos;
}

size_t CharCount(std::string_view cp932) {
  size_t n = 0;
  for (size_t i = 0; i < cp932.size(); i += Cp932CharLength(cp932, i)) ++n;
  return n;
}

}  // namespace platform
