// Every text of a game folder that a player can see, taken out for
// translators and put back: event messages and choices, inn and shop texts,
// the names of heroes, maps, items, magic and monsters, the currency and the
// system texts. Each text says where it comes from and which window or field
// it is shown in, so that a translation can be checked against it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/texts/Po.h"

namespace texts {

// Where a text is shown, for the translator's comment and the fit check.
enum class Shown {
  Message,  // the message window: wrapped, a few lines
  Choice,   // one entry of the choice list, per comma-separated field
  Name,     // a fixed name field of a record (capacity bytes)
  Line,     // one line of the system texts, shown in a message or menu
};

struct GameText {
  std::string file;               // the game file it lives in ("eve00012.dat")
  std::string context;            // unique within the game: the PO msgctxt
  std::string original;           // Shift-JIS bytes as stored
  std::vector<std::string> uses;  // where the player meets it
  Shown shown = Shown::Message;
  int capacity = 0;  // bytes the stored text may take (without its terminator)
  // Puts a translation (Shift-JIS) in place in the loaded game.
  std::function<void(const std::string&)> store;
};

class GameFolder;

// The game folder read for its texts. Fails with a message naming the file
// when the folder has no project file or a data file cannot be read back
// exactly as stored (so translating it could damage it).
struct LoadResult {
  std::shared_ptr<GameFolder> game;
  std::vector<GameText> texts;
  std::string error;
  std::vector<std::string> warnings;
};
LoadResult LoadGameTexts(const std::filesystem::path& folder);

// The texts as a catalogue (a template: untranslated).
PoCatalogue TextsCatalogue(const std::vector<GameText>& texts, const std::string& gameName);

struct TranslateResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;  // "FILE.po:LINE: ..."
  int translated = 0;                 // entries put in
};

// Writes the game folder with the catalogue's translations into out (which
// must be absent or empty): untranslated and fuzzy entries keep the original,
// untouched files are copied as they are. A translation Shift-JIS cannot hold,
// or one longer than its field, is an error naming the entry and character;
// nothing is written then. Fit warnings name poName and the entry's line.
TranslateResult TranslateGame(const std::filesystem::path& game, const PoCatalogue& po,
                              const std::string& poName, const std::filesystem::path& out);

// The same with several catalogues, applied in order (a game source's texts/).
TranslateResult TranslateGame(const std::filesystem::path& game,
                              const std::vector<std::pair<std::string, PoCatalogue>>& catalogues,
                              const std::filesystem::path& out);

}  // namespace texts
