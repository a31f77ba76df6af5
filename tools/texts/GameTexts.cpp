// Taking the texts out reads each data file with the data library; putting
// them back writes only the files whose texts changed, through the same
// library, so everything else of the game stays byte for byte as it was.
#include "tools/texts/GameTexts.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "game/data/Database.h"
#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/events/MessageWindow.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "tools/texts/FitCheck.h"

namespace fs = std::filesystem;

namespace texts {

namespace {

using Bytes = std::vector<uint8_t>;

// Event commands whose text a player reads, and which argument names it.
constexpr int kOpMessage = 0x01;
constexpr int kOpChoices = 0x02;
constexpr int kOpInn = 0x1B;
// AddEventTexts reads the text slot at byte 4 of a message, choices or inn record but at byte 8 of
// a shop record, so a new command needs its own offset checked.
constexpr int kOpShop = 0x1C;

// Folds A to Z only, with no locale involved. The length does not change, which the *.rpg test
// relies on when it applies n.size() to the folded copy. Results serve for comparing; map keys and
// paths keep the spelling found on disk.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Binary mode matters because LoadExact compares these bytes with what the writer produces; text
// mode on Windows would turn CR LF into LF. An empty file succeeds and gives an empty vector.
bool ReadBytes(const fs::path& p, Bytes& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// A failed open leaves the stream in its fail state, so the write does nothing and the test at the
// end reports both kinds of failure.
bool WriteBytes(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The number in an event file's name, or -1 for any other name. "EVE00012.DAT" is 3 letters, 5
// digits and 4 characters of extension, 12 in all, and gives 12. "eve00000.dat" gives 0, which is
// a valid event, so callers must test for >= 0.
int EventNumberOf(const std::string& name) {
  const std::string low = Lower(name);
  if (low.size() != 12 || low.rfind("eve", 0) != 0 || low.substr(8) != ".dat") return -1;
  int n = 0;
  for (size_t i = 3; i < 8; ++i) {
    if (low[i] < '0' || low[i] > '9') return -1;
    n = n * 10 + (low[i] - '0');
  }
  return n;
}

// 12 becomes "00012". The size test keeps the unsigned subtraction from wrapping for longer
// numbers, which come back unpadded. The result is part of the PO context, so changing the padding
// would cut existing catalogues off from their texts.
std::string Pad5(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
}

// A full-width character takes two bytes in Shift-JIS, and the division rounds down: 19 bytes hold
// 9 characters, 20 hold 10.
std::string NameComment(int capacity) {
  return "a name field: at most " + std::to_string(capacity) + " bytes (" +
         std::to_string(capacity / 2) + " full-width characters)";
}

// How much room the window gives, for the translator.
std::string WindowComment(Shown shown) {
  const std::string message =
      "the message window: wrapped at " + std::to_string(events::kMessageWidth - 20) +
      " pixels, 4 lines of the 16-pixel font (27 full-width characters a line)";
  switch (shown) {
    case Shown::Choice:
      return "the choice list: one entry per field, at most " +
             std::to_string(events::kMaxChoices) + " fields of up to 99 bytes";
    case Shown::Line:
      return "each line is a message of its own in " + message;
    // Serves Message. Name does not arrive here, since AddEventTexts passes only Message, Choice
    // or Line and addName uses NameComment instead.
    default:
      return "shown in " + message + "; $ codes expand to names and numbers";
  }
}

}  // namespace

// What was read, kept so that translations can be put in and written out.
class GameFolder {
 public:
  fs::path folder;
  std::vector<std::string> files;  // top-level file names, in listing order
  // Kept as spelled on disk: the store callbacks put it into changed and FileBytes compares
  // against it.
  std::string projectName;
  data::ProjectFile project;
  std::map<std::string, data::MonsterFile> monsters;  // by file name (one)
  std::map<std::string, data::ItemFile> items;
  std::map<std::string, data::MagicFile> magic;
  std::string stringsName;  // "" when the game uses the built-in texts
  data::SystemText systemText;
  // Holds only event files that passed LoadExact; LoadGameTexts erases the others again, so none
  // of their texts can be stored or written.
  std::map<std::string, data::EventFile> events;
  std::set<std::string> changed;  // file names to write
};

namespace {

// Every data file must write back as it was read before we dare rewrite it.
template <typename T, typename Read, typename Write>
bool LoadExact(const fs::path& path, T& out, Read read, Write write, std::string& error) {
  Bytes bytes;
  if (!ReadBytes(path, bytes)) {
    error = path.filename().string() + ": cannot be read";
    return false;
  }
  if (!read(bytes, out)) {
    error = path.filename().string() + ": cannot be read as a game file";
    return false;
  }
  // The round trip is the real test: parse, serialise, compare. Whatever the reader dropped or
  // normalised shows up as a difference here, before any text is offered. The caller decides how
  // serious that is: an event file is left out with a warning, any other file ends the load.
  if (write(out) != bytes) {
    error = path.filename().string() +
            ": holds bytes this tool would not write back as they are; not translated";
    return false;
  }
  return true;
}

// Works in two passes: the first collects, over all pages, which commands show which slot; the
// second walks the strings and emits those that have a use. The file must already be in g.events,
// as the lookup would otherwise create an empty one.
void AddEventTexts(GameFolder& g, const std::string& name, int number, std::vector<GameText>& out) {
  data::EventFile& file = g.events[name];
  // Which commands show which text slot.
  struct Use {
    Shown shown;
    std::string where;
  };
  // Keyed by slot number, which is not the index into file.strings. Uses are appended in page and
  // command order, so the front one is the first in the event.
  std::map<int, std::vector<Use>> uses;
  for (int p = 0; p < data::kPageCount; ++p) {
    for (size_t c = 0; c < file.commands[p].size(); ++c) {
      const auto& r = file.commands[p][c];
      // Reads a little-endian 32-bit value: 02 00 00 00 gives 2, FF FF FF FF gives -1. Widening to
      // uint32_t before the shift keeps the top byte from being shifted into the sign bit of an
      // int.
      auto s32 = [&](size_t o) {
        return static_cast<int32_t>(r[o] | (uint32_t(r[o + 1]) << 8) | (uint32_t(r[o + 2]) << 16) |
                                    (uint32_t(r[o + 3]) << 24));
      };
      const int op = s32(0);
      // Pages and commands are counted from one in the translator's notes, from zero in the
      // arrays.
      const std::string at = "page " + std::to_string(p + 1) + " command " + std::to_string(c + 1);
      if (op == kOpMessage) uses[s32(4)].push_back({Shown::Message, at + ": message"});
      if (op == kOpChoices)
        uses[s32(4)].push_back({Shown::Choice, at + ": choices, comma-separated"});
      if (op == kOpInn)
        uses[s32(4)].push_back(
            {Shown::Line, at + ": inn; lines: greeting, after the night, no stay"});
      if (op == kOpShop)
        uses[s32(8)].push_back(
            {Shown::Line, at + ": shop; lines: greeting, after a deal, without a deal"});
    }
  }
  for (size_t i = 0; i < file.strings.size(); ++i) {
    const data::EventString& s = file.strings[i];
    auto it = uses.find(s.slot);
    if (it == uses.end() || s.text.empty()) continue;  // file names, goods lists, unused
    GameText t;
    t.file = name;
    t.context = "event " + Pad5(number) + " text " + std::to_string(s.slot);
    t.original = s.text;
    // A slot may be shown by several commands, but a text has one Shown. The first use decides it,
    // and with it the window named in the comment; the other uses are still listed for the
    // translator.
    t.shown = it->second.front().shown;
    for (const Use& u : it->second) t.uses.push_back(u.where);
    t.uses.push_back(WindowComment(t.shown));
    t.capacity = 1023;
    // The callback holds a plain pointer, so whoever calls store must still hold the
    // LoadResult::game that owns the folder.
    GameFolder* gp = &g;
    // The string is found again by its index, so file.strings must not be reordered or shortened
    // between loading and storing. Marking the file as changed is what gets it written at the end.
    t.store = [gp, name, i](const std::string& v) {
      gp->events[name].strings[i].text = v;
      gp->changed.insert(name);
    };
    out.push_back(std::move(t));
  }
}

}  // namespace

// On failure game stays null and error is set, though texts may already hold what was collected
// before; callers must test game. The project is loaded first, then the data files in sorted
// order, then the system texts, and the catalogue keeps that order.
LoadResult LoadGameTexts(const fs::path& folder) {
  LoadResult r;
  auto g = std::make_shared<GameFolder>();
  g->folder = folder;
  std::error_code ec;
  // Only the top level is listed. Files in subfolders are not searched for texts, but CopyFolder
  // still copies them.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) g->files.push_back(e.path().filename().string());
  if (ec) {
    r.error = folder.string() + ": cannot be listed";
    return r;
  }
  // The order a Windows file system lists names in: without regard to case.
  std::sort(g->files.begin(), g->files.end(), [](const std::string& a, const std::string& b) {
    // The raw comparison breaks ties, so on a case-sensitive disk "CHARA.DAT" sorts before
    // "chara.dat" every time and the choice between the two does not depend on listing order.
    const std::string la = Lower(a), lb = Lower(b);
    return la != lb ? la < lb : a < b;
  });
  // There is no break, so the last match in sorted order wins: of a.rpg and b.rpg, b.rpg is taken.
  // Requiring more than 4 characters keeps the subtraction in range and passes over a file named
  // just ".rpg".
  for (const std::string& n : g->files)
    if (Lower(n).size() > 4 && Lower(n).substr(n.size() - 4) == ".rpg") g->projectName = n;
  if (g->projectName.empty()) {
    r.error = folder.string() + ": no project file (*.rpg) in this folder";
    return r;
  }
  std::string error;
  // The reader's own verdict is dropped, which leaves the byte comparison in LoadExact as the
  // deciding test.
  auto readProject = [](const Bytes& b, data::ProjectFile& p) {
    (void)data::ReadProjectFile(b, p);  // a short file keeps what it holds
    return true;
  };
  if (!LoadExact(folder / g->projectName, g->project, readProject, data::WriteProjectFile, error)) {
    r.error = error;
    return r;
  }
  GameFolder* gp = g.get();
  std::vector<GameText>& out = r.texts;
  const std::string& pn = g->projectName;
  // Turns one fixed name field into a GameText. Empty names are skipped, so unused records give no
  // entries. The text is copied, because the view points into the record that store will later
  // overwrite, and TranslateGame still compares with the original.
  auto addName = [&](std::string file, std::string context, std::string_view text, int capacity,
                     std::string use, std::function<void(const std::string&)> store) {
    if (text.empty()) return;
    GameText t;
    t.file = std::move(file);
    t.context = std::move(context);
    t.original = std::string(text);
    t.shown = Shown::Name;
    t.capacity = capacity;
    t.uses = {std::move(use), NameComment(capacity)};
    t.store = std::move(store);
    out.push_back(std::move(t));
  };
  addName(pn, "currency", g->project.currency.View(), 20, "the currency ($U, shops and inns)",
          [gp](const std::string& v) {
            gp->project.currency.Set(v);
            gp->changed.insert(gp->projectName);
          });
  // Contexts count heroes from 0 while the codes count from 1: "hero 0 name" is what $1 inserts.
  for (size_t h = 0; h < data::kHeroCount; ++h)
    addName(pn, "hero " + std::to_string(h) + " name", g->project.heroes[h].name.View(), 19,
            "hero " + std::to_string(h) + " ($" + std::to_string(h + 1) + ", menus, battles)",
            [gp, h](const std::string& v) {
              gp->project.heroes[h].name.Set(v);
              gp->changed.insert(gp->projectName);
            });
  // The context carries the map's own number, but store goes back by position m, since the two
  // need not agree. Records whose number is out of range give no text.
  for (size_t m = 0; m < g->project.maps.size(); ++m) {
    const data::MapRecord& map = g->project.maps[m];
    if (map.number >= data::kMapCount) continue;
    addName(pn, "map " + std::to_string(map.number) + " name", map.name.View(), 20,
            "map " + std::to_string(map.number) + " (the town list, saves)",
            [gp, m](const std::string& v) {
              gp->project.maps[m].name.Set(v);
              gp->changed.insert(gp->projectName);
            });
  }

  // Files are recognised by folded name, and the empty() tests let only the first spelling in. A
  // second "chara.dat" in other letters falls through every branch, as EventNumberOf gives -1 for
  // it, and is merely copied.
  for (const std::string& n : g->files) {
    const std::string low = Lower(n);
    const fs::path path = folder / n;
    if (low == "chara.dat" && g->monsters.empty()) {
      auto read = [](const Bytes& b, data::MonsterFile& f) {
        data::ReadMonsterFile(b, f);
        return true;
      };
      // The lookup creates the map entry before reading, which is also what makes the empty() test
      // fail for a later spelling.
      if (!LoadExact(path, g->monsters[n], read, data::WriteMonsterFile, error)) {
        r.error = error;
        return r;
      }
      // The callbacks copy n and i, because both loop variables are gone by the time a translation
      // is stored.
      for (size_t i = 0; i < data::kMonsterCount; ++i)
        addName(n, "monster " + std::to_string(i) + " name", g->monsters[n].records[i].name.View(),
                20, "monster " + std::to_string(i) + " (battle messages)",
                [gp, n, i](const std::string& v) {
                  gp->monsters[n].records[i].name.Set(v);
                  gp->changed.insert(n);
                });
    } else if (low == "item.dat" && g->items.empty()) {
      auto read = [](const Bytes& b, data::ItemFile& f) {
        data::ReadItemFile(b, f);
        return true;
      };
      if (!LoadExact(path, g->items[n], read, data::WriteItemFile, error)) {
        r.error = error;
        return r;
      }
      for (size_t i = 0; i < data::kItemCount; ++i)
        addName(n, "item " + std::to_string(i) + " name", g->items[n].records[i].name.View(), 19,
                "item " + std::to_string(i) + " (item lists, shops, battle messages)",
                [gp, n, i](const std::string& v) {
                  gp->items[n].records[i].name.Set(v);
                  gp->changed.insert(n);
                });
    } else if (low == "magic.dat" && g->magic.empty()) {
      auto read = [](const Bytes& b, data::MagicFile& f) {
        data::ReadMagicFile(b, f);
        return true;
      };
      if (!LoadExact(path, g->magic[n], read, data::WriteMagicFile, error)) {
        r.error = error;
        return r;
      }
      for (size_t i = 0; i < data::kMagicCount; ++i)
        addName(n, "magic " + std::to_string(i) + " name", g->magic[n].records[i].name.View(), 19,
                "magic " + std::to_string(i) + " (magic lists, battle messages)",
                [gp, n, i](const std::string& v) {
                  gp->magic[n].records[i].name.Set(v);
                  gp->changed.insert(n);
                });
    } else if (low == "strings.dat" && g->stringsName.empty()) {
      auto read = [](const Bytes& b, data::SystemText& t) {
        data::ReadSystemText(b, t);
        return true;
      };
      if (!LoadExact(path, g->systemText, read, data::WriteSystemText, error)) {
        r.error = error;
        return r;
      }
      g->stringsName = n;
    } else if (int ev = EventNumberOf(n); ev >= 0) {
      // Unlike the readers above, this one passes on its result: an event file must parse as Ok
      // and without recorded problems before the byte comparison is even tried.
      auto read = [](const Bytes& b, data::EventFile& f) {
        return data::ReadEventFile(b, f) == data::EventReadResult::Ok && !f.problems.Any();
      };
      if (!LoadExact(path, g->events[n], read, data::WriteEventFile, error)) {
        r.warnings.push_back(error);
        // The lookup above has already made an entry for this file; it is removed so that a partly
        // read event does not stay behind. The file itself reaches the output as a plain copy.
        g->events.erase(n);
        continue;
      }
      AddEventTexts(*g, n, ev, out);
    }
  }
  // The system texts: strings.dat's when the game has one, else the built-in
  // ones (translating one of those writes a strings.dat).
  const std::string sysFile = g->stringsName.empty() ? "strings.dat" : g->stringsName;
  for (size_t i = 0; i < data::kSystemTextCount; ++i) {
    GameText t;
    t.file = sysFile;
    t.context = "system text " + std::to_string(i);
    t.original = g->systemText[i];
    if (t.original.empty()) continue;
    t.shown = Shown::Line;
    t.capacity = 254;
    t.uses = {"system text [" + std::to_string(i) + "] (one line, no line feed)"};
    // The first stored text names the file if the game had none. Later ones add the same name to
    // the set again, so the file is written once, with all its changes.
    t.store = [gp, i](const std::string& v) {
      gp->systemText.entries[i].text = v;
      if (gp->stringsName.empty()) gp->stringsName = "strings.dat";
      gp->changed.insert(gp->stringsName);
    };
    out.push_back(std::move(t));
  }
  // Set only after everything has loaded. Moving the shared_ptr does not move the GameFolder, so
  // the pointers held by the callbacks stay valid.
  r.game = std::move(g);
  return r;
}

// Leaves each msgstr empty. The context is what TranslateGame looks up later, so two texts with
// the same original remain separate entries that can be translated differently.
PoCatalogue TextsCatalogue(const std::vector<GameText>& texts, const std::string& gameName) {
  PoCatalogue po;
  po.header = "Project-Id-Version: " + gameName +
              "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\nX-Generator: kivora-dump\n";
  for (const GameText& t : texts) {
    const std::optional<std::string> utf8 = platform::Cp932ToUtf8Strict(t.original);
    if (!utf8) continue;  // bytes no character stands for: nothing to translate
    PoEntry e;
    e.context = t.context;
    e.id = *utf8;
    e.references = {t.file};
    e.extracted = t.uses;
    po.entries.push_back(std::move(e));
  }
  return po;
}

namespace {

// The first character of utf8 that Shift-JIS has no code for.
std::string FirstUnmapped(const std::string& utf8) {
  // Converts one UTF-8 sequence at a time. The minimum step of 1 guarantees progress even if a
  // byte is given length 0, and substr stops at the end of a cut-off sequence. The "?" is returned
  // when every piece converts on its own.
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t n = std::max<size_t>(platform::Utf8SequenceLength(c), 1);
    const std::string ch = utf8.substr(i, n);
    if (!platform::Utf8ToCp932Strict(ch)) return ch;
    i += n;
  }
  return "?";
}

// The target must be empty: without an overwrite option, fs::copy reports an error for a file that
// already exists. Symbolic links are copied as links, not followed.
bool CopyFolder(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) {
    error = to.string() + ": cannot be made";
    return false;
  }
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    error = to.string() + ": the game cannot be copied there (" + ec.message() + ")";
    return false;
  }
  return true;
}

// Serialises whichever loaded file owns the name. The system texts are the fallback, since a
// strings.dat may not have existed on disk, so only names from changed may be passed.
Bytes FileBytes(const GameFolder& g, const std::string& name) {
  if (name == g.projectName) return data::WriteProjectFile(g.project);
  if (auto it = g.monsters.find(name); it != g.monsters.end())
    return data::WriteMonsterFile(it->second);
  if (auto it = g.items.find(name); it != g.items.end()) return data::WriteItemFile(it->second);
  if (auto it = g.magic.find(name); it != g.magic.end()) return data::WriteMagicFile(it->second);
  if (auto it = g.events.find(name); it != g.events.end()) return data::WriteEventFile(it->second);
  return data::WriteSystemText(g.systemText);
}

}  // namespace

// Runs in fixed phases: load, check every translation, store, measure, copy, write. An error up to
// the checks returns before out is touched; one while copying or writing can leave a partly filled
// folder.
TranslateResult TranslateGame(const fs::path& game,
                              const std::vector<std::pair<std::string, PoCatalogue>>& catalogues,
                              const fs::path& out) {
  TranslateResult r;
  std::error_code ec;
  if (fs::exists(out, ec) && !fs::is_empty(out, ec)) {
    r.error = out.string() + ": exists and is not empty";
    return r;
  }
  LoadResult loaded = LoadGameTexts(game);
  if (!loaded.game) {
    r.error = loaded.error;
    return r;
  }
  r.warnings = loaded.warnings;
  // Points into loaded.texts, which must not grow or be reordered from here on.
  std::map<std::string, GameText*> byContext;
  for (GameText& t : loaded.texts) byContext[t.context] = &t;

  // Every translation converted and checked before anything is put in.
  struct Pending {
    GameText* text;
    std::string cp932;
    std::string where;
  };
  std::vector<Pending> pending;
  for (const auto& [poName, po] : catalogues) {
    for (const PoEntry& e : po.entries) {
      const std::string where = poName + ":" + std::to_string(e.line);
      // Tested before the lookup, so an untranslated or fuzzy entry with an unknown context causes
      // no warning.
      if (e.fuzzy || e.str.empty()) continue;
      auto it = byContext.find(e.context);
      if (it == byContext.end()) {
        r.warnings.push_back(where + ": \"" + e.context + "\" is not a text of this game; skipped");
        continue;
      }
      GameText& t = *it->second;
      const std::optional<std::string> cp932 = platform::Utf8ToCp932Strict(e.str);
      if (!cp932) {
        r.error = where + ": " + e.context + ": Shift-JIS has no character for \"" +
                  FirstUnmapped(e.str) + "\"";
        return r;
      }
      // Counted in Shift-JIS, not in the PO file's UTF-8. Ten full-width kana are 30 bytes in
      // UTF-8 but 20 here: they fit a monster name (20) and are refused for an item name (19).
      if (static_cast<int>(cp932->size()) > t.capacity) {
        r.error = where + ": " + e.context + ": " + std::to_string(cp932->size()) +
                  " bytes in Shift-JIS; the field holds " + std::to_string(t.capacity);
        return r;
      }
      // Such a byte can come from the escape \000, which the PO reader decodes.
      if (cp932->find('\0') != std::string::npos) {
        r.error = where + ": " + e.context + ": a NUL character cannot stand in a game text";
        return r;
      }
      // Inn and shop texts are also Shown::Line but consist of several lines, so system texts are
      // told apart by their context prefix instead.
      if ((t.shown == Shown::Name || t.context.rfind("system text", 0) == 0) &&
          cp932->find('\n') != std::string::npos) {
        r.error = where + ": " + e.context + ": a line feed cannot stand in this text";
        return r;
      }
      // An unchanged text is not counted and does not mark its file for rewriting.
      if (*cp932 == t.original) continue;
      pending.push_back({&t, *cp932, where});
    }
  }
  // Stored in catalogue order, so when two catalogues translate the same context, the later one
  // stands.
  for (Pending& p : pending) p.text->store(p.cp932);

  // Fit checks against the game as translated.
  LongestValues values;
  // Gathered after the stores, so that codes expand to the translated names; heroes without a
  // translation supply their original ones.
  for (const data::HeroRecord& h : loaded.game->project.heroes)
    values.heroNames.emplace_back(h.name.View());
  values.currency = std::string(loaded.game->project.currency.View());
  if (!pending.empty()) {
    FitChecker fit;
    for (const Pending& p : pending)
      if (auto why = fit.Check(*p.text, p.cp932, values))
        r.warnings.push_back(p.where + ": " + p.text->context + " does not fit: " + *why);
  }

  // The whole game is copied first and the changed files are then written over their copies. The
  // other order would make the copy fail on files already there.
  if (!CopyFolder(game, out, r.error)) return r;
  for (const std::string& name : loaded.game->changed) {
    if (!WriteBytes(out / name, FileBytes(*loaded.game, name))) {
      r.error = (out / name).string() + ": cannot be written";
      return r;
    }
  }
  r.translated = static_cast<int>(pending.size());
  r.ok = true;
  return r;
}

TranslateResult TranslateGame(const fs::path& game, const PoCatalogue& po,
                              const std::string& poName, const fs::path& out) {
  return TranslateGame(game, {{poName, po}}, out);
}

}  // namespace texts
