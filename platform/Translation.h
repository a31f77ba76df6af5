// The player's own texts (its boxes, dialogs, the installer's pages, the
// launcher, notices and command-line messages) in the player's language. Two
// families of texts are written in the code: the boxes, pages and notices in
// Japanese, as the games are, translated by the English catalogue (po/en.po);
// the command-line messages in English, translated by the Japanese one
// (po/ja.po). Both are compiled into LANG/LC_MESSAGES/kivora.mo. The games'
// own texts never pass through here.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// AsWritten: no language was chosen (C, POSIX, no variable set, a headless
// run without the setting): every text stays as it is written, Japanese or
// English. Japanese and English translate the texts written in the other.
enum class Language { AsWritten, Japanese, English };

// The language for a `language` setting: "ja" or "en" win; "" takes the
// desktop's, from the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is
// set: Japanese for "ja...", AsWritten for C or POSIX (no language chosen, as
// gettext has it), English for any other; AsWritten when none is set. `env`
// reads a variable (nullptr when unset). False in `known` for a setting that
// is neither.
Language ChooseLanguage(std::string_view setting,
                        const std::function<const char*(const char*)>& env, bool* known = nullptr);
// The desktop's environment, for ChooseLanguage.
const char* EnvironmentVariable(const char* name);

// Sets the language of Tr and TrUtf8. AsWritten until it is called.
void SetLanguage(Language language);
Language CurrentLanguage();

// A text written in Japanese, in the current language: CP932 in, CP932 out.
// Only English translates it; a text the catalogue does not hold, or without
// a catalogue, stays as written.
std::string Tr(std::string_view cp932);
// The same for a UTF-8 text, UTF-8 out, written in either language: English
// translates the Japanese-written ones (notices), Japanese the English-written
// ones (command-line messages).
std::string TrUtf8(std::string_view utf8);

// A translated format with its values filled in: each "%s" in turn takes the
// next value (values are never read as formats). A catalogue's text keeps the
// "%s" of its source, in the same order.
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values);

// How many terminal columns a UTF-8 text takes: two for each wide (East
// Asian full-width) character, one for any other.
size_t DisplayWidth(std::string_view utf8);
// One option's lines of a --help text: the option in the first column, padded
// to `column` terminal columns (two spaces after it when it is wider), and its
// description after it, each further line of the description indented to the
// same column. Ends with a newline.
std::string UsageRow(std::string_view option, std::string_view description, size_t column = 22);

// Where the catalogues are looked for: KIVORA_LOCALEDIR, share/locale beside
// the program's folder, then the build tree's. For tests: a folder of
// LANG/LC_MESSAGES/kivora.mo to use instead ("" restores the search).
void SetCatalogueFolder(const std::string& folder);

}  // namespace platform
