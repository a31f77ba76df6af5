/*
 * Chooses the font files that text is drawn with and turns single CP932 characters into code
 * points. The outline font comes from an environment override or from fontconfig queries that
 * widen step by step, and the first readable file found is kept for the life of the process. The
 * bitmap folder is probed again on every call. Decoded characters go into a map shared by all
 * threads and guarded by a mutex.
 */
#include "platform/text/FontFile.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/Cp932.h"

namespace platform::text {

namespace {

// Returns a copy because the string belongs to the pattern and is freed with it. A missing
// property gives "".
std::string StringOf(FcPattern* p, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// First font (in file-name order, so the choice is stable) whose pattern
// matches; family names are compared with every family the font lists.
std::string FindFont(FcConfig* config, FcPattern* pattern) {
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  std::string best;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      std::string file = StringOf(set->fonts[i], FC_FILE);
      // An unreadable file is skipped here, so a readable one later in the set can still win.
      if (file.empty() || access(file.c_str(), R_OK) != 0) continue;
      if (best.empty() || file < best) best = file;
    }
    FcFontSetDestroy(set);
  }
  return best;
}

std::string Lookup() {
  if (const char* forced = std::getenv("KIVORA_FONT_FILE");
      forced && *forced && access(forced, R_OK) == 0)
    return forced;
  if (!FcInit()) return {};
  FcConfig* config = FcConfigGetCurrent();
  for (const char* family : {"IPAPGothic", "IPAGothic"}) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    std::string file = FindFont(config, p);
    FcPatternDestroy(p);
    if (!file.empty()) return file;
  }
  {
    FcPattern* p = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(p, FC_LANG, langs);
    // The pattern holds its own copy of the language set, so this one can go at once.
    FcLangSetDestroy(langs);
    std::string file = FindFont(config, p);
    FcPatternDestroy(p);
    if (!file.empty()) return file;
  }
  // Any font at all: what fontconfig would pick for a plain sans.
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("sans"));
  // Both substitutions must come before FcFontMatch: they expand the "sans" alias through the
  // configuration and fill in the defaults that matching relies on.
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  std::string file;
  if (FcPattern* match = FcFontMatch(config, p, &result)) {
    file = StringOf(match, FC_FILE);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(p);
  if (!file.empty() && access(file.c_str(), R_OK) == 0) return file;
  return {};
}

}  // namespace

const std::string& FontFilePath() {
  // Initialised once even with several threads calling; an empty result is kept too, so later
  // changes to the environment have no effect.
  static const std::string path = Lookup();
  return path;
}

std::string BitmapFontFolder() {
  const char* forced = std::getenv("KIVORA_BITMAP_FONTS");
  if (forced && std::string_view(forced) == "none") return {};
  for (const char* folder :
       {forced, "/usr/share/fonts/X11/misc", "/usr/local/share/fonts/X11/misc"}) {
    // The override may be null or empty; if it lacks the probed file, the system folders are still
    // tried.
    if (folder == nullptr || *folder == '\0') continue;
    if (access((std::string(folder) + "/shnmk16.pcf.gz").c_str(), R_OK) == 0) return folder;
  }
  return {};
}

uint32_t CodePointOf(std::string_view cp932Char) {
  if (cp932Char.size() == 1 && static_cast<uint8_t>(cp932Char[0]) < 0x80)
    return static_cast<uint8_t>(cp932Char[0]);
  uint32_t key = 0;
  // Packs the bytes into the cache key, so 0x82 0xA0 becomes 0x82A0.
  for (char c : cp932Char) key = (key << 8) | static_cast<uint8_t>(c);
  static std::mutex mutex;
  static std::unordered_map<uint32_t, uint32_t> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Stays in place when conversion fails, and is cached like any other result.
  uint32_t cp = 0xFFFD;
  if (auto utf8 = Cp932ToUtf8Strict(cp932Char); utf8 && !utf8->empty()) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8->data());
    const size_t n = utf8->size();
    // Decodes only the first UTF-8 sequence: E3 81 82 gives 0x3000 | 0x40 | 0x02 = U+3042.
    if (s[0] < 0x80)
      cp = s[0];
    else if ((s[0] & 0xE0) == 0xC0 && n >= 2)
      cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    else if ((s[0] & 0xF0) == 0xE0 && n >= 3)
      cp = ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    else if ((s[0] & 0xF8) == 0xF0 && n >= 4)
      cp = ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
  }
  cache.emplace(key, cp);
  return cp;
}

}  // namespace platform::text
