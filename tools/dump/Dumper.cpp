// The decompiler: each data file read with the data library and written out
// as source statements that cover every stored byte.
#include "tools/dump/Dumper.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "game/data/Database.h"
#include "game/data/EventFile.h"
#include "game/data/MonsterPicture.h"
#include "game/data/ProjectFile.h"
#include "game/data/SaveFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tools/pack/Bmp.h"
#include "tools/pack/Compiler.h"
#include "tools/pack/Events.h"
#include "tools/pack/Fields.h"
#include "tools/pack/SaveSource.h"
#include "tools/pack/SourceText.h"

namespace fs = std::filesystem;

namespace dump {

namespace {

using pack::Bytes;
using pack::FixedFieldText;
using pack::HexBytes;
using pack::ListText;
using pack::QuoteCp932;
using pack::QuoteUtf8;

// Changes just the ASCII letters A to Z, independent of the locale; other bytes pass through as
// they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The suffix must be given in lower case, since s alone is lowered before the comparison. A string
// shorter than the suffix gives false before substr could be reached with a wrapped position.
bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == suffix;
}

std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// The terminator is spelled out when it is something other than a newline, so that the exact byte
// can be restored: a line ended by byte 13 gets term=13 after its quoted text.
std::string LineText(const data::Line& l) {
  std::string out = QuoteCp932(l.text);
  if (l.terminator != '\n') out += " term=" + std::to_string(l.terminator);
  return out;
}

// Tells the writers below which fixed arrays can be left out of the source.
template <size_t N>
bool AllZero(const std::array<uint8_t, N>& a) {
  return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
}

// Turns one game folder into a source folder. Run hands each top-level file to the method for its
// kind; that method returns true once it has written a source, or false to have Run copy the file
// unchanged into files/. Failures to read or write are thrown. The result is held by reference, so
// warnings and the list of written files outlast an exception.
class Dumper {
 public:
  Dumper(const fs::path& game, const fs::path& source, DumpResult& r)
      : game_(game), src_(source), r_(r) {}

  // Works in three steps: list the files, index what events can refer to, then write sources.
  // Files in subfolders are kept apart, since the format methods handle top-level names alone.
  void Run() {
    std::vector<std::string> top;
    std::vector<fs::path> nested;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(game_, ec)) {
      if (e.is_directory()) continue;
      // Such entries are left out here and also in DumpGame's count of the originals; the two
      // tests must agree or the counts will differ.
      if (!e.is_regular_file()) {
        r_.warnings.push_back(fs::relative(e.path(), game_).generic_string() +
                              " is not a regular file; skipped");
        continue;
      }
      const fs::path rel = fs::relative(e.path(), game_);
      if (rel.has_parent_path())
        nested.push_back(rel);
      else
        top.push_back(rel.string());
    }
    // If the folder cannot be opened, the iterator starts at its end and the loop does nothing, so
    // the error has to be picked up here.
    if (ec) throw std::runtime_error(game_.string() + ": cannot be listed");
    // Sorting makes the result independent of the order the file system lists names in. It also
    // settles which spelling is claimed first below: CHARA.DAT sorts before chara.dat, so the
    // first is converted and the second copied.
    std::sort(top.begin(), top.end());
    std::sort(nested.begin(), nested.end());

    // The player takes the project file found last; the others are plain files.
    std::string project;
    for (const std::string& n : top)
      if (EndsWithNoCase(n, ".rpg")) project = n;
    // The index must be complete before the loop below, because Event checks references against it
    // and event files can sort ahead of the data they name: eve00012.dat comes before item.dat.
    IndexGame(top, project);

    std::set<std::string> taken;  // lower-case names a source file already reproduces
    // Returns false for a name that differs from an earlier one just in case. It marks the name as
    // a side effect, so each branch below tests the kind of file first; a claim made by a branch
    // that does not apply would block the right one.
    auto claim = [&](const std::string& n) { return taken.insert(Lower(n)).second; };
    for (const std::string& n : top) {
      const std::string low = Lower(n);
      bool done = false;
      if (n == project)
        done = ProjectFile(n);
      else if (low == "chara.dat" && claim(n))
        done = Monsters(n);
      else if (low == "item.dat" && claim(n))
        done = Items(n);
      else if (low == "magic.dat" && claim(n))
        done = Magic(n);
      else if (low == "eparty.dat" && claim(n))
        done = Parties(n);
      else if (low == "monstpic.dat" && claim(n))
        done = Pictures(n);
      else if (low == "strings.dat" && claim(n))
        done = Strings(n);
      else if (EndsWithNoCase(n, ".atr") && claim(n))
        done = TileSet(n);
      else if (int ev = 0; pack::EventFileNumber(n, ev))
        done = Event(n, ev);
      else if (EndsWithNoCase(n, ".bmp") && claim(n))
        done = CopyTo("art/" + n, n);
      else if (EndsWithNoCase(n, ".sav") && claim(n))
        done = Save(n);
      // Reached with done false by unknown kinds, by second spellings of a name and by files whose
      // method declined them.
      if (!done) CopyTo("files/" + n, n);
    }
    for (const fs::path& p : nested) CopyTo("files/" + p.generic_string(), p.generic_string());
    // True both when there is no *.rpg file and when ProjectFile could not read the one chosen.
    // The second case has its own warning already, so just the first adds one here. Either way
    // game.txt gets written.
    if (!projectWritten_) {
      if (project.empty()) r_.warnings.push_back("the folder has no *.rpg project file");
      Write("game.txt",
            "# Game source written by kivora-dump: the folder has no readable project "
            "file.\nproject-file none\n");
    }
  }

 private:
  // What the game holds that its events name, as the packer will see it.
  void IndexGame(const std::vector<std::string>& top, const std::string& project) {
    // The entries of index_ are set one by one as their files turn up, so a file the folder lacks
    // leaves its entry as it was. The project is entered only if it can be read.
    for (const std::string& n : top) {
      const std::string low = Lower(n);
      if (n == project && data::ReadProjectFile(Read(n), indexProject_)) {
        index_.project = &indexProject_;
      } else if (low == "eparty.dat") {
        data::ReadEnemyPartyFile(Read(n), indexParties_);
        index_.parties = &indexParties_;
      } else if (low == "item.dat") {
        data::ReadItemFile(Read(n), indexItems_);
        index_.items = &indexItems_;
      }
    }
    // Event names may carry a folder, so just the part after the last backslash is looked up:
    // bgm\a.mid is searched as a.mid. In CP932 the backslash's byte value can also be the second
    // half of a two-byte character, hence the search for a single-byte one; a plain search could
    // cut a character in two.
    index_.hasFile = [this](std::string_view cp932) {
      const size_t slash = platform::FindLastSingleByte(cp932, '\\');
      const std::string_view tail =
          slash == std::string_view::npos ? cp932 : cp932.substr(slash + 1);
      return platform::ResolveInFolder(game_.string(), tail).has_value();
    };
  }

  // Throws instead of returning an empty result, so an unreadable file ends the whole dump with an
  // error and is not mistaken for an empty one.
  Bytes Read(const std::string& name) {
    auto b = platform::ReadWholeFile((game_ / name).string());
    if (!b) throw std::runtime_error((game_ / name).string() + ": cannot be read");
    return *b;
  }

  void Write(const std::string& rel, const std::string& text) {
    WriteBytes(rel, Bytes(text.begin(), text.end()));
  }
  // All output passes through here. The path is relative to the source folder, and it enters the
  // written list after the write has succeeded.
  void WriteBytes(const std::string& rel, const Bytes& bytes) {
    const fs::path target = src_ / rel;
    std::error_code ec;
    // The error code is ignored on purpose of flow: if the folder could not be made, the write
    // that follows fails and throws with the target's name.
    fs::create_directories(target.parent_path(), ec);
    if (!platform::WriteWholeFile(target.string(), bytes))
      throw std::runtime_error(target.string() + ": cannot be written");
    r_.written.push_back(rel);
  }
  // Copies byte for byte. It returns true so that Run can use it like the methods that write a
  // source.
  bool CopyTo(const std::string& rel, const std::string& name) {
    WriteBytes(rel, Read(name));
    return true;
  }

  // A saved game: saves/STEM.txt, naming its file so the case stays.
  bool Save(const std::string& name) {
    // Run has checked the four-character extension in any case, so cutting four characters leaves
    // the stem.
    std::string stem = name.substr(0, name.size() - 4);
    std::string rel = "saves/" + stem + ".txt";
    for (int n = 2; savesWritten_.count(Lower(rel)); ++n)
      rel = "saves/" + stem + "-" + std::to_string(n) + ".txt";
    savesWritten_.insert(Lower(rel));
    Write(rel, pack::SaveSourceText(Read(name), name));
    return true;
  }

  // ---- the project file ----

  bool ProjectFile(const std::string& name) {
    // Writes game.txt and one file per map. The text is collected in memory and written last,
    // since the map-order line depends on all the maps having been seen. Values equal to the ones
    // tested for are left out.
    const Bytes bytes = Read(name);
    data::ProjectFile p;
    if (!data::ReadProjectFile(bytes, p)) {
      r_.warnings.push_back(name + " ends before its start position; copied into files/ unchanged");
      return false;
    }
    std::ostringstream o;
    o << "# Game source written by kivora-dump.\n";
    if (name != "game.rpg") o << "project-file " << QuoteUtf8(name) << "\n";
    if (!AllZero(p.header))
      o << "header " << FixedFieldText(p.header.data(), p.header.size()) << "\n";
    o << "version " << FixedFieldText(p.version.data(), p.version.size()) << "\n\n";
    o << "# system music: slot \"file\" (balance, volume reduction, target, rate in 70 Hz steps)\n";
    for (size_t i = 0; i < p.MusicEntriesStored(); ++i) {
      const data::SystemMusicEntry& e = p.musicEntries[i];
      o << "music " << pack::kMusicSlotNames[i] << " " << LineText(e.name);
      if (e.balance() != 50) o << " balance=" << e.balance();
      if (e.volumeReduction() != 10) o << " reduction=" << e.volumeReduction();
      if (e.target() != 0) o << " target=" << e.target();
      if (e.rateSteps() != 0) o << " rate=" << e.rateSteps();
      // Bits 2 to 15 of param2 are written when they differ from 0xA0, as they would be lost
      // otherwise. With param2 0xA1 the masked value is 0xA0 and nothing is added; 0x1A1 gives
      // extra=0x000001A0.
      if ((e.param2 & 0xFFFC) != 0xA0) o << " extra=" << Hex32(e.param2 & 0xFFFC);
      o << "\n";
    }
    o << "\ntransitions " << p.transitionEffects[0] << " " << p.transitionEffects[1] << " "
      << p.transitionEffects[2] << "\n";
    o << "currency " << FixedFieldText(p.currency.bytes.data(), p.currency.bytes.size()) << "\n";
    o << "item-cap " << p.itemCap << "\n";
    o << "message-wait " << p.messageWait() << "\n";
    o << "translucent-windows " << (p.translucentWindows() ? "yes" : "no") << "\n";
    o << "save-allowed " << (p.saveAllowed() ? "yes" : "no") << "\n";
    // The bits above the lowest 18 are kept as a raw number: a system word of 0x00040001 gives
    // system-bits 0x00040000.
    if (p.systemWord & ~0x3FFFFu) o << "system-bits " << Hex32(p.systemWord & ~0x3FFFFu) << "\n";
    o << "\nstart " << p.startMap << " " << p.startX << " " << p.startY << "\n";
    o << "start-gold " << p.startingGold << "\n";
    for (size_t i = 0; i < p.startingItems.size(); ++i)
      if (p.startingItems[i]) o << "start-item " << i << " " << p.startingItems[i] << "\n";
    if (!p.trailing.empty()) o << "trailing " << HexBytes(p.trailing) << "\n";

    for (size_t i = 0; i < p.heroes.size(); ++i) Hero(o, static_cast<int>(i), p.heroes[i]);

    // Maps: one file each, named by number; repeats get a suffix.
    std::vector<std::string> stems;
    // Counts how often each map number has occurred. The first map 3 becomes 003 and the second
    // 003-2, so neither overwrites the other's file.
    std::map<uint32_t, int> uses;
    bool ordered = true;
    int64_t last = -1;
    for (const data::MapRecord& m : p.maps) {
      if (m.truncated) continue;  // its bytes are in `trailing`
      const int use = ++uses[m.number];
      char stem[32];
      std::snprintf(stem, sizeof stem, "%03u", m.number);
      std::string s = stem;
      if (use > 1) s += "-" + std::to_string(use);
      // Map order goes without saying only while the numbers strictly rise. Maps stored as 1, 3, 2
      // clear the flag at the 2, and the line map-order 001 003 002 is written. Starting last at
      // -1 lets map 0 come first.
      if (use > 1 || static_cast<int64_t>(m.number) <= last) ordered = false;
      last = m.number;
      stems.push_back(s);
      Map(s, m);
    }
    if (!ordered) {
      o << "\n# the maps in the order the project file stores them\nmap-order";
      for (const std::string& s : stems) o << " " << s;
      o << "\n";
    }
    Write("game.txt", o.str());
    // Set after the write, so that Run does not replace game.txt with its placeholder.
    projectWritten_ = true;
    return true;
  }

  void Hero(std::ostringstream& o, int n, const data::HeroRecord& h) {
    // A record equal to a default-built one gets no entry at all. For the others, fields are
    // compared with a base whose equipment slots are all kNoEquipment, so a hero with nothing
    // equipped has no equipment line, while any other set of slots is written in full.
    if (h == data::HeroRecord()) return;
    data::HeroRecord base;
    base.equipment.fill(data::kNoEquipment);
    o << "\nhero " << n << "\n";
    if (h.name != base.name)
      o << "  name " << FixedFieldText(h.name.bytes.data(), h.name.bytes.size()) << "\n";
    for (const auto& f : pack::HeroFields()) {
      if (f.get(h) == f.get(base)) continue;
      o << "  " << f.key << " ";
      // Just the value 1 is worded as yes; another value that differs from the base keeps its
      // number and so is not lost.
      if (std::string(f.key) == "in-party" && f.get(h) == 1)
        o << "yes\n";
      else
        o << f.get(h) << "\n";
    }
    for (int t = 0; t < 5; ++t) {
      // The five growth curves lie one after another in a single array, 100 bytes each: curve 2
      // takes bytes 200 to 299. A curve of zeros is left out.
      const uint8_t* g = h.growth.data() + 100 * t;
      if (std::any_of(g, g + 100, [](uint8_t b) { return b != 0; }))
        o << "  growth " << pack::kGrowthNames[t] << " " << ListText(g, 100) << "\n";
    }
    if (!AllZero(h.editorData))
      o << "  editor-data " << HexBytes(h.editorData.data(), h.editorData.size()) << "\n";
    if (h.equipment != base.equipment) {
      o << "  equipment";
      for (uint8_t e : h.equipment)
        o << " " << (e == data::kNoEquipment ? std::string("none") : std::to_string(e));
      o << "\n";
    }
    if (!AllZero(h.magicLevels))
      o << "  magic-levels " << ListText(h.magicLevels.data(), 100) << "\n";
    if (!AllZero(h.magicEffectiveness))
      o << "  magic-effectiveness " << ListText(h.magicEffectiveness.data(), 100) << "\n";
  }

  void Map(const std::string& stem, const data::MapRecord& m) {
    std::ostringstream o;
    const data::MapRecord base;
    o << "# map " << m.number << "\n";
    o << "name " << FixedFieldText(m.name.bytes.data(), m.name.bytes.size()) << "\n";
    static const char* const kKinds[] = {"bounded", "looping", "area"};
    // A kind beyond the three named ones is written as its number, which also keeps the index
    // within the table.
    o << "kind " << (m.kind < 3 ? std::string(kKinds[m.kind]) : std::to_string(m.kind)) << "\n";
    o << "size " << m.width << " " << m.height << "\n";
    if (m.areaX != base.areaX || m.areaY != base.areaY)
      o << "area " << m.areaX << " " << m.areaY << "\n";
    if (m.destinationMap != base.destinationMap || m.destinationX != base.destinationX ||
        m.destinationY != base.destinationY)
      o << "destination " << m.destinationMap << " " << m.destinationX << " " << m.destinationY
        << "\n";
    if (m.nextSibling) o << "next-sibling " << m.nextSibling << "\n";
    if (m.firstChild) o << "first-child " << m.firstChild << "\n";
    if (m.reserved1) o << "reserved1 " << m.reserved1 << "\n";
    if (m.reserved2) o << "reserved2 " << m.reserved2 << "\n";
    // Encounter lines carry no slot number, so their position has to tell it. With slots 0 and 3
    // filled, four lines are written, the empty slots 1 and 2 among them; empty slots after the
    // last filled one are dropped.
    int lastEncounter = -1;
    for (int i = 0; i < 10; ++i)
      if (m.encounters[i]) lastEncounter = i;
    for (int i = 0; i <= lastEncounter; ++i)
      o << "encounter " << data::MapRecord::EncounterParty(m.encounters[i]) << " "
        << data::MapRecord::EncounterSteps(m.encounters[i]) << "\n";
    // Area maps get no tile sets, grid or layer bytes.
    if (m.kind != data::kMapArea) {
      for (int i = 0; i < 4; ++i)
        o << "tileset " << i << " " << LineText(m.tileSetNames[i]) << "\n";
      const size_t n = static_cast<size_t>(m.width) * m.height;
      if (n > 0) Grids(o, m);
      if (m.storedTileLayer) o << "tile-layer-bytes " << HexBytes(*m.storedTileLayer) << "\n";
      if (m.storedEventLayer) o << "event-layer-bytes " << HexBytes(*m.storedEventLayer) << "\n";
    }
    Write("maps/" + stem + ".txt", o.str());
  }

  // Each cell holds a tile number in its low 16 bits and a second value in its high 16 bits:
  // 0x00030011 is tile 17 with value 3. The tiles are written as a grid, one character per cell if
  // the characters suffice and numbers if not; nonzero high halves follow as place lines.
  void Grids(std::ostringstream& o, const data::MapRecord& m) {
    static const std::string kPool =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;-=+*~^!$%&()<>?@[]_{|}/"
        "'`";
    const size_t n = static_cast<size_t>(m.width) * m.height;
    std::map<uint32_t, char> legend;
    std::vector<uint32_t> order;
    for (size_t i = 0; i < n; ++i) {
      // Cells missing from a short array count as tile 0, so the grid still has width times height
      // entries.
      const uint32_t t = i < m.cells.size() ? m.cells[i] & 0xFFFF : 0;
      // Characters are given out in order of first appearance. The pool has 91, and the limit lets
      // one tile more into the legend: the 92nd gets character 0, which stops further growth and
      // makes useLegend false below.
      if (!legend.count(t) && legend.size() <= kPool.size()) {
        if (legend.size() < kPool.size())
          legend[t] = kPool[legend.size()];
        else
          legend[t] = 0;
        order.push_back(t);
      }
    }
    const bool useLegend =
        legend.size() <= kPool.size() &&
        std::none_of(legend.begin(), legend.end(), [](const auto& e) { return e.second == 0; });
    auto tileAt = [&](size_t i) { return i < m.cells.size() ? m.cells[i] & 0xFFFF : 0; };
    if (useLegend) {
      for (uint32_t t : order) o << "legend " << legend[t] << " " << t << "\n";
      o << "tiles\n";
      for (int y = 0; y < m.height; ++y) {
        std::string row;
        for (int x = 0; x < m.width; ++x)
          row += legend[tileAt(static_cast<size_t>(y) * m.width + x)];
        o << row << "\n";
      }
    } else {
      o << "tiles\n";
      for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x)
          o << (x ? " " : "") << tileAt(static_cast<size_t>(y) * m.width + x);
        o << "\n";
      }
    }
    // Turns the cell index back into column and row: on a map 20 wide, cell 45 is written as
    // column 5, row 2. High halves of 0 have no line, and the second bound keeps a short array
    // from being overrun.
    for (size_t i = 0; i < n && i < m.cells.size(); ++i)
      if (m.cells[i] >> 16)
        o << "place " << (m.cells[i] >> 16) << " " << i % m.width << " " << i / m.width << "\n";
  }

  // ---- tile attributes ----

  bool TileSet(const std::string& name) {
    // The 256 terrain values are written as a 16 by 16 table. File name, size and extra bytes
    // appear just when they differ from the usual: a set named A.atr gets a file line, A.ATR does
    // not.
    data::TileAttributeFile atr;
    data::ReadTileAttributeFile(Read(name), atr);
    const std::string stem = name.substr(0, name.size() - 4);
    std::ostringstream o;
    o << "# terrain kinds of the 256 tiles of the set, 16 to a line\n";
    if (name != stem + ".ATR") o << "file " << QuoteUtf8(name) << "\n";
    if (atr.storedSize != data::kTilesPerSet) o << "size " << atr.storedSize << "\n";
    for (int row = 0; row < 16; ++row) {
      o << "terrain";
      // The cast makes the stream print a number, where a byte-sized value would come out as a
      // character.
      for (int i = 0; i < 16; ++i) o << " " << static_cast<int>(atr.terrain[row * 16 + i]);
      o << "\n";
    }
    if (!atr.extra.empty()) o << "extra " << HexBytes(atr.extra) << "\n";
    const std::string rel = "tilesets/" + stem + ".txt";
    if (fs::exists(src_ / rel)) return false;  // two names that differ only in the extension's case
    Write(rel, o.str());
    return true;
  }

  // ---- event files ----

  bool Event(const std::string& name, int number) {
    // The source is named by number, not by the file's spelling: number 12 gives
    // events/e00012.txt.
    char rel[40];
    std::snprintf(rel, sizeof rel, "events/e%05d.txt", number);
    // Two names of one number ("eve00012.dat", "eve012.dat"): the second is copied.
    if (fs::exists(src_ / rel)) return false;
    const Bytes bytes = Read(name);
    // A command whose name the packer would refuse (it names what the game
    // lacks, so it does nothing) stays a raw record.
    std::set<std::pair<int, size_t>> keepRaw;
    data::EventFile e;
    // If the file does not read cleanly, no references are checked and the set stays empty;
    // EventSourceText then decides from the bytes whether a source is possible.
    if (data::ReadEventFile(bytes, e) == data::EventReadResult::Ok) {
      // Problems that are not fatal leave the command in its readable form. The page and the index
      // within it identify a command.
      for (const pack::ReferenceProblem& p : pack::CheckEventReferences(e, index_))
        if (p.fatal) keepRaw.insert({p.page, p.index});
    }
    const auto text = pack::EventSourceText(bytes, name, number, keepRaw);
    if (!text) {
      r_.warnings.push_back(name +
                            " is damaged (its source would not give the same bytes back); "
                            "copied into files/ unchanged");
      return false;
    }
    Write(rel, *text);
    return true;
  }

  // ---- databases ----

  template <class F>
  void Header(std::ostringstream& o, const std::string& name, const char* defaultName,
              const F& file, size_t full) {
    // Shared start of the database sources. The name is compared exactly, so item.dat in place of
    // ITEM.DAT gets a file line. A record count other than the full one is written too, because
    // the entries that follow skip blank records and could not show where the file ended.
    if (name != defaultName) o << "file " << QuoteUtf8(name) << "\n";
    if (file.storedCount != full) o << "records " << file.storedCount << "\n";
    if (!file.extra.empty()) o << "extra " << HexBytes(file.extra) << "\n";
  }

  bool Monsters(const std::string& name) {
    data::MonsterFile file;
    data::ReadMonsterFile(Read(name), file);
    std::ostringstream o;
    o << "# monsters (CHARA.DAT)\n";
    Header(o, name, "CHARA.DAT", file, data::kMonsterCount);
    for (size_t i = 0; i < file.records.size(); ++i) {
      const data::Battler& b = file.records[i];
      // Blank records are skipped, which is why each entry states its number. Within an entry,
      // zero fields are skipped as well.
      if (b == data::Battler()) continue;
      o << "\nmonster " << i << "\n";
      o << "  name " << FixedFieldText(b.name.bytes.data(), b.name.bytes.size()) << "\n";
      for (const auto& f : pack::BattlerFields())
        if (f.get(b)) o << "  " << f.key << " " << f.get(b) << "\n";
      if (b.drop) o << "  drop " << b.dropItem() << " " << b.dropChance() << "\n";
      if (!AllZero(b.magicEffectiveness))
        o << "  effectiveness " << ListText(b.magicEffectiveness.data(), 100) << "\n";
      if (!AllZero(b.actions)) o << "  actions " << ListText(b.actions.data(), 10) << "\n";
    }
    Write("db/monsters.txt", o.str());
    return true;
  }

  bool Items(const std::string& name) {
    data::ItemFile file;
    data::ReadItemFile(Read(name), file);
    std::ostringstream o;
    o << "# items (ITEM.DAT)\n";
    Header(o, name, "ITEM.DAT", file, data::kItemCount);
    for (size_t i = 0; i < file.records.size(); ++i) {
      const data::ItemRecord& r = file.records[i];
      if (r == data::ItemRecord()) continue;
      o << "\nitem " << i << "\n";
      o << "  name " << FixedFieldText(r.name.bytes.data(), r.name.bytes.size()) << "\n";
      // Three forms of one number: the first 18 kinds have names, kinds from kItemCastsMagic on
      // are written as casts with the distance from it (kItemCastsMagic + 5 gives casts 5), and
      // the rest, negative ones included, stay plain numbers.
      if (r.kind >= 0 && r.kind < 18)
        o << "  kind " << pack::kItemKindNames[r.kind] << "\n";
      else if (r.kind >= data::kItemCastsMagic)
        o << "  kind casts " << r.kind - data::kItemCastsMagic << "\n";
      else
        o << "  kind " << r.kind << "\n";
      for (const auto& f : pack::ItemFields())
        if (f.get(r)) o << "  " << f.key << " " << f.get(r) << "\n";
      // Taken as unsigned 16 bits, so a negative value does not spread ones into higher bits. A
      // mask within the low eight bits becomes a list of bit numbers: 0x0005 gives equip 0 2. With
      // a higher bit set the whole mask is written raw: 0x0105 gives equip-mask 0x00000105.
      const uint16_t mask = static_cast<uint16_t>(r.equipMask);
      if (mask && !(mask & 0xFF00)) {
        o << "  equip";
        for (int h = 0; h < 8; ++h)
          if (mask & (1 << h)) o << " " << h;
        o << "\n";
      } else if (mask) {
        o << "  equip-mask " << Hex32(mask) << "\n";
      }
    }
    Write("db/items.txt", o.str());
    return true;
  }

  bool Magic(const std::string& name) {
    data::MagicFile file;
    data::ReadMagicFile(Read(name), file);
    std::ostringstream o;
    o << "# magic (MAGIC.DAT)\n";
    Header(o, name, "MAGIC.DAT", file, data::kMagicCount);
    for (size_t i = 0; i < file.records.size(); ++i) {
      const data::MagicRecord& r = file.records[i];
      if (r == data::MagicRecord()) continue;
      o << "\nmagic " << i << "\n";
      o << "  name " << FixedFieldText(r.name.bytes.data(), r.name.bytes.size()) << "\n";
      // Kinds outside the 22 named ones, negative ones included, are written as numbers and do not
      // index the table.
      if (r.kind >= 0 && r.kind < 22)
        o << "  kind " << pack::kMagicKindNames[r.kind] << "\n";
      else
        o << "  kind " << r.kind << "\n";
      for (const auto& f : pack::MagicFields())
        if (f.get(r)) o << "  " << f.key << " " << f.get(r) << "\n";
    }
    Write("db/magic.txt", o.str());
    return true;
  }

  bool Parties(const std::string& name) {
    data::EnemyPartyFile file;
    data::ReadEnemyPartyFile(Read(name), file);
    std::ostringstream o;
    o << "# enemy parties (EPARTY.DAT), numbered from 1; monster NUMBER X Y per slot\n";
    Header(o, name, "EPARTY.DAT", file, data::kEnemyPartyCount);
    for (size_t i = 0; i < file.records.size(); ++i) {
      const data::EnemyParty& r = file.records[i];
      if (r == data::EnemyParty()) continue;
      o << "\nparty " << i + 1 << "\n";
      // Written one higher than stored, like the party number. The sum is unsigned and wraps, so a
      // stored 0 gives 1 and a stored -1 gives 0.
      o << "  background " << static_cast<uint32_t>(r.background) + 1 << "\n";
      if (r.terrain) o << "  terrain " << r.terrain << "\n";
      // Slots past the used ones may still hold data, so the number of lines is raised to the last
      // slot that is not blank. If SlotsUsed gives 2 but slot 4 is filled, five monster lines are
      // written, and a stored count of 2 then needs its own count line.
      int slots = r.SlotsUsed();
      for (int s = 0; s < 10; ++s)
        if (r.slots[s] != data::EnemySlot()) slots = std::max(slots, s + 1);
      if (r.count != slots) o << "  count " << r.count << "\n";
      for (int s = 0; s < slots; ++s)
        o << "  monster " << r.slots[s].monster << " " << r.slots[s].x << " " << r.slots[s].y
          << "\n";
    }
    Write("db/parties.txt", o.str());
    return true;
  }

  bool Pictures(const std::string& name) {
    data::MonsterPictureFile file;
    data::ReadMonsterPictureFile(Read(name), file);
    std::ostringstream o;
    o << "# monster pictures (MONSTPIC.DAT): picture n is shown for monster n\n";
    if (name != "MONSTPIC.DAT") o << "file " << QuoteUtf8(name) << "\n";
    for (size_t i = 0; i < file.pictures.size(); ++i) {
      const data::MonsterPicture& pic = file.pictures[i];
      char rel[48];
      // The path in db/pictures.txt is relative to art/, where the image itself goes: picture 7 is
      // stored as art/monsters/007.bmp and listed as monsters/007.bmp.
      std::snprintf(rel, sizeof rel, "monsters/%03zu.bmp", i);
      WriteBytes(std::string("art/") + rel,
                 pack::WriteBmp8Stored(pic.width, pic.height, pic.pixels, pic.palette));
      o << "picture " << i << " " << QuoteUtf8(rel) << "\n";
    }
    if (!file.trailing.empty()) o << "trailing " << HexBytes(file.trailing) << "\n";
    Write("db/pictures.txt", o.str());
    return true;
  }

  bool Strings(const std::string& name) {
    data::SystemText text;
    data::ReadSystemText(Read(name), text);
    const data::SystemText defaults;
    std::ostringstream o;
    o << "# system texts that differ from the built-in ones: NUMBER \"text\"\n";
    if (name != "strings.dat") o << "file " << QuoteUtf8(name) << "\n";
    if (text.linesStored != data::kSystemTextCount) o << "lines " << text.linesStored << "\n";
    // Both limits matter: a file with fewer lines than the table has nothing to compare beyond its
    // end, and one with more must not index past the table. The lines count above records either
    // case.
    for (size_t n = 0; n < text.linesStored && n < data::kSystemTextCount; ++n)
      if (!(text.entries[n] == defaults.entries[n]))
        o << n << " " << LineText(text.entries[n]) << "\n";
    if (!text.trailing.empty()) o << "trailing " << HexBytes(text.trailing) << "\n";
    Write("strings.txt", o.str());
    return true;
  }

  fs::path game_;
  fs::path src_;
  DumpResult& r_;
  // These three hold the data that index_ points at, so they must live as long as it does and are
  // filled by IndexGame alone.
  data::ProjectFile indexProject_;
  data::EnemyPartyFile indexParties_;
  data::ItemFile indexItems_;
  pack::GameIndex index_;
  bool projectWritten_ = false;
  std::set<std::string> savesWritten_;  // lower-case source names under saves/
};

}  // namespace

// Converts a single saved game without a game folder. An existing target is refused, and the
// result is ok just after the source has been compiled back to identical bytes and written.
DumpResult DumpSaveFile(const std::string& saveFile, const std::string& sourceFile) {
  DumpResult r;
  std::error_code ec;
  if (fs::exists(sourceFile, ec)) {
    r.error = sourceFile + ": exists already; name a new file";
    return r;
  }
  const std::optional<Bytes> bytes = platform::ReadWholeFile(saveFile, data::kMaxSaveFileSize);
  if (!bytes) {
    r.error = saveFile + ": cannot be read";
    return r;
  }
  const std::string text = pack::SaveSourceText(*bytes);
  // Compile before writing: a source that would not give the same file back
  // is never handed out.
  try {
    pack::SourceFile f = pack::SourceFile::FromText(text, fs::path(sourceFile).filename().string());
    if (pack::CompileSaveSource(f).bytes != *bytes) {
      r.error = saveFile + ": the written source does not reproduce this file exactly";
      return r;
    }
  } catch (const std::exception& e) {
    r.error = std::string("the written source does not compile: ") + e.what();
    return r;
  }
  // The text goes out as bytes, so what lands in the file is what was compiled above.
  if (!platform::WriteWholeFile(sourceFile, Bytes(text.begin(), text.end()))) {
    r.error = sourceFile + ": cannot be written";
    return r;
  }
  r.written.push_back(sourceFile);
  r.ok = true;
  return r;
}

// Refuses an unsuitable target, writes the sources, then proves them by compiling them in memory
// and comparing with the game folder. An error after the writing has begun leaves the files
// written so far in place, with ok not set.
DumpResult DumpGame(const std::string& gameDir, const std::string& sourceDir) {
  DumpResult r;
  std::error_code ec;
  if (!fs::is_directory(gameDir, ec)) {
    r.error = gameDir + ": is not a folder";
    return r;
  }
  // A missing folder is fine, as writing creates it. An existing one must be empty also because
  // Event and TileSet take a source already there for one written in this run and decline the
  // file.
  if (fs::exists(sourceDir, ec) &&
      !(fs::is_directory(sourceDir, ec) && fs::is_empty(sourceDir, ec))) {
    r.error = sourceDir + ": exists and is not an empty folder (nothing is overwritten)";
    return r;
  }
  try {
    Dumper d(gameDir, sourceDir, r);
    d.Run();
  } catch (const std::exception& e) {
    r.error = e.what();
    return r;
  }

  // Compile what was written and compare: a dump that would not give the
  // same files back is reported, never passed off as done.
  std::map<std::string, pack::Bytes> files;
  pack::CompileResult c;
  if (!pack::CompileToMemory(sourceDir, files, c)) {
    r.error = "the written source does not compile: " + c.error;
    return r;
  }
  size_t originals = 0;
  for (const auto& e : fs::recursive_directory_iterator(gameDir, ec))
    if (e.is_regular_file()) ++originals;
  // The loop below walks the compiled files, so an original that nothing reproduces would go
  // unnoticed there. Equal counts, together with a matching original for each compiled name, rule
  // that out.
  if (files.size() != originals) {
    r.error = "the written source gives " + std::to_string(files.size()) +
              " files back instead of " + std::to_string(originals);
    return r;
  }
  for (const auto& [name, bytes] : files) {
    // A compiled file with no original of that name fails here just like one with different bytes.
    auto original = platform::ReadWholeFile((fs::path(gameDir) / name).string());
    if (!original || *original != bytes) {
      r.error = name + ": the written source does not reproduce this file exactly";
      return r;
    }
  }
  r.ok = true;
  return r;
}

}  // namespace dump
