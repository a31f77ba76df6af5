// Catalogues are gettext's compiled .mo files, read by ourselves rather than
// through the C library's gettext: that one follows the process locale, and a
// desktop without an English locale installed (or a `language = en` setting
// under a Japanese desktop) would then never get the English texts.
// Each catalogue holds the texts of the family written in the other
// language, so a lookup in the current language's finds only those.
#include "platform/Translation.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace platform {

namespace {

struct Catalogue {
  // Set on the first attempt even when no file is found, so a missing catalogue costs one search
  // of the folders and not one for each text.
  bool loaded = false;
  std::unordered_map<std::string, std::string> texts;  // UTF-8 msgid -> msgstr
};

struct TranslationState {
  std::mutex mutex;
  Language language = Language::AsWritten;
  std::string folder;  // set by tests
  Catalogue english;
  Catalogue japanese;
};

// The state is never deleted, so texts can still be looked up while other static objects are being
// destroyed at exit.
TranslationState& T() {
  static TranslationState* state = new TranslationState;
  return *state;
}

uint32_t U32(const Bytes& b, size_t at) {
  // A read past the end gives 0 instead of failing. A file too short for its magic number is thus
  // refused by the first check in ReadMo.
  if (at + 4 > b.size()) return 0;
  return b[at] | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}

// The .mo format: a magic number, the count, and two tables of (length,
// offset) pairs for the originals and the translations.
bool ReadMo(const Bytes& b, std::unordered_map<std::string, std::string>& out) {
  if (U32(b, 0) != 0x950412deu) return false;  // only little-endian files are written here
  const uint32_t count = U32(b, 8), originals = U32(b, 12), translations = U32(b, 16);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t ol = U32(b, originals + 8 * i), oo = U32(b, originals + 8 * i + 4);
    const uint32_t tl = U32(b, translations + 8 * i), to = U32(b, translations + 8 * i + 4);
    // The sums are widened to 64 bits because 32 would wrap: offset 0xFFFFFFF0 with length 0x20
    // would come out as 0x10 and pass. One bad entry rejects the whole file.
    if (uint64_t{oo} + ol > b.size() || uint64_t{to} + tl > b.size()) return false;
    std::string id(b.begin() + oo, b.begin() + oo + ol);
    std::string str(b.begin() + to, b.begin() + to + tl);
    // The entry with the empty msgid is the catalogue's header, not a text. One with an empty
    // msgstr is untranslated and left out, so its lookup misses and the caller keeps the original.
    // For a repeated msgid the first entry stays.
    if (!id.empty() && !str.empty()) out.emplace(std::move(id), std::move(str));
  }
  return true;
}

// The folders in the order they are tried. A folder set through SetCatalogueFolder replaces the
// whole list, so no installed catalogue can slip in behind it.
std::vector<std::string> CatalogueFolders(const TranslationState& t) {
  if (!t.folder.empty()) return {t.folder};
  std::vector<std::string> out;
  if (const char* env = std::getenv("KIVORA_LOCALEDIR"); env && *env) out.emplace_back(env);
  // Installed: PREFIX/bin/kivora and PREFIX/share/locale.
  out.push_back(ProgramFolder() + "/../share/locale");
#ifdef KIVORA_BUILD_LOCALEDIR
  out.emplace_back(KIVORA_BUILD_LOCALEDIR);
#endif
  return out;
}

// The caller holds the mutex and has ruled out AsWritten, since whatever is not English gets the
// Japanese catalogue here.
const Catalogue& Load(TranslationState& t, Language language) {
  Catalogue& c = language == Language::English ? t.english : t.japanese;
  if (c.loaded) return c;
  c.loaded = true;
  const std::string name = language == Language::English ? "en" : "ja";
  for (const std::string& folder : CatalogueFolders(t)) {
    if (std::optional<Bytes> mo = ReadWholeFile(folder + "/" + name + "/LC_MESSAGES/kivora.mo")) {
      // ReadMo may fail halfway with some entries already stored, so it fills a map of its own
      // that is kept only on success. After a bad file the next folder is tried; after a good one
      // the search ends, and catalogues are not merged.
      std::unordered_map<std::string, std::string> texts;
      if (ReadMo(*mo, texts)) {
        c.texts = std::move(texts);
        break;
      }
    }
  }
  return c;
}

std::optional<std::string> Lookup(std::string_view utf8) {
  TranslationState& t = T();
  std::lock_guard lock(t.mutex);
  if (t.language == Language::AsWritten) return std::nullopt;
  const Catalogue& c = Load(t, t.language);
  auto it = c.texts.find(std::string(utf8));
  if (it == c.texts.end()) return std::nullopt;
  // The text is handed out as a copy, because SetCatalogueFolder may throw the catalogue away as
  // soon as the lock is released.
  return it->second;
}

}  // namespace

Language ChooseLanguage(std::string_view setting,
                        const std::function<const char*(const char*)>& env, bool* known) {
  // An empty setting counts as known, as it means no choice was made. Any other unknown word is
  // reported through known, and the environment then decides as if nothing had been set.
  if (known) *known = setting.empty() || setting == "ja" || setting == "en";
  if (setting == "ja") return Language::Japanese;
  if (setting == "en") return Language::English;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = env ? env(name) : nullptr;
    // A variable set to nothing is passed over like an unset one. With LC_ALL empty and LANG set
    // to ja_JP.UTF-8, and the others unset, LANG decides and the answer is Japanese.
    if (value == nullptr || *value == '\0') continue;
    const std::string_view v(value);
    if (v.rfind("ja", 0) == 0) return Language::Japanese;
    if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return Language::AsWritten;
    // The first variable with a value settles it, and a language other than Japanese gets English:
    // de_DE.UTF-8 ends here.
    return Language::English;
  }
  return Language::AsWritten;
}

const char* EnvironmentVariable(const char* name) { return std::getenv(name); }

void SetLanguage(Language language) {
  TranslationState& t = T();
  std::lock_guard lock(t.mutex);
  t.language = language;
}

Language CurrentLanguage() {
  TranslationState& t = T();
  std::lock_guard lock(t.mutex);
  return t.language;
}

// Translates only towards English; for Japanese and AsWritten the bytes come back untouched. Text
// that is not valid CP932, or that has no entry, also comes back as it was, so the caller always
// has something to show.
std::string Tr(std::string_view cp932) {
  if (CurrentLanguage() != Language::English) return std::string(cp932);
  const std::optional<std::string> utf8 = Cp932ToUtf8Strict(cp932);
  if (!utf8) return std::string(cp932);
  const std::optional<std::string> found = Lookup(*utf8);
  if (!found) return std::string(cp932);
  // The English texts are plain ASCII; anything else converts as it can.
  return Utf8ToCp932(*found);
}

// Unlike Tr, this looks in the Japanese catalogue too when that is the current language. A miss
// returns the text itself.
std::string TrUtf8(std::string_view utf8) {
  const std::optional<std::string> found = Lookup(utf8);
  return found ? *found : std::string(utf8);
}

std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  size_t at = 0;
  while (at < format.size()) {
    // Only the format is searched, so a "%s" inside a value is not filled in. With too few values
    // the remaining marks stay: "%s of %s" with the one value "3" gives "3 of %s". Surplus values
    // are ignored.
    const size_t mark = format.find("%s", at);
    if (mark == std::string_view::npos || next == values.end()) break;
    out.append(format.substr(at, mark - at));
    out.append(*next++);
    at = mark + 2;
  }
  if (at < format.size()) out.append(format.substr(at));
  return out;
}

namespace {

bool Wide(uint32_t c) {
  // Code points shown two columns wide, such as kana, ideographs, Hangul and full-width forms.
  // Half-width katakana start at 0xFF61, just past the range ending at 0xFF60, and so count as one
  // column.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = utf8[i];
    // The lead byte gives the length of the sequence. A stray continuation byte counts as one
    // character of one column, so the loop moves on even through malformed text.
    const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte. For E3 81 82 it is 0x7F >> 3 = 0x0F,
    // leaving 3; two steps of six bits give 0xC1 and then 0x3042, which is two columns wide. A
    // sequence cut off at the end of the text stops there.
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    width += Wide(c) ? 2 : 1;
    i += n;
  }
  return width;
}

std::string UsageRow(std::string_view option, std::string_view description, size_t column) {
  std::string out = "  ";
  out.append(option);
  size_t width = 2 + DisplayWidth(option);
  if (description.empty()) return out + "\n";
  // Pads up to the column but leaves at least two blanks. "--midi" takes 8 columns with its
  // indent, so column 20 needs 12 blanks; an option reaching past column 18 pushes its description
  // to the right.
  out.append(width + 2 <= column ? column - width : 2, ' ');
  size_t at = 0;
  while (at <= description.size()) {
    size_t end = description.find('\n', at);
    if (end == std::string_view::npos) end = description.size();
    // The first line follows the option; later ones are indented to the column, so they line up
    // even where the option was too long.
    if (at > 0) out.append(column, ' ');
    out.append(description.substr(at, end - at));
    out += '\n';
    at = end + 1;
  }
  return out;
}

void SetCatalogueFolder(const std::string& folder) {
  TranslationState& t = T();
  std::lock_guard lock(t.mutex);
  t.folder = folder;
  // Fresh catalogues have loaded back at false, so the next lookup reads from the new folder. An
  // empty folder brings the usual search back.
  t.english = Catalogue{};
  t.japanese = Catalogue{};
}

}  // namespace platform
