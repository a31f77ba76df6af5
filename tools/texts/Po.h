// Gettext PO catalogues, as translators' tools read and write them: entries
// with comments, a context, the original and its translation. Reading keeps
// the line of each entry so that warnings can name it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace texts {

struct PoEntry {
  std::vector<std::string> extracted;   // "#." comments: where and how wide
  std::vector<std::string> references;  // "#:" comments
  bool fuzzy = false;                   // "#, fuzzy": not taken
  std::string context;                  // msgctxt
  std::string id;                       // msgid (UTF-8)
  std::string str;                      // msgstr (UTF-8), empty = untranslated
  int line = 0;                         // line of msgid in the file read, from 1
};

struct PoCatalogue {
  std::string header;  // the header entry's msgstr (msgid "")
  std::vector<PoEntry> entries;
};

// The catalogue as PO text; with template set every msgstr is left empty (a .pot).
std::string WritePo(const PoCatalogue& catalogue, bool asTemplate);

// Parses PO text. On a syntax error returns false with "LINE: what" in error.
bool ReadPo(std::string_view text, PoCatalogue& out, std::string* error);

// A string as a PO literal with its quotes: "..." with \\ \" \n \t escaped;
// texts with line feeds are split after each one over several lines.
std::string PoQuote(std::string_view text);

}  // namespace texts
