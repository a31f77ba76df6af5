// PO reading and writing. Only what gettext's own tools write is read:
// comments, msgctxt, msgid, msgstr and continuation strings; plural forms
// are refused, as no game text has them.
#include "tools/texts/Po.h"

#include <cstdio>

namespace texts {

namespace {

// Bytes from 0x80 up pass through, so UTF-8 text stays readable. The unsigned cast is needed for
// that: where char is signed, those bytes are negative and would count as control characters.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          // Always three digits, so that a digit following in the text is not taken into the
          // escape: byte 1 and then "2" becomes \0012, which Unquote reads back as \001 and "2".
          std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The text of one "..." literal starting at pos (at the quote); false when
// it is not a well-formed literal.
bool Unquote(std::string_view line, size_t pos, std::string& out) {
  // Appends to out and may leave part of the text there on failure, so callers pass a fresh
  // string.
  if (pos >= line.size() || line[pos] != '"') return false;
  for (size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // Only blanks or a carriage return may follow the closing quote.
      for (size_t j = i + 1; j < line.size(); ++j)
        if (line[j] != ' ' && line[j] != '\t' && line[j] != '\r') return false;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= line.size()) return false;
    switch (line[i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      default:
        if (line[i] >= '0' && line[i] <= '7') {
          int v = 0, n = 0;
          // Takes one to three octal digits: \101 gives 65, the letter A.
          while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') {
            v = v * 8 + (line[i] - '0');
            ++i;
            ++n;
          }
          // The loop stopped one past the last digit and the for statement advances again, so
          // without this step the next character would be lost.
          --i;
          out += static_cast<char>(v);
        } else {
          return false;
        }
    }
  }
  return false;
}

// The result is a view into the same buffer, which ReadPo needs to work out offsets. Dropping a
// trailing carriage return lets files with CR LF line ends read the same.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::string PoQuote(std::string_view text) {
  const size_t feed = text.find('\n');
  // A feed at the very end does not count as a line break: "Hello\n" stays one literal, while
  // "a\nb" is split.
  if (feed == std::string_view::npos || feed + 1 == text.size()) return "\"" + Escape(text) + "\"";
  // gettext's layout: an empty first string, then one line per line of text.
  std::string out = "\"\"";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The feed stays with the line it ends, so joining the literals gives back the exact text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    out += "\n\"" + Escape(text.substr(start, end - start)) + "\"";
    start = end;
  }
  return out;
}

// The header goes out as an entry with empty msgid and no context, which is how ReadPo recognises
// it. An ordinary entry must therefore have a context or an id.
std::string WritePo(const PoCatalogue& catalogue, bool asTemplate) {
  std::string out;
  out += "msgid \"\"\nmsgstr " + PoQuote(catalogue.header) + "\n";
  for (const PoEntry& e : catalogue.entries) {
    out += "\n";
    for (const std::string& c : e.extracted) out += "#. " + c + "\n";
    for (const std::string& r : e.references) out += "#: " + r + "\n";
    if (e.fuzzy && !asTemplate) out += "#, fuzzy\n";
    if (!e.context.empty()) out += "msgctxt " + PoQuote(e.context) + "\n";
    out += "msgid " + PoQuote(e.id) + "\n";
    out += "msgstr " + PoQuote(asTemplate ? std::string() : e.str) + "\n";
  }
  return out;
}

// Reads line by line, filling one entry and filing it when the next begins. On failure, error (if
// given) receives "LINE: reason" and out may hold the entries read before.
bool ReadPo(std::string_view text, PoCatalogue& out, std::string* error) {
  out = PoCatalogue{};
  PoEntry entry;
  // Points into entry, so finish clears it; a string after a completed entry then needs a new
  // keyword.
  std::string* target = nullptr;  // the string that continuation lines extend
  bool haveId = false, haveStr = false;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = std::to_string(lineNo) + ": " + what;
    return false;
  };
  auto finish = [&]() {
    if (haveId) {
      if (entry.id.empty() && entry.context.empty())
        out.header = entry.str;
      else
        out.entries.push_back(entry);
    }
    entry = PoEntry{};
    target = nullptr;
    haveId = haveStr = false;
  };
  size_t pos = 0;
  // The <= lets empty input pass through once; the tests for end == text.size() stop the loop
  // after a last line with no feed.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    ++lineNo;
    pos = end + 1;
    if (line.empty()) {
      // Only a complete entry is closed by a blank line, so comments or a msgid before the blank
      // still belong to what follows.
      if (haveStr) finish();
      if (end == text.size()) break;
      continue;
    }
    if (line[0] == '#') {
      // Comments precede their entry, so one after a msgstr already belongs to the next.
      if (haveStr) finish();
      if (line.rfind("#.", 0) == 0) entry.extracted.emplace_back(Trim(line.substr(2)));
      if (line.rfind("#:", 0) == 0) entry.references.emplace_back(Trim(line.substr(2)));
      if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string_view::npos)
        entry.fuzzy = true;
      // "#~" obsolete entries and "#|" previous strings are skipped.
      if (end == text.size()) break;
      continue;
    }
    // The blank after the word is required, which keeps "msgid" from matching "msgid_plural" and
    // "msgstr" from matching "msgstr[0]".
    auto keyword = [&](std::string_view word) {
      return line.rfind(word, 0) == 0 && line.size() > word.size() &&
             (line[word.size()] == ' ' || line[word.size()] == '\t');
    };
    std::string value;
    if (line[0] == '"') {
      if (!target) return fail("a string with no keyword before it");
      if (!Unquote(line, 0, value)) return fail("a badly quoted string");
      *target += value;
    } else if (keyword("msgctxt")) {
      if (haveStr) finish();
      if (haveId) return fail("msgctxt after msgid");
      // The difference of the two data pointers is the offset of the quote in the line, 8 for a
      // msgctxt followed by one blank.
      if (!Unquote(line, Trim(line.substr(7)).data() - line.data(), value))
        return fail("a badly quoted string");
      entry.context = value;
      target = &entry.context;
    } else if (keyword("msgid")) {
      if (haveStr) finish();
      if (haveId) return fail("two msgid in one entry");
      if (!Unquote(line, Trim(line.substr(5)).data() - line.data(), value))
        return fail("a badly quoted string");
      entry.id = value;
      // The line of the msgid stands for the entry in later messages.
      entry.line = lineNo;
      haveId = true;
      target = &entry.id;
    } else if (keyword("msgid_plural") || line.rfind("msgstr[", 0) == 0) {
      return fail("plural forms are not used by game texts");
    } else if (keyword("msgstr")) {
      if (!haveId || haveStr) return fail("msgstr without its msgid");
      if (!Unquote(line, Trim(line.substr(6)).data() - line.data(), value))
        return fail("a badly quoted string");
      entry.str = value;
      haveStr = true;
      target = &entry.str;
    } else {
      return fail("not a PO statement: " + std::string(line.substr(0, 40)));
    }
    if (end == text.size()) break;
  }
  if (haveId && !haveStr) {
    // Reports the line of the unfinished msgid instead of the end of the file.
    lineNo = entry.line;
    return fail("msgid without its msgstr");
  }
  // The last entry has nothing after it that would have closed it.
  if (haveStr) finish();
  return true;
}

}  // namespace texts
