// The player's own texts (its boxes, dialogs, the installer's pages, the
// launcher, notices and command-line messages) in the player's language. The
// texts are written in Japanese, as the games are; an English catalogue
// (po/en.po, compiled into kivora.mo) is shipped. The games' own texts never
// pass through here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class Language { Japanese, English };

// The language for a `language` setting: "ja" or "en" win; "" takes the
// desktop's, from the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is
// set: Japanese for "ja...", and for C or POSIX (no language chosen: the texts
// as written, as gettext does), English for any other. `env` reads a variable
// (nullptr when unset). False in `known` for a setting that is neither.
Language ChooseLanguage(std::string_view setting,
                        const std::function<const char*(const char*)>& env, bool* known = nullptr);
// The desktop's environment, for ChooseLanguage.
const char* EnvironmentVariable(const char* name);

// Sets the language of Tr. Japanese until it is called.
void SetLanguage(Language language);
Language CurrentLanguage();

// The text in the current language: CP932 in, CP932 out. A text the
// catalogue does not hold, or without a catalogue, stays as written.
std::string Tr(std::string_view cp932);
// The same for a UTF-8 text (command-line messages), UTF-8 out.
std::string TrUtf8(std::string_view utf8);

// Where the catalogues are looked for: KIVORA_LOCALEDIR, share/locale beside
// the program's folder, then the build tree's. For tests: a folder of
// LANG/LC_MESSAGES/kivora.mo to use instead ("" restores the search).
void SetCatalogueFolder(const std::string& folder);

}  // namespace platform
