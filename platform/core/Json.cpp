// JSON output for state dumps and logs, and a strict parser for tests.
#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

// A value that is not an object is dropped and becomes an empty one first. The search is linear,
// so members keep the order in which they were added, and setting an existing key changes its
// value in place. The returned reference is to the stored value, not to a copy.
Json& Json::Set(const std::string& key, Json value) {
  if (!IsObject()) value_ = Object{};
  Object& o = std::get<Object>(value_);
  for (auto& [k, v] : o) {
    if (k == key) {
      v = std::move(value);
      return v;
    }
  }
  o.emplace_back(key, std::move(value));
  return o.back().second;
}

// Unlike Set, this never converts the value: a non-object gives null, just like a missing key.
Json* Json::Find(const std::string& key) {
  Object* o = std::get_if<Object>(&value_);
  if (!o) return nullptr;
  for (auto& [k, v] : *o)
    if (k == key) return &v;
  return nullptr;
}

const Json* Json::Find(const std::string& key) const { return const_cast<Json*>(this)->Find(key); }

// As with Set, a value of another kind is discarded and replaced, here by an empty array.
Json& Json::Push(Json value) {
  if (!IsArray()) value_ = Array{};
  Array& a = std::get<Array>(value_);
  a.push_back(std::move(value));
  return a.back();
}

namespace {

// Length of a valid UTF-8 sequence at s[i], 0 when it is not one.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong two-byte forms, and bytes above 0xF4 only code points
  // past 0x10FFFF, so neither is taken as a lead byte.
  if (c >= 0xC2 && c <= 0xDF)
    n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4, cp = c & 0x07;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not rule out overlong three- and four-byte forms, surrogates or
  // values past the Unicode limit. For example, ED A0 80 has the right shape but decodes to
  // 0xD800, a surrogate, and is refused.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

// Walks the text by whole UTF-8 sequences: short escapes first, then other control characters,
// then valid sequences copied unescaped. Object keys go through here as well as string values.
void DumpString(std::string& out, const std::string& s) {
  out.push_back('"');
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      default:
        break;
    }
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // control characters.
    const auto u = static_cast<uint8_t>(c);
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
      ++i;
      continue;
    }
    const size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      // Not UTF-8: keep the output valid JSON.
      out += "\xEF\xBF\xBD";
      // Just one byte is skipped, so decoding can pick up again at the next one. The bytes FF FE
      // therefore give two replacement characters.
      ++i;
      continue;
    }
    out.append(s, i, n);
    i += n;
  }
  out.push_back('"');
}

// An indent of zero or less writes nothing, which gives the compact form. With indent 2 and depth
// 3 it writes a line break and six spaces.
void Newline(std::string& out, int indent, int depth) {
  if (indent <= 0) return;
  out.push_back('\n');
  out.append(static_cast<size_t>(indent) * depth, ' ');
}

}  // namespace

// Appends to one shared string while recursing. Elements are indented at depth + 1 and the closing
// bracket at depth, so it lines up with the line that opened it.
void Json::DumpTo(std::string& out, int indent, int depth) const {
  if (std::holds_alternative<std::nullptr_t>(value_)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&value_)) {
    out += *b ? "true" : "false";
  } else if (const int64_t* i = std::get_if<int64_t>(&value_)) {
    out += std::to_string(*i);
  } else if (const double* d = std::get_if<double>(&value_)) {
    // JSON has no spelling for NaN or infinity, so these are written as null and do not come back
    // as numbers.
    if (!std::isfinite(*d)) {
      out += "null";
    } else {
      char buf[32];
      // Without a format, to_chars writes the shortest text that reads back as the same double,
      // independent of the locale. 1.0 comes out as "1" and gets ".0" below, while "1e+300"
      // already has its exponent and stays.
      auto r = std::to_chars(buf, buf + sizeof buf, *d);
      std::string text(buf, r.ptr);
      // Keep a double a double when read back.
      if (text.find_first_of(".eE") == std::string::npos) text += ".0";
      out += text;
    }
  } else if (const std::string* s = std::get_if<std::string>(&value_)) {
    DumpString(out, *s);
  } else if (const Array* a = std::get_if<Array>(&value_)) {
    if (a->empty()) {
      out += "[]";
      return;
    }
    out.push_back('[');
    for (size_t k = 0; k < a->size(); ++k) {
      if (k) out.push_back(',');
      Newline(out, indent, depth + 1);
      (*a)[k].DumpTo(out, indent, depth + 1);
    }
    Newline(out, indent, depth);
    out.push_back(']');
  } else if (const Object* o = std::get_if<Object>(&value_)) {
    if (o->empty()) {
      out += "{}";
      return;
    }
    out.push_back('{');
    for (size_t k = 0; k < o->size(); ++k) {
      if (k) out.push_back(',');
      Newline(out, indent, depth + 1);
      DumpString(out, (*o)[k].first);
      out += indent > 0 ? ": " : ":";
      (*o)[k].second.DumpTo(out, indent, depth + 1);
    }
    Newline(out, indent, depth);
    out.push_back('}');
  }
}

std::string Json::Dump(int indent) const {
  std::string out;
  DumpTo(out, indent, 0);
  return out;
}

namespace {

// Recursive descent over one text with a single cursor, p_. Each method starts at the cursor and
// leaves it behind what it consumed. There is no backtracking: the first false is passed all the
// way up and ends the parse.
class Parser {
 public:
  explicit Parser(const std::string& text) : t_(text) {}

  bool Document(Json& out) {
    if (!Value(out, 0)) return false;
    // Blanks may follow the value, but anything else fails the document, so "1 2" is refused.
    Skip();
    return p_ == t_.size();
  }

 private:
  // Bounds the recursion of Value, so that deeply nested input cannot use up the stack. The
  // outermost value has depth 0, so 513 nested arrays parse and one more fails.
  static constexpr int kMaxDepth = 512;

  void Skip() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r'))
      ++p_;
  }
  bool Literal(const char* word) {
    const std::string_view w(word);
    // compare stops at the end of the text, so a cut-off word simply differs. What follows the
    // word is left to the caller: in "nullx" the x is neither a separator nor the end, and the
    // parse fails there.
    if (t_.compare(p_, w.size(), w) != 0) return false;
    p_ += w.size();
    return true;
  }

  // The first character after blanks decides the kind of value. On failure out may already hold a
  // partial result, which Parse throws away.
  bool Value(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    Skip();
    if (p_ >= t_.size()) return false;
    const char c = t_[p_];
    if (c == 'n') {
      out = Json();
      return Literal("null");
    }
    if (c == 't') {
      out = Json(true);
      return Literal("true");
    }
    if (c == 'f') {
      out = Json(false);
      return Literal("false");
    }
    if (c == '"') {
      std::string s;
      if (!String(s)) return false;
      out = Json(std::move(s));
      return true;
    }
    if (c == '[') {
      ++p_;
      out = Json::MakeArray();
      Skip();
      // The empty array is handled before the loop because the loop demands a value each time
      // round. That is also why "[1,]" fails: after the comma, the bracket reaches Number, which
      // refuses it.
      if (p_ < t_.size() && t_[p_] == ']') {
        ++p_;
        return true;
      }
      for (;;) {
        Json item;
        if (!Value(item, depth + 1)) return false;
        out.Push(std::move(item));
        Skip();
        if (p_ >= t_.size()) return false;
        if (t_[p_] == ',') {
          ++p_;
          continue;
        }
        if (t_[p_] == ']') {
          ++p_;
          return true;
        }
        return false;
      }
    }
    if (c == '{') {
      ++p_;
      out = Json::MakeObject();
      Skip();
      if (p_ < t_.size() && t_[p_] == '}') {
        ++p_;
        return true;
      }
      for (;;) {
        Skip();
        std::string key;
        if (p_ >= t_.size() || t_[p_] != '"' || !String(key)) return false;
        Skip();
        if (p_ >= t_.size() || t_[p_] != ':') return false;
        ++p_;
        Json item;
        if (!Value(item, depth + 1)) return false;
        // Set replaces an existing member, so the last of several equal keys wins.
        out.Set(key, std::move(item));
        Skip();
        if (p_ >= t_.size()) return false;
        if (t_[p_] == ',') {
          ++p_;
          continue;
        }
        if (t_[p_] == '}') {
          ++p_;
          return true;
        }
        return false;
      }
    }
    return Number(out);
  }

  // The JSON grammar is checked by hand first, and from_chars then converts just the accepted
  // range.
  bool Number(Json& out) {
    const size_t start = p_;
    if (p_ < t_.size() && t_[p_] == '-') ++p_;
    if (p_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[p_]))) return false;
    // A leading zero stands alone: in "01" the 1 is left over, and the caller rejects it.
    if (t_[p_] == '0')
      ++p_;
    else
      while (p_ < t_.size() && isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
    bool real = false;
    if (p_ < t_.size() && t_[p_] == '.') {
      real = true;
      ++p_;
      if (p_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[p_]))) return false;
      while (p_ < t_.size() && isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      real = true;
      ++p_;
      if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
      if (p_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[p_]))) return false;
      while (p_ < t_.size() && isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    const char* b = t_.data() + start;
    const char* e = t_.data() + p_;
    // Whole numbers stay exact as int64_t. One that does not fit, such as 9223372036854775808,
    // falls through and is stored as a double.
    if (!real) {
      int64_t v = 0;
      auto r = std::from_chars(b, e, v);
      if (r.ec == std::errc() && r.ptr == e) {
        out = Json(v);
        return true;
      }
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    if (r.ptr != e) return false;
    out = Json(d);
    return true;
  }

  // Writes one to four bytes by size of the code point: 0x20AC becomes E2 82 AC. String has
  // already sorted out surrogates before calling.
  static void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool Hex4(uint32_t& v) {
    if (p_ + 4 > t_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = t_[p_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        return false;
    }
    return true;
  }

  // Expects the cursor on the opening quote, as both callers have checked. Only an unescaped
  // closing quote succeeds; reaching the end of the text is a failure.
  bool String(std::string& s) {
    ++p_;  // opening quote
    while (p_ < t_.size()) {
      const char c = t_[p_++];
      if (c == '"') return true;
      // Raw control characters, including line breaks, must be escaped inside a JSON string.
      if (static_cast<uint8_t>(c) < 0x20) return false;
      if (c != '\\') {
        s.push_back(c);
        continue;
      }
      if (p_ >= t_.size()) return false;
      const char e = t_[p_++];
      switch (e) {
        case '"':
          s.push_back('"');
          break;
        case '\\':
          s.push_back('\\');
          break;
        case '/':
          s.push_back('/');
          break;
        case 'b':
          s.push_back('\b');
          break;
        case 'f':
          s.push_back('\f');
          break;
        case 'n':
          s.push_back('\n');
          break;
        case 'r':
          s.push_back('\r');
          break;
        case 't':
          s.push_back('\t');
          break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          // Code points above 0xFFFF arrive as two escapes, a high surrogate followed directly by
          // a low one. For D83D and DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t lo;
            if (p_ + 2 > t_.size() || t_[p_] != '\\' || t_[p_ + 1] != 'u') return false;
            p_ += 2;
            if (!Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          AppendUtf8(s, cp);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // A reference, not a copy: the text must outlive the parser, as it does within Parse.
  const std::string& t_;
  size_t p_ = 0;
};

}  // namespace

// A failed parse returns null, and so does the valid text "null"; only ok tells them apart. It may
// be a null pointer when the caller does not care.
Json Json::Parse(const std::string& text, bool* ok) {
  Json out;
  Parser parser(text);
  const bool good = parser.Document(out);
  if (ok) *ok = good;
  return good ? out : Json();
}

}  // namespace platform
