// The text shape shared by every file of a game source: one statement per
// line, words and quoted strings, "#" comments, and the literal forms the
// compiler and the decompiler agree on (numbers, hex bytes, lists, texts).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pack {

using Bytes = std::vector<uint8_t>;

// Every mistake in a source is reported as "file:line: message".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& message);

// One token of a statement. A quoted string keeps its pieces apart: UTF-8
// text, and the bytes written as \xHH escapes, which go into the data as they
// stand.
struct Token {
  std::string word;  // the token as written (without quotes for a string)
  bool quoted = false;
  std::vector<std::pair<bool, std::string>> pieces;  // (raw bytes?, text)
};

// One statement: the file and line it came from and its tokens.
struct Statement {
  std::string where;  // "file:line"
  std::vector<Token> tokens;
  std::string raw;  // the whole line as written (for grid rows)
};

// A source file split into lines. Statements skip blank and comment lines;
// grid rows are taken raw.
class SourceFile {
 public:
  // Throws SourceError when the file cannot be read or is not UTF-8.
  static SourceFile Load(const std::string& path, const std::string& displayName);
  static SourceFile FromText(std::string_view text, const std::string& displayName);

  bool NextStatement(Statement& out);
  // The next line as written (right-trimmed), for grids; false at the end.
  bool NextRawLine(std::string& line, std::string& where);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Splits one line into tokens (a "#" outside a string ends the line).
std::vector<Token> Tokenize(std::string_view line, const std::string& where);

// Reads the arguments of a statement one by one, with range checks and
// errors that name the statement's file and line.
class Args {
 public:
  explicit Args(const Statement& s);

  const std::string& Keyword() const { return keyword_; }
  const std::string& Where() const { return s_.where; }
  bool More() const { return pos_ < positional_.size(); }
  size_t Left() const { return positional_.size() - pos_; }

  int64_t Int(int64_t lo, int64_t hi, const char* what);
  // yes/no/on/off/true/false or a number.
  int64_t Flag(const char* what);
  // A plain word (not quoted).
  std::string Word(const char* what);
  // A quoted string converted to Shift-JIS; at most maxBytes bytes.
  std::string Text(size_t maxBytes, const char* what);
  // A quoted string as UTF-8 (file names).
  std::string Path(const char* what);
  // "hex:..." bytes, exactly `size` of them unless size is SIZE_MAX.
  Bytes Hex(size_t size, const char* what);
  bool NextIsHex() const;
  bool NextIsQuoted() const;
  // A list of `count` byte-sized values (each a number or "value*repeat"), or
  // "linear FIRST LAST" (a straight line over the count).
  // With padShort, fewer values are allowed and the rest are 0.
  std::vector<int64_t> List(size_t count, int64_t lo, int64_t hi, const char* what,
                            bool padShort = false);
  // Options written as name=value after the positional arguments.
  bool HasOption(const std::string& name) const;
  int64_t Option(const std::string& name, int64_t fallback, int64_t lo, int64_t hi);
  std::string OptionWord(const std::string& name, const std::string& fallback);
  // Fails unless every argument and option was used.
  void End();

  [[noreturn]] void Error(const std::string& message) const { Fail(s_.where, message); }

 private:
  const Token& Take(const char* what);
  const Statement& s_;
  std::string keyword_;
  std::vector<const Token*> positional_;
  std::vector<std::pair<std::string, std::string>> options_;
  std::vector<bool> optionUsed_;
  size_t pos_ = 0;
};

// A number as the sources write it: decimal, optional "-", or 0x hex.
bool ParseNumber(std::string_view text, int64_t& out);

// Shift-JIS of a quoted token: its text converted, its escapes as bytes.
std::string TokenToCp932(const Token& t, const std::string& where);

// The decompiler's side: a Shift-JIS byte string as a quoted literal that
// TokenToCp932 turns back into the same bytes (characters that do not survive
// a round trip through UTF-8 are written as \xHH).
std::string QuoteCp932(std::string_view cp932);
// A UTF-8 text (a file name) as a quoted literal.
std::string QuoteUtf8(std::string_view utf8);
std::string HexBytes(const uint8_t* p, size_t n);
inline std::string HexBytes(const Bytes& b) { return HexBytes(b.data(), b.size()); }
// A list of byte values, repeats folded into "value*count".
std::string ListText(const uint8_t* p, size_t n);

// A fixed NUL-terminated field of n bytes: a quoted text when everything after
// the text is zero, otherwise hex of the whole field; and the reverse.
std::string FixedFieldText(const uint8_t* p, size_t n);
void ParseFixedField(Args& a, uint8_t* out, size_t n, const char* what);

}  // namespace pack
