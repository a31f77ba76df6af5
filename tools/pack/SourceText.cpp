// Tokenizer, argument reader and literal forms of the game source text.
#include "tools/pack/SourceText.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace pack {

// Throws and never returns, so callers can use a failed check as the end of a branch and rely on
// the checked values after it. The message becomes "where: message", so a `where` of "a.txt:7"
// gives "a.txt:7: ...".
void Fail(const std::string& where, const std::string& message) {
  throw SourceError(where + ": " + message);
}

namespace {

// Takes both cases and returns -1 for anything else. ParseNumber also uses it for decimal, so the
// caller must still compare the digit with its base.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Dropping '\r' makes files with CRLF line ends read the same as files with plain LF.
std::string RightTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

// Cuts the text at each '\n' and keeps line n at index n - 1, which is what the reported line
// numbers rest on. Blank and comment lines are therefore stored too. An empty text still gives one
// empty line.
SourceFile SourceFile::FromText(std::string_view text, const std::string& displayName) {
  SourceFile f;
  f.name_ = displayName;
  size_t lineNo = 1;
  size_t start = 0;
  while (start <= text.size()) {
    // Splitting before decoding is sound because the byte 0x0A never occurs inside a multi-byte
    // UTF-8 character. Checking line by line also lets the error name the line that is wrong.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!platform::IsUtf8(line))
      Fail(displayName + ":" + std::to_string(lineNo), "the line is not UTF-8 text");
    // A final line feed ends the last line; it does not start another.
    if (end == text.size() && line.empty() && lineNo > 1) break;
    f.lines_.push_back(RightTrim(std::move(line)));
    ++lineNo;
    // Reached when the last line has no line feed. Without it, start would stay put and the same
    // line would be read forever.
    if (end == text.size()) break;
    start = end + 1;
  }
  // Skip a UTF-8 byte-order mark some editors write.
  if (!f.lines_.empty() && f.lines_[0].rfind("\xEF\xBB\xBF", 0) == 0) f.lines_[0].erase(0, 3);
  return f;
}

SourceFile SourceFile::Load(const std::string& path, const std::string& displayName) {
  // Binary mode hands the bytes over unchanged on every platform; the '\r' of a CRLF is left for
  // RightTrim.
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(displayName, "cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return FromText(ss.str(), displayName);
}

// Shares next_ with NextRawLine, so a caller can read a header statement and then take the rows
// right below it raw. Lines without tokens are skipped but still counted. At the end of the file
// it returns false and leaves `out` as it was.
bool SourceFile::NextStatement(Statement& out) {
  while (next_ < lines_.size()) {
    const size_t index = next_++;
    std::string where = name_ + ":" + std::to_string(index + 1);
    std::vector<Token> tokens = Tokenize(lines_[index], where);
    if (tokens.empty()) continue;
    out.where = std::move(where);
    out.tokens = std::move(tokens);
    out.raw = lines_[index];
    return true;
  }
  return false;
}

// Unlike NextStatement this skips nothing: blank lines and lines starting with "#" come back as
// rows.
bool SourceFile::NextRawLine(std::string& line, std::string& where) {
  if (next_ >= lines_.size()) return false;
  where = name_ + ":" + std::to_string(next_ + 1);
  line = lines_[next_++];
  return true;
}

// Builds each quoted string in two forms at once: `word` is the whole text with escapes resolved,
// and `pieces` keeps typed text apart from \xHH bytes so that only the text is converted later.
// For example "a\x82\xA0b" gives the pieces text "a", raw 82 A0, text "b". Plain words get no
// pieces.
std::vector<Token> Tokenize(std::string_view line, const std::string& where) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // Tested only where a token would start, so a "#" inside a word, as in a#b, belongs to the
    // word, and one inside quotes is ordinary text.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      std::string text;
      bool closed = false;
      // Closes the current text piece. It must run before a raw byte is added, or the pieces would
      // end up out of order. The clear() is needed because a moved-from string has no guaranteed
      // content.
      auto flushText = [&] {
        if (!text.empty()) t.pieces.emplace_back(false, std::move(text));
        text.clear();
      };
      while (i < line.size()) {
        const char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d != '\\') {
          text += d;
          t.word += d;
          ++i;
          continue;
        }
        if (i + 1 >= line.size()) Fail(where, "a backslash ends the string");
        const char e = line[i + 1];
        i += 2;
        switch (e) {
          case '"':
            text += '"';
            t.word += '"';
            break;
          case '\\':
            text += '\\';
            t.word += '\\';
            break;
          case 'n':
            text += '\n';
            t.word += '\n';
            break;
          case 'r':
            text += '\r';
            t.word += '\r';
            break;
          case 't':
            text += '\t';
            t.word += '\t';
            break;
          // Takes exactly two digits, so \x01A is the byte 01 followed by the letter A.
          // Neighbouring escapes are joined into one raw piece.
          case 'x': {
            const int hi = i < line.size() ? HexDigit(line[i]) : -1;
            const int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
            if (hi < 0 || lo < 0) Fail(where, "\\x needs two hex digits");
            i += 2;
            flushText();
            const char byte = static_cast<char>(hi * 16 + lo);
            if (!t.pieces.empty() && t.pieces.back().first)
              t.pieces.back().second += byte;
            else
              t.pieces.emplace_back(true, std::string(1, byte));
            t.word += byte;
            break;
          }
          default:
            Fail(where,
                 std::string("unknown escape \\") + e + " (use \\\" \\\\ \\n \\r \\t or \\xHH)");
        }
      }
      if (!closed) Fail(where, "the string has no closing quote");
      flushText();
    } else {
      // "#" and "=" do not end a word; only a blank does. Args later splits name=value words.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        if (line[i] == '"') Fail(where, "a quote inside a word (put a space before the string)");
        t.word += line[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Takes the whole text or nothing: an empty text, a lone sign or a trailing character returns
// false and leaves `out` alone. A bare "0x" fails as well, because the prefix counts only with a
// digit after it. "-0x10" gives -16.
bool ParseNumber(std::string_view text, int64_t& out) {
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  int base = 10;
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    // Checked after every digit, so v is at most 2^40 before the next multiplication and cannot
    // overflow 64 bits. This also caps the magnitude that any number in a source can have.
    if (v > (1ull << 40)) return false;
  }
  out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

// Raw pieces are copied as they stand and only text pieces are converted, so an escape can carry
// bytes that are not valid Shift-JIS.
std::string TokenToCp932(const Token& t, const std::string& where) {
  std::string out;
  for (const auto& [raw, text] : t.pieces) {
    if (raw) {
      out += text;
      continue;
    }
    auto converted = platform::Utf8ToCp932Strict(text);
    if (!converted) {
      // Name the first character that has no Shift-JIS form.
      size_t i = 0;
      // Walks the text one character at a time, taking the length from the lead byte, until one
      // fails to convert alone. The general message below covers a text whose characters all
      // convert singly.
      while (i < text.size()) {
        size_t n = 1;
        const auto c = static_cast<uint8_t>(text[i]);
        if (c >= 0xF0)
          n = 4;
        else if (c >= 0xE0)
          n = 3;
        else if (c >= 0xC0)
          n = 2;
        if (!platform::Utf8ToCp932Strict(text.substr(i, n)))
          Fail(where,
               "the text has a character with no Shift-JIS form: \"" + text.substr(i, n) + "\"");
        i += n;
      }
      Fail(where, "the text does not convert to Shift-JIS");
    }
    out += *converted;
  }
  return out;
}

// Sorts the tokens after the keyword into positional arguments and options, wherever the options
// stand in the line. Only pointers and a reference to the statement are kept, so the Statement
// must outlive this object and its tokens must not change meanwhile.
Args::Args(const Statement& s) : s_(s) {
  keyword_ = s.tokens.empty() ? std::string() : s.tokens[0].word;
  for (size_t i = 1; i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    const size_t eq = t.word.find('=');
    // Quoted strings may hold "=" freely, and a word that starts with "=" has no name, so both are
    // positional. Words starting with hex: stay positional so that Hex can report a stray "=" as a
    // bad digit.
    if (!t.quoted && eq != std::string::npos && eq > 0 && t.word.rfind("hex:", 0) != 0) {
      options_.emplace_back(t.word.substr(0, eq), t.word.substr(eq + 1));
      optionUsed_.push_back(false);
    } else {
      positional_.push_back(&t);
    }
  }
}

// The only step that both checks for and consumes a single argument, so the readers built on it
// share the error for a missing one. `what` is the wording used in that message.
const Token& Args::Take(const char* what) {
  if (pos_ >= positional_.size()) Error(std::string("'") + keyword_ + "' needs " + what);
  return *positional_[pos_++];
}

int64_t Args::Int(int64_t lo, int64_t hi, const char* what) {
  const Token& t = Take(what);
  int64_t v = 0;
  if (t.quoted || !ParseNumber(t.word, v))
    Error(std::string(what) + " must be a number, not '" + t.word + "'");
  if (v < lo || v > hi)
    Error(std::string(what) + " " + std::to_string(v) + " is out of range " + std::to_string(lo) +
          ".." + std::to_string(hi));
  return v;
}

// A number is returned unchanged rather than reduced to 0 or 1, so a field holding 5 keeps its 5.
// It must fit in 32 unsigned bits.
int64_t Args::Flag(const char* what) {
  const Token& t = Take(what);
  std::string w = t.word;
  if (w == "yes" || w == "on" || w == "true") return 1;
  if (w == "no" || w == "off" || w == "false") return 0;
  int64_t v = 0;
  if (t.quoted || !ParseNumber(w, v) || v < 0 || v > 0xFFFFFFFFll)
    Error(std::string(what) + " must be yes or no, not '" + w + "'");
  return v;
}

std::string Args::Word(const char* what) {
  const Token& t = Take(what);
  if (t.quoted) Error(std::string(what) + " must be a plain word");
  return t.word;
}

// The limit applies to the converted bytes, not to the UTF-8 in the source: a kana takes three
// bytes there but two in Shift-JIS.
std::string Args::Text(size_t maxBytes, const char* what) {
  const Token& t = Take(what);
  if (!t.quoted) Error(std::string(what) + " must be a quoted text, like \"...\"");
  std::string bytes = TokenToCp932(t, s_.where);
  if (bytes.size() > maxBytes)
    Error(std::string(what) + " is " + std::to_string(bytes.size()) +
          " bytes in Shift-JIS; at most " + std::to_string(maxBytes) + " fit");
  return bytes;
}

// Returns `word`, not the converted pieces, so the name stays UTF-8 and bytes written as \xHH are
// put back in place.
std::string Args::Path(const char* what) {
  const Token& t = Take(what);
  if (!t.quoted) Error(std::string(what) + " must be a quoted text, like \"...\"");
  return t.word;
}

bool Args::NextIsHex() const {
  return pos_ < positional_.size() && !positional_[pos_]->quoted &&
         positional_[pos_]->word.rfind("hex:", 0) == 0;
}

bool Args::NextIsQuoted() const { return pos_ < positional_.size() && positional_[pos_]->quoted; }

// The digits must come in pairs. With SIZE_MAX any length passes, including a bare "hex:" with no
// bytes.
Bytes Args::Hex(size_t size, const char* what) {
  const Token& t = Take(what);
  if (t.quoted || t.word.rfind("hex:", 0) != 0)
    Error(std::string(what) + " must be written hex:...");
  std::string_view digits = std::string_view(t.word).substr(4);
  if (digits.size() % 2) Error(std::string(what) + " has an odd number of hex digits");
  Bytes out;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
    if (hi < 0 || lo < 0) Error(std::string(what) + " has a character that is not a hex digit");
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  if (size != SIZE_MAX && out.size() != size)
    Error(std::string(what) + " must be " + std::to_string(size) + " bytes, not " +
          std::to_string(out.size()));
  return out;
}

// Without "linear" this consumes every positional argument left, so a list has to be the last
// positional part of its statement.
std::vector<int64_t> Args::List(size_t count, int64_t lo, int64_t hi, const char* what,
                                bool padShort) {
  std::vector<int64_t> out;
  if (pos_ < positional_.size() && !positional_[pos_]->quoted &&
      positional_[pos_]->word == "linear") {
    ++pos_;
    const int64_t first = Int(lo, hi, "the first value");
    const int64_t last = Int(lo, hi, "the last value");
    // Integer division truncates toward zero, and both ends are met exactly: "linear 0 10" over 5
    // values gives 0 2 5 7 10. A count of 1 takes the first value, which also avoids dividing by
    // zero.
    for (size_t i = 0; i < count; ++i)
      out.push_back(count < 2 ? first
                              : first + (last - first) * static_cast<int64_t>(i) /
                                            static_cast<int64_t>(count - 1));
    return out;
  }
  while (pos_ < positional_.size()) {
    const Token& t = *positional_[pos_++];
    int64_t v = 0, repeat = 1;
    const size_t star = t.word.find('*');
    bool ok = !t.quoted;
    // "7*3" stands for 7 7 7, and a repeat of 0 adds nothing. The cap on the repeat, with the
    // break below, keeps a mistyped count from growing the list without bound.
    if (ok && star != std::string::npos) {
      ok = ParseNumber(std::string_view(t.word).substr(0, star), v) &&
           ParseNumber(std::string_view(t.word).substr(star + 1), repeat) && repeat >= 0 &&
           repeat <= 100000;
    } else if (ok) {
      ok = ParseNumber(t.word, v);
    }
    if (!ok) Error(std::string(what) + ": '" + t.word + "' is not a number or VALUE*COUNT");
    if (v < lo || v > hi)
      Error(std::string(what) + ": " + std::to_string(v) + " is out of range " +
            std::to_string(lo) + ".." + std::to_string(hi));
    out.insert(out.end(), static_cast<size_t>(repeat), v);
    if (out.size() > count) break;
  }
  // Only a short list is padded; one that is too long still fails the size check below, even with
  // padShort.
  if (padShort && out.size() < count) out.resize(count, 0);
  if (out.size() != count)
    Error(std::string(what) + (padShort ? " takes at most " : " needs ") + std::to_string(count) +
          " values, found " + std::to_string(out.size()));
  return out;
}

// Only looks and does not mark the option as used, so End still rejects it unless Option or
// OptionWord reads it as well.
bool Args::HasOption(const std::string& name) const {
  return std::any_of(options_.begin(), options_.end(),
                     [&](const auto& o) { return o.first == name; });
}

// The first match wins and only that one is marked used, so a name given twice makes End fail. The
// fallback is returned without a range check.
int64_t Args::Option(const std::string& name, int64_t fallback, int64_t lo, int64_t hi) {
  for (size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].first != name) continue;
    optionUsed_[i] = true;
    int64_t v = 0;
    if (!ParseNumber(options_[i].second, v))
      Error(name + "= must be a number, not '" + options_[i].second + "'");
    if (v < lo || v > hi)
      Error(name + "=" + std::to_string(v) + " is out of range " + std::to_string(lo) + ".." +
            std::to_string(hi));
    return v;
  }
  return fallback;
}

std::string Args::OptionWord(const std::string& name, const std::string& fallback) {
  for (size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].first != name) continue;
    optionUsed_[i] = true;
    return options_[i].second;
  }
  return fallback;
}

// Call this after the last read. It turns leftover values and misspelt option names into errors
// instead of ignoring them.
void Args::End() {
  if (pos_ < positional_.size())
    Error("'" + keyword_ + "' does not take '" + positional_[pos_]->word +
          "' here (too many values)");
  for (size_t i = 0; i < options_.size(); ++i)
    if (!optionUsed_[i]) Error("'" + keyword_ + "' has no option " + options_[i].first + "=");
}

// Steps by whole characters because the second byte of a Shift-JIS pair can equal an ASCII one: in
// 95 5C the 5C must not be escaped as a backslash.
std::string QuoteCp932(std::string_view s) {
  std::string out = "\"";
  char buf[8];
  auto escapeBytes = [&](std::string_view bytes) {
    for (unsigned char b : bytes) {
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  };
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = platform::Cp932CharLength(s, i);
    const std::string_view ch = s.substr(i, n);
    i += n;
    const auto c = static_cast<unsigned char>(ch[0]);
    if (n == 1 && c < 0x80) {
      if (c == '"')
        out += "\\\"";
      else if (c == '\\')
        out += "\\\\";
      else if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\t')
        out += "\\t";
      else if (c < 0x20 || c == 0x7F)
        escapeBytes(ch);
      else
        out += static_cast<char>(c);
      continue;
    }
    // Keep a character as text only when it comes back as the same bytes.
    auto utf8 = platform::Cp932ToUtf8Strict(ch);
    if (utf8 && !utf8->empty()) {
      // CP932 has some characters under more than one code, and converting back picks just one of
      // them. Comparing the bytes catches this, and such a character is written as \xHH instead.
      auto back = platform::Utf8ToCp932Strict(*utf8);
      if (back && *back == ch) {
        out += *utf8;
        continue;
      }
    }
    escapeBytes(ch);
  }
  out += '"';
  return out;
}

std::string QuoteUtf8(std::string_view s) {
  // A name on disk need not be UTF-8 (a folder unpacked from Shift-JIS):
  // bytes that are not part of a UTF-8 character are written as \xHH.
  std::string out = "\"";
  char buf[8];
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    // The lead byte gives the length: 0xE3 >> 4 is 14, so 3 bytes. A continuation byte or an
    // impossible lead gives 0, and so does a sequence that is cut short or malformed. Then one
    // byte is escaped and the scan resumes at the next.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n > 1 && (i + n > s.size() || !platform::IsUtf8(s.substr(i, n)))) n = 0;
    if (n == 0 || c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out.append(s.substr(i, n));
    i += n;
  }
  out += '"';
  return out;
}

std::string HexBytes(const uint8_t* p, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string out = "hex:";
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// The inverse of Args::List for byte values. Only runs of three or more are folded: 7 7 7 0 0
// becomes "7*3 0 0".
std::string ListText(const uint8_t* p, size_t n) {
  std::string out;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && p[i + run] == p[i]) ++run;
    if (!out.empty()) out += ' ';
    out += std::to_string(p[i]);
    if (run > 2) {
      out += "*" + std::to_string(run);
      i += run;
    } else {
      ++i;
    }
  }
  return out;
}

// Picks the quoted form only when it can rebuild every byte. 41 42 00 00 becomes "AB", while 41 00
// 42 00 and a field with no zero at all are written as hex. An all-zero field becomes an empty
// string.
std::string FixedFieldText(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  bool restZero = len < n;
  for (size_t i = len; i < n; ++i)
    if (p[i] != 0) restZero = false;
  if (restZero) return QuoteCp932(std::string_view(reinterpret_cast<const char*>(p), len));
  return HexBytes(p, n);
}

// Clearing the field first supplies the terminator and the zero tail behind a shorter text.
void ParseFixedField(Args& a, uint8_t* out, size_t n, const char* what) {
  std::memset(out, 0, n);
  if (a.NextIsHex()) {
    Bytes b = a.Hex(n, what);
    std::memcpy(out, b.data(), n);
    return;
  }
  // One byte is held back for the terminator, so n must be at least 1. A field filled to its last
  // byte can be given only as hex.
  std::string text = a.Text(n - 1, what);
  // A \x00 escape would end the text early for FixedFieldText, which would then not write back the
  // same literal.
  if (text.find('\0') != std::string::npos)
    a.Error(std::string(what) + " cannot hold a NUL byte (write it as hex:)");
  std::memcpy(out, text.data(), text.size());
}

}  // namespace pack
