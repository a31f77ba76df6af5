// The game compiler: source statements into the records of the data library,
// which then writes every file exactly as the player reads it.
#include "tools/pack/Compiler.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/data/Database.h"
#include "game/data/EventFile.h"
#include "game/data/MonsterPicture.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tools/pack/Art.h"
#include "tools/pack/Bmp.h"
#include "tools/pack/Events.h"
#include "tools/pack/Fields.h"
#include "tools/pack/MovieRecipe.h"
#include "tools/pack/SaveSource.h"
#ifdef KIVORA_HAVE_PACK_SOUND
#include "tools/pack/sound/SoundCompiler.h"
#include "tools/pack/sound/SoundSources.h"
#endif

namespace fs = std::filesystem;

namespace pack {

namespace {

// Only ASCII letters change. Bytes of a multi-byte character pass through untouched, so two names
// that differ in the case of other letters still count as different.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only the end of the name is lowered, so the suffix has to be given in lower case or it can never
// match.
bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == suffix;
}

// Regular files of a folder (not recursive), sorted by name.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing folder gives an empty list, not an error, which is what makes the source folders
  // read through this function optional.
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  // Directory order differs between systems. Sorting fixes which file is compiled first, and with
  // it the order of warnings and which of two clashing files gets the blame.
  std::sort(out.begin(), out.end());
  return out;
}

Bytes ReadBytes(const fs::path& path, const std::string& display) {
  auto bytes = platform::ReadWholeFile(path.string());
  // The line after this dereferences the result, so it relies on Fail leaving by exception.
  if (!bytes) Fail(display, "cannot be read");
  return *bytes;
}

// Leading decimal digits of a file stem: the number a map or picture file names.
bool LeadingNumber(const std::string& stem, uint32_t& out) {
  // Nine digits at most keep the value within 32 bits. A tenth digit is then not a separator, so
  // the name is refused as a whole instead of being cut.
  size_t n = 0;
  while (n < stem.size() && n < 9 && stem[n] >= '0' && stem[n] <= '9') ++n;
  // The number must end the stem or be followed by '-', '_' or '.': "012-town" gives 12, while
  // "12a" and "town" give nothing and leave out unchanged.
  if (n == 0 || (n < stem.size() && stem[n] != '-' && stem[n] != '_' && stem[n] != '.'))
    return false;
  out = static_cast<uint32_t>(std::stoul(stem.substr(0, n)));
  return true;
}

data::Line ParseLine(Args& a, const char* what) {
  data::Line line;
  // A line feed inside the text is refused because it is the usual terminator and would split the
  // entry in two. The byte that ends the line is kept beside the text, and term= sets it for files
  // that use another one.
  line.text = a.Text(254, what);
  if (line.text.find('\n') != std::string::npos)
    a.Error(std::string(what) + " cannot hold a line feed");
  line.terminator = static_cast<uint8_t>(a.Option("term", '\n', 0, 255));
  return line;
}

// Turns a word into a code: a name yields its position in the table, so the order of the names is
// part of the file format and entries must not be moved. Anything else has to be a number from lo
// to hi, which lets sources state codes that have no name.
int NamedOrNumber(Args& a, const char* const* names, size_t count, int64_t lo, int64_t hi,
                  const char* what) {
  if (a.NextIsQuoted()) a.Error(std::string(what) + " must be a name or a number");
  const std::string w = a.Word(what);
  for (size_t i = 0; i < count; ++i)
    if (w == names[i]) return static_cast<int>(i);
  int64_t v = 0;
  if (!ParseNumber(w, v)) {
    std::string known;
    for (size_t i = 0; i < count; ++i) known += (i ? ", " : "") + std::string(names[i]);
    a.Error("unknown " + std::string(what) + " '" + w + "' (" + known + ", or a number)");
  }
  if (v < lo || v > hi) a.Error(std::string(what) + " " + w + " is out of range");
  // The range is checked in 64 bits before this cast. A map kind may go up to the 32-bit unsigned
  // limit; such a value turns negative here and the cast to uint32_t in MapFile restores it.
  return static_cast<int>(v);
}

// Compiles one source folder into files_, a map from output name to bytes, without touching the
// game folder. Each section parses its sources into a data record, has the data library serialise
// it and hands the bytes to Add, which guards the names. Problems in a source leave through Fail
// or Args::Error as exceptions and end the run; things that are only doubtful go to
// result_.warnings. Use an object for a single Run, since names_, events_ and project_ keep what
// they gathered, and keep files and result alive for as long as it exists.
class Compiler {
 public:
  Compiler(const std::string& sourceDir, std::map<std::string, Bytes>& files, CompileResult& result,
           const std::string& gameDir)
      : src_(sourceDir), files_(files), result_(result), gameDir_(gameDir) {}

  void Run() {
    if (!fs::is_directory(src_)) Fail(src_, "is not a folder");
    if (!fs::exists(src_ / "game.txt"))
      Fail(Display("game.txt"), "is missing (every game source has one)");
    // Reads the maps as well, because they are stored inside the project file. The order of these
    // sections also decides who is named when two sources write the same file: the one that comes
    // later is reported.
    GameFile();
    TileSets();
    Monsters();
    Items();
    Magic();
    Parties();
    Pictures();
    Strings();
    Art();
    Movies();
    RawFiles();
    Events();
    Saves();
    // These three are warnings and not errors, so that an unfinished game can still be packed and
    // tried.
    if (!Has("EPARTY.DAT"))
      result_.warnings.push_back("no db/parties.txt: the player will report EPARTY.DAT missing");
    if (!Has("MONSTPIC.DAT"))
      result_.warnings.push_back("no db/pictures.txt: the player will report MONSTPIC.DAT missing");
    if (!Has("CHARA.BMP"))
      result_.warnings.push_back("no CHARA.BMP: the field has no character sheet");
    // Both checks ask Has and Output what was written, so they must stay behind every section that
    // calls Add. Run earlier, they would report files as missing that a later section makes.
    CheckProject();
    CheckEvents();
  }

 private:
  std::string Display(const std::string& rel) const { return rel; }

  // Names are entered in lower case by Add, so the question has to be put in lower case too.
  bool Has(const std::string& name) const { return names_.count(Lower(name)) != 0; }

  // Every output name is unique regardless of case: the player looks names
  // up without regard to case, so two would be one file to it.
  void Add(const std::string& name, Bytes bytes, const std::string& from) {
    // Every file stays inside the game folder, whatever a source names.
    bool inside = !name.empty() && name[0] != '/';
    // Walks the name one part at a time. "a/b" is checked as "a" and "b"; "a/../b" fails on its
    // second part, and "a/" fails because the loop runs once more and finds an empty part after
    // the slash.
    size_t start = 0;
    while (inside && start <= name.size()) {
      size_t end = name.find('/', start);
      if (end == std::string::npos) end = name.size();
      const std::string part = name.substr(start, end - start);
      if (part.empty() || part == "." || part == "..") inside = false;
      start = end + 1;
    }
    if (!inside) Fail(from, "the file name \"" + name + "\" would leave the game folder");
    // When the name is taken, emplace keeps the old entry, so it->second still tells which source
    // wrote it first.
    auto [it, fresh] = names_.emplace(Lower(name), from);
    if (!fresh) Fail(from, "writes " + name + ", which " + it->second + " writes already");
    files_[name] = std::move(bytes);
  }

  // The full path is used for reading, the path relative to the source folder for messages.
  SourceFile Open(const std::string& rel) { return SourceFile::Load((src_ / rel).string(), rel); }

  // ---- game.txt ----

  void GameFile() {
    SourceFile f = Open("game.txt");
    data::ProjectFile p;
    // A source without a version statement gets the current one. This comes before the loop so
    // that a version statement can replace it.
    std::memcpy(p.version.data(), "0.96", 4);
    std::string projectName = "game.rpg";
    data::HeroRecord* hero = nullptr;
    std::vector<std::string> order;
    bool haveOrder = false;
    std::array<bool, 12> musicSet{};
    // Remembers where the inn music was given. The version statement may come after it, so whether
    // the two fit together can be judged only after the whole file has been read.
    std::string innWhere;
    std::array<bool, 8> heroSeen{};
    Statement s;
    while (f.NextStatement(s)) {
      Args a(s);
      const std::string& k = a.Keyword();
      // While a hero block is open its statements get the first try. A keyword the hero does not
      // know falls through to the statements of the file, and the block stays open until "end" or
      // the next "hero".
      if (hero && HeroStatement(a, *hero)) {
        a.End();
        continue;
      }
      if (k == "end") {
        hero = nullptr;
      } else if (k == "hero") {
        const int n = static_cast<int>(a.Int(0, 7, "the hero number"));
        if (heroSeen[n]) a.Error("hero " + std::to_string(n) + " is described twice");
        heroSeen[n] = true;
        hero = &p.heroes[n];
        *hero = data::HeroRecord();
        // Item 0 is a real item, so a zeroed record would dress the hero in it five times over.
        // Empty slots need their own value.
        hero->equipment.fill(data::kNoEquipment);
      } else if (k == "project-file") {
        projectName =
            a.NextIsQuoted() ? a.Path("the project file name") : a.Word("the project file name");
        if (projectName == "none") {
          // An empty name means that no project file is written, but the rest of game.txt and all
          // the maps are still parsed and checked. CheckProject and CheckEvents then do without
          // the project.
          projectName.clear();  // a folder without a readable project file
          a.End();
          continue;
        }
        if (!EndsWithNoCase(projectName, ".rpg") || projectName.find('/') != std::string::npos)
          a.Error("the project file is a name ending in .rpg, without folders");
      } else if (k == "header") {
        ParseFixedField(a, p.header.data(), p.header.size(), "the header");
      } else if (k == "version") {
        ParseFixedField(a, p.version.data(), p.version.size(), "the version");
      } else if (k == "music") {
        const int slot = NamedOrNumber(a, kMusicSlotNames, 12, 0, 11, "music slot");
        if (musicSet[slot])
          a.Error(std::string("music ") + kMusicSlotNames[slot] + " is given twice");
        musicSet[slot] = true;
        if (slot == data::kMusicInn) innWhere = s.where;
        data::SystemMusicEntry& e = p.musicEntries[slot];
        e.name = ParseLine(a, "the music file name");
        const int64_t balance = a.Option("balance", 50, 0, 0xFFFF);
        const int64_t reduction = a.Option("reduction", 10, 0, 0xFFFF);
        const int64_t target = a.Option("target", 0, 0, 3);
        const int64_t rate = a.Option("rate", 0, 0, 0xFFFF);
        const int64_t extra = a.Option("extra", 0xA0, 0, 0xFFFC);
        // The lowest two bits belong to target=. Letting extra= set them as well would mix two
        // settings into one value by the OR below.
        if (extra & 3)
          a.Error("extra= holds bits 2..15 of the second parameter word; bits 0..1 are target=");
        // Each parameter word holds a low and a high half. The defaults of 50 and 10 give 50 | (10
        // << 16) = 655410, and the second word is then just the 0xA0 of extra.
        e.param1 = static_cast<uint32_t>(balance | (reduction << 16));
        e.param2 = static_cast<uint32_t>(target | extra | (rate << 16));
      } else if (k == "transitions") {
        // Walks the entire array, so the statement needs a number for every effect and cannot set
        // just one of them.
        for (auto& v : p.transitionEffects)
          v = static_cast<uint32_t>(a.Int(0, kU32Hi, "a screen effect number"));
      } else if (k == "currency") {
        ParseFixedField(a, p.currency.bytes.data(), p.currency.bytes.size(), "the currency name");
      } else if (k == "item-cap") {
        p.itemCap = static_cast<uint32_t>(a.Int(0, kU32Hi, "the item cap"));
      } else if (k == "message-wait") {
        // The system word is shared by several statements: bits 0..15 are the message wait, bit 16
        // the translucent windows, bit 17 the save permission and bits 18..31 the rest. Each
        // statement clears and sets only its own bits, so they can come in any order and unset
        // ones keep their defaults.
        p.systemWord =
            (p.systemWord & ~0xFFFFu) | static_cast<uint32_t>(a.Int(0, 0xFFFF, "the message wait"));
      } else if (k == "translucent-windows") {
        p.systemWord =
            (p.systemWord & ~(1u << 16)) | (a.Flag("translucent-windows") ? 1u << 16 : 0);
      } else if (k == "save-allowed") {
        p.systemWord = (p.systemWord & ~(1u << 17)) | (a.Flag("save-allowed") ? 1u << 17 : 0);
      } else if (k == "system-bits") {
        const int64_t bits = a.Int(0, kU32Hi, "the other bits of the system word");
        // The mask 0x3FFFF covers bits 0..17. The value is written in place, not shifted, so the
        // smallest one accepted besides 0 is 0x40000.
        if (bits & 0x3FFFF) a.Error("system-bits holds bits 18..31 only (the others have names)");
        p.systemWord = (p.systemWord & 0x3FFFFu) | static_cast<uint32_t>(bits);
      } else if (k == "start-item") {
        const int item = static_cast<int>(a.Int(0, 99, "the item number"));
        // Giving the same item again replaces its count; the counts are not added up.
        p.startingItems[item] = static_cast<uint16_t>(a.Int(0, 0xFFFF, "the count"));
      } else if (k == "start-gold") {
        p.startingGold = static_cast<uint32_t>(a.Int(0, kU32Hi, "the gold"));
      } else if (k == "start") {
        p.startMap = static_cast<uint32_t>(a.Int(0, kU32Hi, "the map"));
        p.startX = static_cast<uint32_t>(a.Int(0, kU32Hi, "x"));
        p.startY = static_cast<uint32_t>(a.Int(0, kU32Hi, "y"));
      } else if (k == "map-order") {
        // Kept apart from the list itself, because a map-order without names is still an order:
        // every map found is then reported as not listed.
        haveOrder = true;
        while (a.More()) order.push_back(a.Word("a map file name"));
      } else if (k == "trailing") {
        p.trailing = a.Hex(SIZE_MAX, "the trailing bytes");
      } else {
        a.Error("unknown statement '" + k + "' in game.txt");
      }
      a.End();
    }
    // Compares two statements that may stand in either order, and points at the music line because
    // that is the one the chosen version cannot store.
    if (musicSet[data::kMusicInn] && !p.IsCurrentVersion())
      Fail(innWhere, "only version \"0.96\" files store the inn music");

    // The maps must be in p before it is serialised and before it is copied for the checks.
    Maps(p, haveOrder, order);
    if (!projectName.empty()) Add(projectName, data::WriteProjectFile(p), "game.txt");
    projectWritten_ = !projectName.empty();
    project_ = p;
    // Looks only at the entries this version of the file stores. CompileGame tests the collected
    // names against the game folder after everything has been written.
    for (size_t i = 0; i < p.MusicEntriesStored(); ++i) {
      const std::string& name = p.musicEntries[i].name.text;
      if (name.find(".mid") != std::string::npos || name.find(".wav") != std::string::npos)
        result_.musicFiles.push_back(name);
    }
  }

  // Things the player would stumble over, said before anyone plays.
  void CheckProject() {
    // Without a project file there is no start position to judge and no field that would look for
    // events or tile sets.
    if (!projectWritten_) return;
    const data::ProjectFile& p = project_;
    if (!p.MapExists(p.startMap)) {
      result_.warnings.push_back("game.txt: the start map " + std::to_string(p.startMap) +
                                 " does not exist");
    } else {
      const data::MapRecord& m = p.Map(p.startMap);
      // An area has no grid of its own, so no start position can lie on it. Positions count from
      // 0, which makes x == width the first one outside.
      if (m.kind == data::kMapArea || p.startX >= m.width || p.startY >= m.height)
        result_.warnings.push_back("game.txt: the start position lies outside map " +
                                   std::to_string(p.startMap));
    }
    // The field drops an event whose file is missing without a word.
    std::set<uint32_t> missingEvents;
    for (const data::MapRecord& m : p.maps) {
      for (uint32_t cell : m.cells) {
        // The upper 16 bits of a cell are the event number, as MapFile packs them, and 0 stands
        // for no event.
        const uint32_t ev = cell >> 16;
        // The insert comes last in the condition, so it runs only for events that are missing and
        // lets each number through once. An event placed on fifty cells gives one warning, naming
        // the first map that has it.
        if (ev && !Has(data::EventFileName(static_cast<int>(ev))) &&
            missingEvents.insert(ev).second)
          result_.warnings.push_back("map " + std::to_string(m.number) + " places event " +
                                     std::to_string(ev) + ", but nothing writes " +
                                     data::EventFileName(static_cast<int>(ev)));
      }
    }
    std::set<std::string> reported;
    for (const data::MapRecord& m : p.maps) {
      if (m.kind == data::kMapArea || m.width == 0) continue;
      for (const data::Line& name : m.tileSetNames) {
        if (name.text.empty() || data::NamesDrive(name.text)) continue;
        // The record holds the name in code page 932, while the output names are kept in UTF-8.
        // Without this step a Japanese tile set would be reported as missing though it is there.
        const std::string utf8 = platform::Cp932ToUtf8(name.text);
        // A tile set needs its picture and its terrain file. The two are looked for and reported
        // separately, once each for the whole game.
        for (const char* ext : {".bmp", ".ATR"})
          if (!Has(utf8 + ext) && reported.insert(utf8 + ext).second)
            result_.warnings.push_back("map " + std::to_string(m.number) + " uses the tile set \"" +
                                       utf8 + "\", but nothing writes " + utf8 + ext);
      }
    }
  }

  // Returns false only for a keyword that is not a hero's, which tells GameFile to try its own. A
  // known keyword with bad values does not return at all, as the error is thrown.
  bool HeroStatement(Args& a, data::HeroRecord& h) {
    const std::string& k = a.Keyword();
    if (k == "in-party") {
      h.inStartingParty = static_cast<uint32_t>(a.Flag("in-party"));
      return true;
    }
    // Plain number fields are driven by a table; only fields with a shape of their own are spelled
    // out below.
    if (SetField(a, HeroFields(), h)) return true;
    if (k == "name") {
      ParseFixedField(a, h.name.bytes.data(), h.name.bytes.size(), "the name");
    } else if (k == "growth") {
      const int table = NamedOrNumber(a, kGrowthNames, 5, 0, 4, "growth table");
      auto values = a.List(100, 0, 255, "a growth table");
      // The five tables lie one after another with 100 entries each, so table 2 fills entries 200
      // to 299.
      for (int i = 0; i < 100; ++i) h.growth[table * 100 + i] = static_cast<uint8_t>(values[i]);
    } else if (k == "editor-data") {
      Bytes b = a.Hex(h.editorData.size(), "the editor data");
      // Hex accepts no more than the field holds. Shorter data replaces the start and leaves the
      // rest as it was.
      std::copy(b.begin(), b.end(), h.editorData.begin());
    } else if (k == "equipment") {
      for (int i = 0; i < 5; ++i) {
        if (!a.More())
          a.Error(
              "'equipment' needs five items (weapon armour shield helmet other; none for empty)");
        const std::string w = a.Word("an item number or none");
        int64_t v = 0;
        if (w == "none")
          v = data::kNoEquipment;
        else if (!ParseNumber(w, v) || v < 0 || v > 255)
          a.Error("equipment '" + w + "' is not an item number 0..255 or none");
        h.equipment[i] = static_cast<uint8_t>(v);
      }
    } else if (k == "magic-levels") {
      auto v = a.List(100, 0, 255, "the magic learning levels");
      for (int i = 0; i < 100; ++i) h.magicLevels[i] = static_cast<uint8_t>(v[i]);
    } else if (k == "magic-effectiveness") {
      auto v = a.List(100, 0, 255, "the magic effectiveness");
      for (int i = 0; i < 100; ++i) h.magicEffectiveness[i] = static_cast<uint8_t>(v[i]);
    } else if (k == "learns") {
      const int magic = static_cast<int>(a.Int(0, 99, "the magic number"));
      // Sets one entry of the same list that magic-levels fills as a whole. It therefore belongs
      // after magic-levels, which would overwrite it.
      h.magicLevels[magic] = static_cast<uint8_t>(a.Int(0, 255, "the level"));
    } else {
      return false;
    }
    return true;
  }

  // ---- maps/ ----

  void Maps(data::ProjectFile& p, bool haveOrder, const std::vector<std::string>& order) {
    struct MapSource {
      std::string stem;
      data::MapRecord map;
    };
    std::vector<MapSource> maps;
    // Every map is parsed before the order is applied, so an error inside a map is reported ahead
    // of a mistake in map-order.
    for (const std::string& name : FilesIn(src_ / "maps")) {
      if (!EndsWithNoCase(name, ".txt")) continue;
      const std::string stem = name.substr(0, name.size() - 4);
      MapSource m{stem, {}};
      m.map = MapFile("maps/" + name, stem);
      maps.push_back(std::move(m));
    }
    if (haveOrder) {
      std::vector<MapSource> ordered;
      std::set<std::string> used;
      for (const std::string& stem : order) {
        auto it = std::find_if(maps.begin(), maps.end(),
                               [&](const MapSource& m) { return m.stem == stem; });
        if (it == maps.end())
          Fail("game.txt", "map-order names " + stem + ", but there is no maps/" + stem + ".txt");
        if (!used.insert(stem).second) Fail("game.txt", "map-order names " + stem + " twice");
        // Copied and not moved, because the loop that follows still reads the stems in maps to
        // find those nobody listed.
        ordered.push_back(*it);
      }
      // Together with the two tests above, this makes the list and the folder match one to one. A
      // new map file cannot be left out of the game unnoticed.
      for (const MapSource& m : maps)
        if (!used.count(m.stem))
          Fail("maps/" + m.stem + ".txt", "is not listed in map-order of game.txt");
      maps = std::move(ordered);
    } else {
      // Equal numbers end up side by side, so the loop below needs to compare neighbours only. The
      // stable sort keeps them in file name order, which decides the file the message names first.
      std::stable_sort(maps.begin(), maps.end(), [](const MapSource& a, const MapSource& b) {
        return a.map.number < b.map.number;
      });
      for (size_t i = 1; i < maps.size(); ++i)
        if (maps[i].map.number == maps[i - 1].map.number)
          Fail("maps/" + maps[i].stem + ".txt",
               "has the same map number as maps/" + maps[i - 1].stem +
                   ".txt (list both in map-order to keep the later one)");
    }
    for (MapSource& m : maps) p.maps.push_back(std::move(m.map));
    // Runs once p.maps has its final contents, since adding or moving maps afterwards would leave
    // the table out of step with them.
    p.RebuildMapTable();
  }

  // Reads one map. Statements act as they are met, so order counts in two places: size must come
  // before the grids and place, and a legend must be complete before the grid that uses it,
  // because Grid translates the rows at once. Tiles and events are gathered in separate arrays and
  // joined into cells at the end.
  data::MapRecord MapFile(const std::string& rel, const std::string& stem) {
    SourceFile f = Open(rel);
    data::MapRecord m;
    // The number in the file name is only a default; a number statement replaces it. If neither
    // gives one, the map is refused after the loop.
    bool numbered = LeadingNumber(stem, m.number);
    bool sized = false, tiles = false;
    std::map<char, uint32_t> legend, eventLegend;
    std::vector<uint32_t> tileCells, eventCells;
    Statement s;
    while (f.NextStatement(s)) {
      Args a(s);
      const std::string& k = a.Keyword();
      if (k == "number") {
        m.number = static_cast<uint32_t>(a.Int(0, kU32Hi, "the map number"));
        numbered = true;
      } else if (k == "name") {
        ParseFixedField(a, m.name.bytes.data(), m.name.bytes.size(), "the map name");
      } else if (k == "kind") {
        static const char* const kKinds[] = {"bounded", "looping", "area"};
        m.kind = static_cast<uint32_t>(NamedOrNumber(a, kKinds, 3, 0, kU32Hi, "map kind"));
      } else if (k == "size") {
        // The grids already read have the shape of the first size, so a second one would leave
        // them with the wrong number of cells.
        if (sized) a.Error("'size' is given twice");
        m.width = static_cast<uint16_t>(a.Int(0, 0xFFFF, "the width"));
        m.height = static_cast<uint16_t>(a.Int(0, 0xFFFF, "the height"));
        sized = true;
      } else if (k == "area") {
        m.areaX = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "x"));
        m.areaY = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "y"));
      } else if (k == "destination") {
        m.destinationMap = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the map"));
        m.destinationX = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "x"));
        m.destinationY = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "y"));
      } else if (k == "next-sibling") {
        m.nextSibling = static_cast<uint16_t>(a.Int(0, 0xFFFF, "the map number"));
      } else if (k == "first-child") {
        m.firstChild = static_cast<uint16_t>(a.Int(0, 0xFFFF, "the map number"));
      } else if (k == "reserved1") {
        m.reserved1 = static_cast<uint32_t>(a.Int(0, kU32Hi, "the value"));
      } else if (k == "reserved2") {
        m.reserved2 = static_cast<uint32_t>(a.Int(0, kU32Hi, "the value"));
      } else if (k == "encounter") {
        if (encounterCount_ >= 10) a.Error("a map has at most ten encounter slots");
        const int party = static_cast<int>(a.Int(0, 511, "the enemy party (1..250, 0 empty)"));
        const int steps = static_cast<int>(a.Int(0, 127, "the average steps"));
        // The party takes the low 9 bits and the steps the 7 bits above, which is where the limits
        // 511 and 127 come from. Party 3 at 20 steps gives 3 | (20 << 9) = 10243.
        m.encounters[encounterCount_++] = static_cast<uint16_t>(party | (steps << 9));
      } else if (k == "tileset") {
        const int i = static_cast<int>(a.Int(0, 3, "the tile set number"));
        m.tileSetNames[i] = ParseLine(a, "the tile set name");
      } else if (k == "legend" || k == "event-legend") {
        if (!a.More())
          a.Error("'" + k + "' needs a character and a number (quote \"#\": # starts a comment)");
        const std::string key =
            a.NextIsQuoted() ? a.Path("the character") : a.Word("the character");
        // A grid has one byte per cell, so a key must be one byte as well; a multi-byte character
        // fails on its length. Blanks are excluded because leading ones are cut from the rows.
        if (key.size() != 1 || key[0] <= ' ' || static_cast<unsigned char>(key[0]) >= 0x7F)
          a.Error("a legend key is one printable ASCII character, not '" + key + "'");
        auto& target = k == "legend" ? legend : eventLegend;
        if (target.count(key[0])) a.Error("'" + key + "' is in the legend twice");
        target[key[0]] = static_cast<uint32_t>(
            a.Int(0, k == "legend" ? 1023 : 32767, k == "legend" ? "the tile" : "the event"));
      } else if (k == "tiles" || k == "events") {
        // The rows are the raw lines that follow, so the statement has to be finished before they
        // are read. The continue below then skips the common End at the foot of the loop.
        a.End();
        if (!sized) a.Error("'size' must come before the grids");
        if (m.kind == data::kMapArea) a.Error("an area (kind 2) has no grids of its own");
        if (k == "tiles") {
          tileCells = Grid(f, m, legend, 1023, "tile", s.where);
          tiles = true;
        } else {
          if (eventCells.empty()) eventCells.assign(static_cast<size_t>(m.width) * m.height, 0);
          auto grid = Grid(f, m, eventLegend, 32767, "event", s.where, '.');
          // Only cells that hold an event are carried over. Several events grids can therefore be
          // laid over one another, and an empty cell in a later one does not erase what an earlier
          // grid or a place statement put there.
          for (size_t i = 0; i < grid.size(); ++i)
            if (grid[i]) eventCells[i] = grid[i];
        }
        continue;
      } else if (k == "place") {
        if (!sized) a.Error("'size' must come before 'place'");
        if (m.kind == data::kMapArea) a.Error("an area (kind 2) has no cells of its own");
        const uint32_t ev = static_cast<uint32_t>(a.Int(1, 32767, "the event number"));
        // A width or height of 0 has no last cell, so the range becomes 0..0 here instead of
        // 0..-1, and the test below gives the proper message.
        const int x = static_cast<int>(a.Int(0, m.width ? m.width - 1 : 0, "x"));
        const int y = static_cast<int>(a.Int(0, m.height ? m.height - 1 : 0, "y"));
        if (m.width == 0 || m.height == 0) a.Error("the map has no cells");
        if (eventCells.empty()) eventCells.assign(static_cast<size_t>(m.width) * m.height, 0);
        uint32_t& cell = eventCells[static_cast<size_t>(y) * m.width + x];
        // Unlike a grid, place never replaces an event. A second one on the same cell is taken for
        // a mistake.
        if (cell)
          a.Error("cell " + std::to_string(x) + "," + std::to_string(y) + " already holds event " +
                  std::to_string(cell));
        cell = ev;
      } else if (k == "tile-layer-bytes") {
        m.storedTileLayer = a.Hex(SIZE_MAX, "the tile layer");
      } else if (k == "event-layer-bytes") {
        m.storedEventLayer = a.Hex(SIZE_MAX, "the event layer");
      } else {
        a.Error("unknown statement '" + k + "' in a map");
      }
      a.End();
    }
    // The count is a member, so it must go back to zero or the next map would start with this
    // map's slots already used up.
    encounterCount_ = 0;
    if (!numbered) Fail(rel, "has no map number: name the file NNN.txt or give 'number'");
    if (m.kind != data::kMapArea) {
      const size_t n = static_cast<size_t>(m.width) * m.height;
      // A map with cells needs its tiles stated, whereas one of size 0 passes without a grid.
      if (n > 0 && !tiles) Fail(rel, "has no 'tiles' grid");
      m.cells.assign(n, 0);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t t = i < tileCells.size() ? tileCells[i] : 0;
        const uint32_t e = i < eventCells.size() ? eventCells[i] : 0;
        // The tile goes into the low half and the event into the high half: tile 5 with event 3
        // gives 5 | (3 << 16) = 196613. A map without events has an empty eventCells and gets 0
        // throughout.
        m.cells[i] = t | (e << 16);
      }
    }
    return m;
  }

  // Reads one raw line per map row and returns the cells row by row, as many as width times
  // height. A row is written either as one character per cell, looked up in the legend, or as
  // numbers separated by blanks. The result has no gaps, since a row of the wrong length or an
  // early end of the file is an error.
  std::vector<uint32_t> Grid(SourceFile& f, const data::MapRecord& m,
                             const std::map<char, uint32_t>& legend, uint32_t max, const char* what,
                             const std::string& where, char empty = 0) {
    std::vector<uint32_t> cells;
    cells.reserve(static_cast<size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y) {
      std::string line, at;
      if (!f.NextRawLine(line, at))
        Fail(where, "the grid has " + std::to_string(y) + " rows; the map is " +
                        std::to_string(m.height) + " high");
      // Rows may be indented. The number of blanks cut off is kept, because the column in an error
      // message has to count them again.
      const size_t start = line.find_first_not_of(" \t");
      std::string_view row =
          start == std::string::npos ? std::string_view() : std::string_view(line).substr(start);
      // With a legend every row is read by characters. Without one, an events grid still may draw
      // its empty cells: the row "...." holds a character that is no digit or blank and so is read
      // by characters, while "0 0 7 0" is read as numbers. This is decided afresh for each row.
      if (!legend.empty() ||
          (empty && row.find_first_not_of("0123456789 \t") != std::string_view::npos)) {
        if (row.size() != m.width)
          Fail(at, "the row has " + std::to_string(row.size()) + " cells; the map is " +
                       std::to_string(m.width) + " wide");
        for (size_t x = 0; x < row.size(); ++x) {
          // The mark for an empty cell works without being declared, but a legend that gives it a
          // meaning of its own wins.
          if (empty && row[x] == empty && !legend.count(empty)) {
            cells.push_back(0);
            continue;
          }
          auto it = legend.find(row[x]);
          // Columns are counted from 1 in messages: the third character of a row indented by two
          // blanks is reported as column 2 + 1 + 2 = 5.
          if (it == legend.end())
            Fail(at + ":" + std::to_string(x + 1 + start),
                 std::string("'") + row[x] + "' is not in the " + what + " legend");
          cells.push_back(it->second);
        }
      } else {
        std::istringstream in{std::string(row)};
        std::string word;
        int x = 0;
        while (in >> word) {
          int64_t v = 0;
          if (!ParseNumber(word, v))
            Fail(at, "'" + word + "' is not a " + std::string(what) +
                         " number (and the map has no legend)");
          if (v < 0 || v > static_cast<int64_t>(max))
            Fail(at, std::string(what) + " " + word + " is out of range 0.." + std::to_string(max));
          cells.push_back(static_cast<uint32_t>(v));
          ++x;
        }
        // Counted after the whole row has been read, so the message can give the real length of a
        // row that is too long.
        if (x != m.width)
          Fail(at, "the row has " + std::to_string(x) + " cells; the map is " +
                       std::to_string(m.width) + " wide");
      }
    }
    return cells;
  }

  // ---- tilesets/ ----

  void TileSets() {
    for (const std::string& name : FilesIn(src_ / "tilesets")) {
      if (!EndsWithNoCase(name, ".txt")) continue;
      const std::string rel = "tilesets/" + name;
      SourceFile f = Open(rel);
      data::TileAttributeFile atr;
      std::string output = name.substr(0, name.size() - 4) + ".ATR";
      // The place where the next terrain statement goes on. Several of them continue one another,
      // so the kinds can be spread over many lines; tile statements do not move it.
      size_t filled = 0;
      bool sized = false;
      Statement s;
      while (f.NextStatement(s)) {
        Args a(s);
        const std::string& k = a.Keyword();
        if (k == "file") {
          output = a.Path("the file name");
        } else if (k == "terrain") {
          while (a.More()) {
            if (filled >= 256) a.Error("a tile set has 256 tiles; this is terrain for more");
            const std::string w = a.Word("a terrain kind");
            int64_t v = 0, repeat = 1;
            // A word is a kind or KIND*COUNT: "3*16" gives kind 3 to the next 16 tiles, and a
            // plain "3" leaves the count at 1.
            const size_t star = w.find('*');
            bool ok = star == std::string::npos
                          ? ParseNumber(w, v)
                          : ParseNumber(std::string_view(w).substr(0, star), v) &&
                                ParseNumber(std::string_view(w).substr(star + 1), repeat);
            if (!ok || v < 0 || v > 255 || repeat < 1)
              a.Error("'" + w + "' is not a terrain kind or KIND*COUNT");
            // Tested before anything is written, so filled can reach 256 but never index past the
            // end of the table.
            if (filled + repeat > 256)
              a.Error("a tile set has 256 tiles; this is terrain for more");
            for (int64_t i = 0; i < repeat; ++i) atr.terrain[filled++] = static_cast<uint8_t>(v);
          }
        } else if (k == "tile") {
          const int first = static_cast<int>(a.Int(0, 255, "the tile"));
          // The number of words left tells the two forms apart. "tile 5 2" gives tile 5 kind 2,
          // while "tile 5 9 2" gives kind 2 to tiles 5 to 9. The last tile may not lie below the
          // first.
          const int last =
              a.Left() > 1 ? static_cast<int>(a.Int(first, 255, "the last tile")) : first;
          const uint8_t kind = static_cast<uint8_t>(a.Int(0, 255, "the terrain kind"));
          for (int t = first; t <= last; ++t) atr.terrain[t] = kind;
        } else if (k == "size") {
          atr.storedSize = static_cast<size_t>(a.Int(0, 256, "the stored size"));
          sized = true;
        } else if (k == "extra") {
          atr.extra = a.Hex(SIZE_MAX, "the extra bytes");
        } else {
          a.Error("unknown statement '" + k + "' in a tile set (terrain, tile, file, size, extra)");
        }
        a.End();
      }
      // Extra bytes follow a complete table of 256 entries, so after a shortened one they would be
      // read as terrain. This is tested after the loop because the two statements may come in
      // either order.
      if (sized && !atr.extra.empty() && atr.storedSize < 256)
        Fail(rel, "a short file cannot have extra bytes");
      Add(output, data::WriteTileAttributeFile(atr), rel);
    }
  }

  // ---- db/ ----

  // Shared shape of the four record files: "file", "records", "extra" and
  // numbered blocks.
  template <class FileT, class Block>
  bool RecordFile(const std::string& rel, const char* defaultName, const char* blockWord,
                  int firstNumber, FileT& file, Block block) {
    // Parses one database source into file and leaves the writing to the caller, who may still
    // have to finish the records, as Parties does. Returns false when the source does not exist,
    // in which case no output is made. The block callback gets the statements inside a numbered
    // block and answers false for those it does not know.
    if (!fs::exists(src_ / rel)) return false;
    SourceFile f = Open(rel);
    std::string output = defaultName;
    using Rec = typename std::decay_t<decltype(file.records[0])>;
    // Points into file.records, which keeps its size here, so it stays valid from one statement to
    // the next.
    Rec* current = nullptr;
    std::set<int64_t> seen;
    Statement s;
    while (f.NextStatement(s)) {
      Args a(s);
      const std::string& k = a.Keyword();
      // The open record is asked before the file's own statements, so a keyword both of them know
      // belongs to the record.
      if (current && block(a, *current)) {
        a.End();
        continue;
      }
      if (k == blockWord) {
        // The numbers in the source begin at firstNumber, the records at 0. Parties begin at 1, so
        // party 1 is record 0 and the highest number equals the count of records.
        const int64_t n =
            a.Int(firstNumber, firstNumber + static_cast<int64_t>(file.records.size()) - 1,
                  (std::string("the ") + blockWord + " number").c_str());
        if (!seen.insert(n).second)
          a.Error(std::string(blockWord) + " " + std::to_string(n) + " is described twice");
        current = &file.records[static_cast<size_t>(n - firstNumber)];
      } else if (k == "end") {
        current = nullptr;
      } else if (k == "file") {
        output = a.Path("the file name");
      } else if (k == "records") {
        file.storedCount = static_cast<size_t>(
            a.Int(0, static_cast<int64_t>(file.records.size()), "the record count"));
      } else if (k == "extra") {
        file.extra = a.Hex(SIZE_MAX, "the extra bytes");
      } else {
        a.Error("unknown statement '" + k + "' in " + rel);
      }
      a.End();
    }
    // Handed back through a member, because the return value already tells whether the source was
    // there.
    outputNames_[rel] = output;
    return true;
  }

  void Monsters() {
    data::MonsterFile file;
    auto block = [&](Args& a, data::Battler& b) {
      const std::string& k = a.Keyword();
      if (SetField(a, BattlerFields(), b)) return true;
      if (k == "name") {
        ParseFixedField(a, b.name.bytes.data(), b.name.bytes.size(), "the name");
      } else if (k == "drop") {
        const int item = static_cast<int>(a.Int(0, 255, "the item"));
        const int chance = static_cast<int>(a.Int(-128, 127, "the chance in percent"));
        // The item is the low byte and the chance the signed high byte. Narrowing the chance to 8
        // bits first keeps a negative one from spreading: item 5 with chance -1 gives 0xFF05,
        // stored as -251.
        b.drop =
            static_cast<int16_t>(static_cast<uint16_t>(item | (static_cast<uint8_t>(chance) << 8)));
      } else if (k == "effectiveness") {
        auto v = a.List(100, 0, 255, "the magic effectiveness");
        for (int i = 0; i < 100; ++i) b.magicEffectiveness[i] = static_cast<uint8_t>(v[i]);
      } else if (k == "actions") {
        auto v = a.List(10, 0, 255, "the action list", true);
        for (int i = 0; i < 10; ++i) b.actions[i] = static_cast<uint8_t>(v[i]);
      } else {
        return false;
      }
      return true;
    };
    if (RecordFile("db/monsters.txt", "CHARA.DAT", "monster", 0, file, block))
      Add(outputNames_["db/monsters.txt"], data::WriteMonsterFile(file), "db/monsters.txt");
  }

  void Items() {
    data::ItemFile file;
    auto block = [&](Args& a, data::ItemRecord& r) {
      const std::string& k = a.Keyword();
      if (SetField(a, ItemFields(), r)) return true;
      if (k == "name") {
        ParseFixedField(a, r.name.bytes.data(), r.name.bytes.size(), "the name");
      } else if (k == "kind") {
        // Two words left can only be "casts" and a magic number, stored as kItemCastsMagic plus
        // that number. A single word is one of the named kinds 0..17 or a plain number.
        if (a.Left() == 2) {
          const std::string w = a.Word("the kind");
          if (w != "casts") a.Error("write 'kind casts MAGIC' for an item that casts magic");
          r.kind = static_cast<int16_t>(data::kItemCastsMagic +
                                        a.Int(0, kS16Hi - 18, "the magic number"));
        } else {
          r.kind = static_cast<int16_t>(
              NamedOrNumber(a, kItemKindNames, 18, kS16Lo, kS16Hi, "item kind"));
        }
      } else if (k == "equip") {
        // Each hero sets the bit of its number, so "equip 0 2" gives 1 + 4 = 5. The statement
        // starts from zero, replacing an earlier one, and without any heroes it means that nobody
        // can wear the item. The mask is unsigned because hero 15 takes the top bit.
        uint16_t mask = 0;
        while (a.More()) mask |= static_cast<uint16_t>(1u << a.Int(0, 15, "a hero number"));
        r.equipMask = static_cast<int16_t>(mask);
      } else if (k == "equip-mask") {
        r.equipMask =
            static_cast<int16_t>(static_cast<uint16_t>(a.Int(0, 0xFFFF, "the equip mask")));
      } else {
        return false;
      }
      return true;
    };
    if (RecordFile("db/items.txt", "ITEM.DAT", "item", 0, file, block))
      Add(outputNames_["db/items.txt"], data::WriteItemFile(file), "db/items.txt");
  }

  void Magic() {
    data::MagicFile file;
    auto block = [&](Args& a, data::MagicRecord& r) {
      const std::string& k = a.Keyword();
      if (SetField(a, MagicFields(), r)) return true;
      if (k == "name") {
        ParseFixedField(a, r.name.bytes.data(), r.name.bytes.size(), "the name");
      } else if (k == "kind") {
        // The 22 names stand for the kinds 0..21; other values have to be given as numbers.
        r.kind = static_cast<int16_t>(
            NamedOrNumber(a, kMagicKindNames, 22, kS16Lo, kS16Hi, "magic kind"));
      } else {
        return false;
      }
      return true;
    };
    if (RecordFile("db/magic.txt", "MAGIC.DAT", "magic", 0, file, block))
      Add(outputNames_["db/magic.txt"], data::WriteMagicFile(file), "db/magic.txt");
  }

  void Parties() {
    data::EnemyPartyFile file;
    // Both are keyed by the address of the record, which works because the records do not move
    // while the file is parsed.
    std::map<const data::EnemyParty*, int> slotsGiven;
    std::set<const data::EnemyParty*> counted;
    auto block = [&](Args& a, data::EnemyParty& r) {
      const std::string& k = a.Keyword();
      if (k == "background") {
        // Written as the number of the file bgNN.bmp, stored one lower.
        r.background =
            static_cast<uint16_t>(a.Int(1, 0x10000, "the background (bgNN.bmp number)") - 1);
      } else if (k == "terrain") {
        r.terrain = static_cast<uint16_t>(a.Int(0, 0xFFFF, "the terrain kind"));
      } else if (k == "count") {
        r.count = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the monster count"));
        counted.insert(&r);
      } else if (k == "monster") {
        // The first monster of a party creates its entry with 0, and each further one takes the
        // next slot.
        int& n = slotsGiven[&r];
        if (n >= 10) a.Error("an enemy party has at most ten monsters");
        r.slots[n].monster = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the monster number"));
        r.slots[n].x = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "x"));
        r.slots[n].y = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "y"));
        ++n;
      } else {
        return false;
      }
      return true;
    };
    if (!RecordFile("db/parties.txt", "EPARTY.DAT", "party", 1, file, block)) return;
    // Without "count", a party fights the monsters it lists.
    for (auto& [party, n] : slotsGiven)
      if (!counted.count(party)) const_cast<data::EnemyParty*>(party)->count = n;
    // Comes after the counts have been filled in, so the slots looked at are those of the finished
    // record. A wrong monster number is only a warning and is written as given.
    for (const data::EnemyParty& r : file.records)
      for (int i = 0; i < r.SlotsUsed(); ++i)
        if (r.slots[i].monster < 0 || r.slots[i].monster > 99)
          result_.warnings.push_back("db/parties.txt: a party fights monster " +
                                     std::to_string(r.slots[i].monster) + ", outside 0..99");
    Add(outputNames_["db/parties.txt"], data::WriteEnemyPartyFile(file), "db/parties.txt");
  }

  void Pictures() {
    const std::string rel = "db/pictures.txt";
    if (!fs::exists(src_ / rel)) return;
    SourceFile f = Open(rel);
    data::MonsterPictureFile file;
    std::string output = "MONSTPIC.DAT";
    Statement s;
    while (f.NextStatement(s)) {
      Args a(s);
      const std::string& k = a.Keyword();
      if (k == "picture") {
        const int64_t n = a.Int(0, 100000, "the picture number");
        // The number is not stored: a picture is known by its position alone. Asking for it in the
        // source catches a line that was left out or moved, which would shift every picture after
        // it.
        if (n != static_cast<int64_t>(file.pictures.size()))
          a.Error("pictures are numbered in order from 0; expected " +
                  std::to_string(file.pictures.size()));
        const std::string path = a.Path("the picture file (in art/)");
        file.pictures.push_back(MonsterPictureFrom(path, s.where));
      } else if (k == "file") {
        output = a.Path("the file name");
      } else if (k == "trailing") {
        file.trailing = a.Hex(SIZE_MAX, "the trailing bytes");
      } else {
        a.Error("unknown statement '" + k + "' in db/pictures.txt (picture, file, trailing)");
      }
      a.End();
    }
    Add(output, data::WriteMonsterPictureFile(file), rel);
  }

  // Gives the same kind of record from a finished bitmap or from a recipe. The path may lead into
  // subfolders of art/, but not out of it.
  data::MonsterPicture MonsterPictureFrom(const std::string& path, const std::string& where) {
    if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))
      Fail(where, "picture files lie inside art/");
    const fs::path full = src_ / "art" / path;
    if (!fs::exists(full)) Fail(where, "art/" + path + " does not exist");
    data::MonsterPicture pic;
    if (EndsWithNoCase(path, ".bmp")) {
      // A bitmap gives its stored pixel bytes as they are: that is what the
      // player copies into its picture.
      Bytes bytes = ReadBytes(full, "art/" + path);
      Image image;
      std::vector<uint8_t> stored;
      std::string why;
      if (!ReadBmp8(bytes, image, &why, &stored)) Fail("art/" + path, why);
      if (image.width > 0xFFFF || image.height > 0xFFFF)
        Fail("art/" + path, "is too large for a monster picture");
      pic.width = static_cast<uint16_t>(image.width);
      pic.height = static_cast<uint16_t>(image.height);
      // Takes the first width * height bytes of the padded rows, padding included. For 6 by 2
      // pixels the rows are 8 bytes long, so 12 of the 16 stored bytes are kept. WriteBmp8Stored
      // is the way back: it puts such bytes at the start of the pixel array.
      pic.pixels.assign(stored.begin(),
                        stored.begin() + static_cast<std::ptrdiff_t>(image.width) * image.height);
      std::copy(image.colorTable.begin(), image.colorTable.end(), pic.palette.begin());
    } else if (EndsWithNoCase(path, ".txt")) {
      Picture p = Recipe("art/" + path);
      // With such a width the stored rows have no padding, and StoredPixels returns exactly width
      // * height bytes. A width of 6 would give rows of 8 bytes and the picture would come out
      // slanted.
      if (p.image.width % 4)
        Fail("art/" + path,
             "a monster picture needs a width that is a multiple of 4 (the player keeps its rows "
             "unpadded)");
      pic.width = static_cast<uint16_t>(p.image.width);
      pic.height = static_cast<uint16_t>(p.image.height);
      pic.pixels = StoredPixels(p.image);
      std::copy(p.image.colorTable.begin(), p.image.colorTable.end(), pic.palette.begin());
    } else {
      Fail(where, "a picture is a .bmp file or a .txt recipe");
    }
    return pic;
  }

  // ---- strings.txt ----

  void Strings() {
    const std::string rel = "strings.txt";
    if (!fs::exists(src_ / rel)) return;
    SourceFile f = Open(rel);
    data::SystemText text;
    std::string output = "strings.dat";
    std::set<int64_t> seen;
    Statement s;
    while (f.NextStatement(s)) {
      Args a(s);
      const std::string& k = a.Keyword();
      int64_t n = 0;
      // A keyword that is itself a number is the number of a text; only the other words are looked
      // up as statements.
      if (ParseNumber(k, n)) {
        if (n < 0 || n > 149) a.Error("system texts are numbered 0..149");
        // Remembers the numbers rather than looking for an empty entry, because an empty text may
        // be given on purpose.
        if (!seen.insert(n).second) a.Error("text " + std::to_string(n) + " is given twice");
        text.entries[n] = ParseLine(a, "the text");
      } else if (k == "file") {
        output = a.Path("the file name");
      } else if (k == "lines") {
        text.linesStored = static_cast<size_t>(a.Int(0, 150, "the number of lines"));
      } else if (k == "trailing") {
        text.trailing = a.Hex(SIZE_MAX, "the trailing bytes");
      } else {
        a.Error("unknown statement '" + k +
                "' in strings.txt (NUMBER \"text\", file, lines, trailing)");
      }
      a.End();
    }
    Add(output, data::WriteSystemText(text), rel);
  }

  // ---- art/ ----

  NamedPalette PaletteFile(const std::string& name, const std::string& where) {
    // Each palette file is parsed once and then served from the cache, as many pictures and movies
    // may share it. The path is tested only on the first request, which is enough because a name
    // gets into the cache only after passing.
    auto it = palettes_.find(name);
    if (it != palettes_.end()) return it->second;
    if (name.find("..") != std::string::npos) Fail(where, "palette files lie inside art/");
    if (!fs::exists(src_ / "art" / name)) Fail(where, "art/" + name + " does not exist");
    SourceFile f = Open("art/" + name);
    NamedPalette p = LoadPalette(f);
    palettes_[name] = p;
    return p;
  }

  Picture Recipe(const std::string& rel) {
    SourceFile f = Open(rel);
    const std::string file = fs::path(rel).filename().string();
    // Lets a recipe ask for a palette by name. The second argument carries the place that asked,
    // so a missing palette is reported at the line of the recipe that names it.
    std::function<NamedPalette(const std::string&, const std::string&)> load =
        [this](const std::string& n, const std::string& w) { return PaletteFile(n, w); };
    // The name passed here is the default output: "hero.txt" becomes "hero.bmp". Art writes the
    // file under the name the picture comes back with, while MonsterPictureFrom ignores it and
    // uses just the image.
    return RunArtRecipe(f, file.substr(0, file.size() - 4) + ".bmp", load);
  }

  void Art() {
    // Looks at the top level of art/ only. A recipe for a monster picture kept there also becomes
    // a bitmap of its own in the game; one in a subfolder is used solely where db/pictures.txt
    // names it.
    for (const std::string& name : FilesIn(src_ / "art")) {
      const std::string rel = "art/" + name;
      if (EndsWithNoCase(name, ".bmp")) {
        // Finished bitmaps go out byte for byte without being parsed, so even one that ReadBmp8
        // would refuse is passed on.
        Add(name, ReadBytes(src_ / "art" / name, rel), rel);
      } else if (EndsWithNoCase(name, ".txt")) {
        // Palette files are read when a recipe asks for them and have no output. Any name that
        // begins with "palette" is taken for one, so a recipe must not be called that.
        if (name == "palette.txt" || Lower(name).rfind("palette", 0) == 0) continue;
        Picture p = Recipe(rel);
        Add(p.output, WriteBmp8(p.image), rel);
      }
    }
  }

  // ---- movies/ ----

  AviSound MovieSound(const std::string& name, const std::string& where) {
    if (name.find("..") != std::string::npos || name.empty() || name[0] == '/')
      Fail(where, "a movie's sound lies beside it in movies/");
    const fs::path full = src_ / "movies" / name;
    if (!fs::exists(full)) Fail(where, "movies/" + name + " does not exist");
    const Bytes bytes = ReadBytes(full, "movies/" + name);
    // A .wav file is used as it is. Anything else is compiled as a wave recipe into the same
    // format and then goes through the same reader, so both kinds meet the same demands.
    if (EndsWithNoCase(name, ".wav")) return SoundFromWave(bytes, "movies/" + name);
#ifdef KIVORA_HAVE_PACK_SOUND
    Bytes wave;
    std::string error;
    if (!CompileWaveRecipe(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            "movies/" + name, wave, &error))
      Fail(where, error);
    return SoundFromWave(wave, "movies/" + name);
#else
    Fail(where,
         "this kivora-pack was built without the sound compiler: give the movie a .wav file");
#endif
  }

  void Movies() {
    for (const std::string& name : FilesIn(src_ / "movies")) {
      // Notes whose name begins with "readme" may lie beside the recipes without being compiled.
      if (!EndsWithNoCase(name, ".txt") || Lower(name).rfind("readme", 0) == 0) continue;
      const std::string rel = "movies/" + name;
      SourceFile f = Open(rel);
      // The movie compiler knows nothing of folders. It gets its palettes and its sound through
      // these two callbacks, which also check that the paths stay inside the source.
      CompiledMovie m = CompileMovieRecipe(
          f, name.substr(0, name.size() - 4) + ".avi",
          [this](const std::string& n, const std::string& w) { return PaletteFile(n, w); },
          [this](const std::string& n, const std::string& w) { return MovieSound(n, w); });
      Add(m.output, std::move(m.bytes), rel);
    }
  }

  // ---- events/ ----

  void Events() {
    for (const std::string& name : FilesIn(src_ / "events")) {
      const std::string rel = "events/" + name;
      if (Lower(name).rfind("readme", 0) == 0) continue;
      if (!EndsWithNoCase(name, ".txt")) {
        // Only a warning, so a stray file does not stop the build. Nothing of it reaches the game.
        result_.warnings.push_back(rel +
                                   " is not an event source (eNNNNN.txt) and was skipped; finished "
                                   "event files go in files/");
        continue;
      }
      int number = 0;
      // The event number comes from the file name alone and is handed on to the event compiler, so
      // renaming a source changes which event it is.
      if (!EventSourceNumber(name, number))
        Fail(rel, "event sources are named eNNNNN.txt after their event number");
      SourceFile f = Open(rel);
      CompiledEvent e = CompileEventSource(f, number);
      // The bytes are copied here and the event is moved away only afterwards, since CheckEvents
      // parses the same bytes again together with their origins.
      Add(e.output, e.bytes, rel);
      events_.push_back(std::move(e));
    }
  }

  // ---- files/ ----

  // saves/NAME.txt: a saved game, written as NAME.sav unless it names its file.
  void Saves() {
    for (const std::string& n : FilesIn(src_ / "saves")) {
      if (!EndsWithNoCase(n, ".txt")) continue;
      const std::string rel = "saves/" + n;
      SourceFile f = Open(rel);
      CompiledSave save = CompileSaveSource(f);
      // The name inside the source wins over the one made from the file: "first.txt" becomes
      // "first.sav" only when no name is given.
      const std::string name =
          save.fileName.empty() ? n.substr(0, n.size() - 4) + ".sav" : save.fileName;
      Add(name, std::move(save.bytes), rel);
    }
  }

  void RawFiles() {
    const fs::path root = src_ / "files";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    // The list is gathered and sorted first, because a recursive walk has no fixed order.
    std::vector<fs::path> all;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
      if (e.is_regular_file()) all.push_back(e.path());
    std::sort(all.begin(), all.end());
    for (const fs::path& p : all) {
      // Written with forward slashes on every system, because Add splits names at '/' and must see
      // each part. Subfolders are kept in the output.
      const std::string relName = fs::relative(p, root).generic_string();
      Add(relName, ReadBytes(p, "files/" + relName), "files/" + relName);
    }
  }

  // ---- what events refer to ----

  // The compiled file of that name (any case), or null.
  const Bytes* Output(const std::string& name) const {
    // The map is keyed by the names as they were written, not in lower case, so each has to be
    // compared.
    for (const auto& [n, bytes] : files_)
      if (Lower(n) == Lower(name)) return &bytes;
    return nullptr;
  }

  // A file a command names, as the player looks for it: the part after the
  // last backslash, in the game folder.
  bool GameHasFile(std::string_view cp932) const {
    // In code page 932 the second byte of a character can have the value of a backslash. The
    // search must pass over those, or a Japanese name would be cut in the middle.
    const size_t slash = platform::FindLastSingleByte(cp932, '\\');
    const std::string_view tail = slash == std::string_view::npos ? cp932 : cp932.substr(slash + 1);
    // A name that is not valid in that code page cannot match an output or a sound source, so only
    // the look into the game folder remains for it.
    if (const auto utf8 = platform::Cp932ToUtf8Strict(tail)) {
      if (Has(*utf8)) return true;
#ifdef KIVORA_HAVE_PACK_SOUND
      // sound/ is compiled into the game folder after the rest.
      for (const std::string& n : FilesIn(src_ / "sound")) {
        // Works out what each sound source will be called once compiled: "theme.notes" counts as
        // "theme.mid" and "door.wave" as "door.wav". Other files keep their names.
        std::string out = n;
        if (EndsWithNoCase(n, ".notes")) out = n.substr(0, n.size() - 6) + ".mid";
        if (EndsWithNoCase(n, ".wave")) out = n.substr(0, n.size() - 5) + ".wav";
        if (Lower(out) == Lower(*utf8)) return true;
      }
#endif
    }
    // Files an earlier pack left in the game folder stay there.
    return !gameDir_.empty() && platform::ResolveInFolder(gameDir_, tail).has_value();
  }

  // A command that names what the game lacks: a warning naming its line, or
  // an error when the command was written by name and could do nothing.
  void CheckEvents() {
    data::EnemyPartyFile parties;
    data::ItemFile items;
    GameIndex index;
    // A part of the index stays null when the game does not write that file, and the pointers that
    // are set refer to locals that live until the checks are done.
    if (projectWritten_) index.project = &project_;
    // Parsed back from the output and not taken from Parties, so a finished EPARTY.DAT placed in
    // files/ is used just as well.
    if (const Bytes* b = Output("EPARTY.DAT")) {
      data::ReadEnemyPartyFile(*b, parties);
      index.parties = &parties;
    }
    if (const Bytes* b = Output("ITEM.DAT")) {
      data::ReadItemFile(*b, items);
      index.items = &items;
    }
    index.hasFile = [this](std::string_view name) { return GameHasFile(name); };
    for (const CompiledEvent& compiled : events_) {
      data::EventFile e;
      // The check works on the event as the player would read it. One that cannot be read back has
      // no commands to examine and is passed over.
      if (data::ReadEventFile(compiled.bytes, e) != data::EventReadResult::Ok) continue;
      for (const ReferenceProblem& p : CheckEventReferences(e, index)) {
        const auto& origins = compiled.origins[static_cast<size_t>(p.page)];
        // Commands beyond the recorded origins have no source line to point at, so nothing is said
        // about them.
        if (p.index >= origins.size()) continue;
        const CompiledEvent::Origin& o = origins[p.index];
        // A command written by name states what its author wants, so one that could do nothing
        // stops the build. The same finding on a command given in another way is only a warning,
        // as it may be deliberate.
        if (p.fatal && o.byName) Fail(o.where, p.message + ": the command would do nothing");
        result_.warnings.push_back(o.where + ": " + p.message);
      }
    }
  }

  fs::path src_;
  std::map<std::string, Bytes>& files_;
  CompileResult& result_;
  std::string gameDir_;  // where the game goes (files there count as present), or empty
  std::vector<CompiledEvent> events_;
  std::map<std::string, std::string> names_;  // lower-case name -> source that writes it
  // Source path to output name, set by RecordFile and read by its caller right after.
  std::map<std::string, std::string> outputNames_;
  std::map<std::string, NamedPalette> palettes_;
  // Copy of the project with its maps, filled by GameFile and used by the checks at the end of
  // Run.
  data::ProjectFile project_;
  bool projectWritten_ = false;
  // Encounter slots used by the map being read; zero between maps.
  int encounterCount_ = 0;
};

}  // namespace

bool CompileToMemory(const std::string& sourceDir, std::map<std::string, Bytes>& files,
                     CompileResult& result, const std::string& gameDir) {
  try {
    Compiler c(sourceDir, files, result, gameDir);
    c.Run();
  } catch (const SourceError& e) {
    // The files and warnings gathered up to this point stay in the caller's objects, so after
    // false they are incomplete and should not be written out.
    result.error = e.what();
    return false;
  } catch (const std::exception& e) {
    // Anything that is not a SourceError is no mistake reported about a source, for example a
    // failed allocation, and is marked so that it is not taken for one.
    result.error = std::string("internal error: ") + e.what();
    return false;
  }
  return true;
}

CompileResult CompileSaveFile(const std::string& sourceFile, const std::string& saveFile) {
  CompileResult result;
  try {
    SourceFile f = SourceFile::Load(sourceFile, fs::path(sourceFile).filename().string());
    CompiledSave save = CompileSaveSource(f);
    // Written only after the source has compiled, so an error in it leaves an existing save alone.
    // The path given by the caller is used and the file name inside the source is ignored.
    if (!platform::WriteWholeFile(saveFile, save.bytes)) {
      result.error = saveFile + ": cannot be written";
      return result;
    }
    result.written.push_back(saveFile);
  } catch (const SourceError& e) {
    result.error = e.what();
    return result;
  }
  result.ok = true;
  return result;
}

CompileResult CompileGame(const std::string& sourceDir, const std::string& gameDir) {
  CompileResult result;
  std::map<std::string, Bytes> files;
  // The whole game is compiled before the first file is written, so an error found in this step
  // leaves the game folder as it was. Sound is the exception: it is compiled further down, after
  // the other files are in place.
  if (!CompileToMemory(sourceDir, files, result, gameDir)) return result;
  for (const auto& [name, bytes] : files) {
    const fs::path target = fs::path(gameDir) / name;
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed write just below.
    fs::create_directories(target.parent_path(), ec);
    if (!platform::WriteWholeFile(target.string(), bytes)) {
      result.error = target.string() + ": cannot be written";
      // Files written before the failure stay in place, and result.written tells which they are.
      return result;
    }
    result.written.push_back(name);
  }
#ifdef KIVORA_HAVE_PACK_SOUND
  const fs::path sound = fs::path(sourceDir) / "sound";
  if (fs::is_directory(sound)) {
    std::string error;
    if (!CompileSoundFolder(sound.string(), gameDir, &error)) {
      result.error = error;
      return result;
    }
  }
#else
  if (fs::is_directory(fs::path(sourceDir) / "sound"))
    result.warnings.push_back(
        "sound/: this kivora-pack was built without the sound compiler; sound/ was skipped");
#endif
  // Comes last so that music compiled from sound/ and files left by an earlier pack are found. The
  // lookup takes the name as the project stores it; only the message needs UTF-8.
  for (const std::string& music : result.musicFiles)
    if (!platform::ResolveInFolder(gameDir, music))
      result.warnings.push_back("game.txt: the music file " + platform::Cp932ToUtf8(music) +
                                " is not in the game folder");
  result.ok = true;
  return result;
}

}  // namespace pack
