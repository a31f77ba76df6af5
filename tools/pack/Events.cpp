// Event sources: the page settings, the page routes, the command lists, the
// string table and the route table of one event file, written as statements.
#include "tools/pack/Events.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "game/data/EventCommands.h"
#include "game/data/EventFile.h"
#include "platform/Cp932.h"

namespace pack {

namespace {

// Turns event source text into the bytes of an event file, turns such bytes back into source, and
// checks a decoded event's references against the rest of the game. EventCompiler reads one
// statement at a time and tracks whether it stands outside the pages, among a page's settings or
// among its commands; command texts get their slots only after the last statement. EventSourceText
// compiles what it wrote and returns it only when the same bytes and file name come back, so a
// statement's meaning must change in both directions together. ReferenceCheck works on finished
// records and collects problems instead of stopping.
struct Named {
  const char* name;
  int value;
};

const Named kTriggers[] = {{"action", 0}, {"touch", 1}, {"auto", 2}};
const Named kDisplays[] = {{"shown", 25}, {"hidden", 26}, {"removed", 27}};
const Named kLayers[] = {{"below", 0}, {"same", 1}, {"above", 2}};
const Named kMovements[] = {
    {"stand", 0}, {"approach", 1}, {"flee", 2}, {"random", 3}, {"player", 5}};
const Named kAnimations[] = {{"walk", 18},  {"spin", 19},       {"spin-back", 20},  {"random", 21},
                             {"fixed", 22}, {"walk-still", 23}, {"fixed-still", 24}};
const Named kVehicles[] = {{"foot", 0}, {"wagon", 1},   {"sled", 2},   {"boat", 3},
                           {"ship", 4}, {"balloon", 5}, {"airship", 6}};
// The index is the stored direction, which goes into bits 6 and 7 of a figure graphic, so the
// order must not change.
const char* const kFacings[] = {"up", "right", "down", "left"};

// Used only to word errors about a setting in the wrong place; PageSetting decides by itself what
// it accepts. A new setting therefore has to be added in both.
const std::set<std::string> kPageSettings = {"trigger", "condition", "conditions", "item",
                                             "gold",    "flag",      "party-mask", "graphic",
                                             "display", "layer",     "movement",   "animation",
                                             "speed",   "vehicle",   "route",      "commands"};

// Slot 26 is the string table's end byte; the player reads it as a slot only
// right after slot 25, so texts we number ourselves never take it.
constexpr int kEndSlot = 0x1A;

// The names are tried first, then a plain number 0..255, so a value without a name can still be
// written. NameOf relies on this: it prints an unnamed trigger 7 as "7", which comes back as 7.
template <size_t N>
int NamedValue(Args& a, const Named (&names)[N], const char* what) {
  // A quoted word is refused before it is read, so "touch" in quotes does not pass for the name
  // touch.
  if (a.NextIsQuoted()) a.Error(std::string(what) + " must be a name or a number");
  const std::string w = a.Word(what);
  for (const Named& n : names)
    if (w == n.name) return n.value;
  int64_t v = 0;
  if (!ParseNumber(w, v)) {
    // The message lists the known names from the table itself, so it stays right when a name is
    // added.
    std::string known;
    for (const Named& n : names) known += (known.empty() ? "" : ", ") + std::string(n.name);
    a.Error("unknown " + std::string(what) + " '" + w + "' (" + known + ", or a number)");
  }
  if (v < 0 || v > 255) a.Error(std::string(what) + " " + w + " is out of range 0..255");
  return static_cast<int>(v);
}

// Inverse of NamedValue for values 0..255. A larger or negative number is printed too, but
// NamedValue refuses it when the text is compiled again.
template <size_t N>
std::string NameOf(const Named (&names)[N], int v) {
  for (const Named& n : names)
    if (n.value == v) return n.name;
  return std::to_string(v);
}

// Route bytes: numbers 0..255 or VALUE*COUNT, at most 255 of them.
Bytes RouteBytes(Args& a) {
  // For example, "3 7*2" gives the bytes 3, 7, 7. CODE*0 is accepted and adds nothing, and a
  // statement with no codes gives an empty route.
  Bytes out;
  while (a.More()) {
    const std::string w = a.Word("a route code");
    int64_t v = 0, repeat = 1;
    const size_t star = w.find('*');
    const bool ok = star == std::string::npos
                        ? ParseNumber(w, v)
                        : ParseNumber(std::string_view(w).substr(0, star), v) &&
                              ParseNumber(std::string_view(w).substr(star + 1), repeat);
    if (!ok || v < 0 || v > 255 || repeat < 0)
      a.Error("'" + w + "' is not a route code 0..255 or CODE*COUNT");
    // The limit is tested before the insert, so a huge repeat count ends in this error and not in
    // a huge allocation.
    if (out.size() + static_cast<size_t>(repeat) > 255) a.Error("a route holds at most 255 codes");
    out.insert(out.end(), static_cast<size_t>(repeat), static_cast<uint8_t>(v));
  }
  return out;
}

// Stores the low byte first: 258 becomes 02 01 00 00. The shifts work on an unsigned copy so that
// negative values keep their bit pattern.
void PutS32(data::EventCommandRecord& r, size_t o, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) r[o + i] = static_cast<uint8_t>(u >> (8 * i));
}
void PutS16(data::EventCommandRecord& r, size_t o, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  r[o] = static_cast<uint8_t>(u);
  r[o + 1] = static_cast<uint8_t>(u >> 8);
}
int32_t GetS32(const data::EventCommandRecord& r, size_t o) {
  return static_cast<int32_t>(r[o] | (uint32_t(r[o + 1]) << 8) | (uint32_t(r[o + 2]) << 16) |
                              (uint32_t(r[o + 3]) << 24));
}
// The two bytes are joined as an int and then narrowed, so FF FF reads back as -1.
int16_t GetS16(const data::EventCommandRecord& r, size_t o) {
  return static_cast<int16_t>(r[o] | (r[o + 1] << 8));
}

// Fixes the record's layout for the whole file: opcode at byte 0, the parameters a, b and c at 4,
// 8 and 12, the label at 16 and the depth at 18. GetS32 and GetS16 callers, and the offsets passed
// to TextAt, use the same numbers.
data::EventCommandRecord Record(int32_t opcode, int32_t a, int32_t b, int32_t c, int16_t label = 0,
                                int16_t depth = 0) {
  data::EventCommandRecord r{};
  PutS32(r, 0, opcode);
  PutS32(r, 4, a);
  PutS32(r, 8, b);
  PutS32(r, 12, c);
  PutS16(r, 16, label);
  PutS16(r, 18, depth);
  return r;
}

// Compiles one event source. Use a fresh object for each source, because the pages seen, the slots
// taken and the pending texts stay in its fields after Run.
class EventCompiler {
 public:
  // The file name follows from the event number unless a `file` statement replaces it. Page
  // settings start from the defaults, which is why Source may leave out a trigger, layer or speed
  // that equals its default.
  EventCompiler(SourceFile& f, int number) : f_(f) {
    out_.output = data::EventFileName(number);
    file_.header.pages = data::EventPageTable::Defaults();
  }

  CompiledEvent Run() {
    Statement s;
    while (f_.NextStatement(s)) {
      Args a(s);
      // A choice block cannot run on past its page, so open blocks are checked before the new
      // statement changes page_. The error then names the `choices` statement that was left open.
      if (a.Keyword() == "page" || TopLevelKeyword(a.Keyword())) CloseBlocks();
      if (a.Keyword() == "page") {
        const int p = static_cast<int>(a.Int(0, data::kPageCount - 1, "the page number"));
        // Pages may come in any order and be left out, but a second description would mix with the
        // first one's settings and append to its commands, so it is an error.
        if (pageSeen_[p]) a.Error("page " + std::to_string(p) + " is described twice");
        pageSeen_[p] = true;
        page_ = p;
        inCommands_ = false;
      } else if (TopLevel(a)) {
        // A top-level statement also ends the current page. Settings or commands after a `string`
        // line need a new `page` line, and that cannot repeat the earlier page.
        page_ = -1;
        inCommands_ = false;
      } else if (page_ < 0) {
        // Two different mistakes end up here: a word that is no statement at all, and a page
        // setting written before any page.
        if (!kPageSettings.count(a.Keyword()))
          a.Error("unknown statement '" + a.Keyword() +
                  "' (page, string, route-table, file, header-4, header-100, string-table-size, "
                  "trailing)");
        a.Error("'" + a.Keyword() + "' belongs to a page: write 'page N' first");
      } else if (inCommands_) {
        // Nothing but a new page or a top-level statement leaves this state, so all settings of a
        // page have to stand before `commands`.
        Command(a);
      } else {
        PageSetting(a);
      }
      // Runs after every kind of statement, once its handler has taken the arguments it knows.
      a.End();
    }
    // The end of the source closes the last page, so the block check is needed once more here.
    CloseBlocks();
    // This has to come before the file is written: it adds the collected texts to the string table
    // and fills their slot numbers into the records.
    AssignTexts();
    Bytes bytes = data::WriteEventFile(file_);
    // The writer puts its own string table size into bytes 132..135, low byte first. A
    // `string-table-size` statement overwrites it, so a file that stored another number can be
    // reproduced exactly.
    if (stringTableSize_) {
      for (int i = 0; i < 4; ++i)
        bytes[132 + i] = static_cast<uint8_t>(*stringTableSize_ >> (8 * i));
    }
    // Added after the finished file, so these bytes count in no size or table that the writer has
    // computed.
    bytes.insert(bytes.end(), trailing_.begin(), trailing_.end());
    out_.bytes = std::move(bytes);
    return out_;
  }

 private:
  // Must list the same words as TopLevel. Run needs the answer before TopLevel acts, to check for
  // open choice blocks first.
  static bool TopLevelKeyword(const std::string& k) {
    return k == "file" || k == "header-4" || k == "header-100" || k == "string" ||
           k == "string-table-size" || k == "route-table" || k == "trailing";
  }
  // Statements outside the pages; true when the statement was one.
  bool TopLevel(Args& a) {
    // The last branch returns false without taking any argument, so Run can hand the same
    // statement on to the page handlers.
    const std::string& k = a.Keyword();
    if (k == "file") {
      out_.output = a.Path("the file name");
      if (out_.output.empty() || out_.output.find('/') != std::string::npos)
        a.Error("the event file is a name without folders");
    } else if (k == "header-4") {
      Bytes b = a.Hex(8, "the header bytes at offset 4");
      std::copy(b.begin(), b.end(), file_.header.editor1.begin());
    } else if (k == "header-100") {
      Bytes b = a.Hex(16, "the header bytes at offset 100");
      std::copy(b.begin(), b.end(), file_.header.editor2.begin());
    } else if (k == "string") {
      const int slot = static_cast<int>(a.Int(0, 255, "the text slot"));
      const std::string text = a.Text(SIZE_MAX, "the text");
      // A NUL byte is refused here and in TextAt, so no text from either way of writing one can
      // contain it.
      if (text.find('\0') != std::string::npos) a.Error("a text cannot hold a NUL byte");
      if (!explicitSlots_.insert(slot).second)
        a.Error("text slot " + std::to_string(slot) + " is given twice");
      // The order of the `string` statements is the order in the table, so the test looks at the
      // entry just before. Slot 25 followed by slot 26 passes; with slot 30 between them the
      // statement is refused.
      if (slot == kEndSlot && (file_.strings.empty() || file_.strings.back().slot != 0x19))
        a.Error(
            "text slot 26 must directly follow slot 25: the player takes it for the end of "
            "the table otherwise");
      // Stored at once under the slot it names, while texts written inside commands wait for
      // AssignTexts and come after all of these.
      file_.strings.push_back({static_cast<uint8_t>(slot), text});
    } else if (k == "string-table-size") {
      stringTableSize_ = static_cast<uint32_t>(a.Int(0, UINT32_MAX, "the string table size"));
    } else if (k == "route-table") {
      const int64_t n = a.Int(0, data::kEventRouteSlots - 1, "the route number");
      // A route's number is its position in the list, so the number given has to equal the count
      // so far. Writing it out keeps the source readable and catches a missing or swapped line.
      if (n != static_cast<int64_t>(file_.routes.size()))
        a.Error("routes are numbered in order from 0; expected " +
                std::to_string(file_.routes.size()));
      file_.routes.push_back(RouteBytes(a));
    } else if (k == "trailing") {
      trailing_ = a.Hex(SIZE_MAX, "the trailing bytes");
    } else {
      return false;
    }
    return true;
  }

  // Writes straight into the header's page table for page_. When a setting is repeated, the later
  // value replaces the earlier one, except that `condition` adds to the conditions already there.
  void PageSetting(Args& a) {
    data::EventPageTable& t = file_.header.pages;
    const int p = page_;
    const std::string& k = a.Keyword();
    if (k == "trigger") {
      t.SetTrigger(p, NamedValue(a, kTriggers, "trigger"));
    } else if (k == "display") {
      t.SetDisplay(p, NamedValue(a, kDisplays, "display mode"));
    } else if (k == "layer") {
      t.SetLayer(p, NamedValue(a, kLayers, "layer"));
    } else if (k == "movement") {
      t.SetMovement(p, NamedValue(a, kMovements, "movement"));
    } else if (k == "animation") {
      t.SetAnimation(p, NamedValue(a, kAnimations, "animation"));
    } else if (k == "vehicle") {
      t.SetVehicle(p, NamedValue(a, kVehicles, "vehicle"));
    } else if (k == "speed") {
      t.SetSpeed(p, static_cast<int>(a.Int(0, 255, "the speed")));
    } else if (k == "graphic") {
      // The number of words left selects the form: three for a figure with a facing, two for a
      // tile, one for the stored number itself.
      if (a.Left() == 3) {
        const int figure = static_cast<int>(a.Int(0, 63, "the figure"));
        if (a.Word("'facing'") != "facing") a.Error("write 'graphic FIGURE facing DIRECTION'");
        const std::string d = a.Word("the facing");
        int facing = -1;
        for (int i = 0; i < 4; ++i)
          if (d == kFacings[i]) facing = i;
        if (facing < 0) a.Error("unknown facing '" + d + "' (up, right, down, left)");
        // The figure takes bits 0..5 and the facing bits 6..7. Figure 5 facing down is 5 + 2 * 64
        // = 133, and the largest result is 255, just below the tiles.
        t.SetGraphic(p, figure | (facing << 6));
      } else if (a.Left() == 2) {
        if (a.Word("'tile'") != "tile") a.Error("write 'graphic tile TILE'");
        // Tiles start at 256, so tile 3 is stored as 259. The upper limit keeps the sum within
        // 0xFFFF.
        t.SetGraphic(p, 256 + static_cast<int>(a.Int(0, 0xFFFF - 256, "the tile")));
      } else {
        t.SetGraphic(p, static_cast<int>(a.Int(0, 0xFFFF, "the graphic")));
      }
    } else if (k == "condition") {
      const std::string what = a.Word("the condition (item, gold, flag, party)");
      if (what == "item") {
        // Each condition adds its own bit to those already set, so several `condition` lines on
        // one page work together. The plain `item`, `gold`, `flag` and `party-mask` settings store
        // a value without touching the bits.
        t.SetConditions(p, t.conditions(p) | data::kCondItem);
        t.SetItem(p, static_cast<int>(a.Int(0, 0xFFFF, "the item number")));
      } else if (what == "gold") {
        t.SetConditions(p, t.conditions(p) | data::kCondGold);
        t.SetGold(p, static_cast<uint32_t>(a.Int(0, UINT32_MAX, "the gold")));
      } else if (what == "flag") {
        t.SetConditions(p, t.conditions(p) | data::kCondFlag);
        t.SetFlag(p, static_cast<int>(a.Int(0, 1023, "the flag number")));
      } else if (what == "party") {
        if (!a.More()) a.Error("'condition party' names one or more heroes 0..7");
        // Starts from the mask already stored, so a second `condition party` line adds heroes to
        // the first. Heroes count from 0 here, so "0 2" gives mask 5, whereas the command
        // statements count heroes from 1.
        int mask = t.partyMask(p);
        while (a.More()) mask |= 1 << a.Int(0, 7, "a hero number");
        t.SetConditions(p, t.conditions(p) | data::kCondParty);
        t.SetPartyMask(p, mask);
      } else {
        a.Error("unknown condition '" + what + "' (item, gold, flag, party)");
      }
    } else if (k == "conditions") {
      // Replaces all condition bits at once, so it undoes the bits of `condition` lines above it.
      t.SetConditions(p, static_cast<uint32_t>(a.Int(0, UINT32_MAX, "the condition bits")));
    } else if (k == "item") {
      t.SetItem(p, static_cast<int>(a.Int(0, 0xFFFF, "the item number")));
    } else if (k == "gold") {
      t.SetGold(p, static_cast<uint32_t>(a.Int(0, UINT32_MAX, "the gold")));
    } else if (k == "flag") {
      t.SetFlag(p, static_cast<int>(a.Int(0, 0xFFFF, "the flag number")));
    } else if (k == "party-mask") {
      t.SetPartyMask(p, static_cast<int>(a.Int(0, 255, "the party mask")));
    } else if (k == "route") {
      file_.header.pageRoutes[p] = RouteBytes(a);
    } else if (k == "commands") {
      inCommands_ = true;
    } else {
      a.Error("unknown page setting '" + k +
              "' (trigger, condition, graphic, display, layer, movement, animation, speed, "
              "vehicle, route, commands)");
    }
  }

  // A text parameter: the record's word at `offset` gets the text's slot.
  void TextAt(Args& a, size_t offset, const char* what) {
    const std::string text = a.Text(SIZE_MAX, what);
    if (text.find('\0') != std::string::npos)
      a.Error(std::string(what) + " cannot hold a NUL byte");
    // The index is the current record count, which is the place the next record will take. TextAt
    // therefore has to be called before the Push of its own record, with no other record in
    // between. The slot cannot be chosen yet, since a `string` statement further down may still
    // claim one.
    pendingTexts_.push_back({page_, file_.commands[page_].size(), offset, text, a.Where()});
  }
  // The depth is the number of choice blocks open at this moment, so whether blocks_ changes
  // before or after the call decides what is stored.
  void Push(int32_t op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int16_t label = 0) {
    file_.commands[page_].push_back(Record(op, a, b, c, label, static_cast<int16_t>(depth())));
  }
  int depth() const { return static_cast<int>(blocks_.size()); }
  // "add" or "set"; true for add.
  static bool AddOrSet(Args& a) {
    const std::string w = a.Word("add or set");
    if (w != "add" && w != "set") a.Error("write 'add' or 'set', not '" + w + "'");
    return w == "add";
  }
  // A value or a range LOW HIGH.
  static std::pair<int32_t, int32_t> Range(Args& a, const char* what) {
    // A single number stands for a range of one value: "50" gives 50 and 50, "10 20" gives 10 and
    // 20.
    const auto lo = static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, what));
    const auto hi = a.More() ? static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, what)) : lo;
    return {lo, hi};
  }
  // hero=N (1..8), or every party member.
  static int32_t Target(Args& a) { return static_cast<int32_t>(a.Option("hero", 0, 0, 8)); }

  // One statement of a page's commands, and where its records came from.
  void Command(Args& a) {
    // Keeps origins[page] in step with commands[page]: entry i of the one tells where record i of
    // the other came from. The flag is false for `cmd`, so named statements can be told from raw
    // records.
    const size_t before = file_.commands[page_].size();
    CommandRecords(a);
    for (size_t i = before; i < file_.commands[page_].size(); ++i)
      out_.origins[page_].push_back({a.Where(), a.Keyword() != "cmd"});
  }

  void CommandRecords(Args& a) {
    const std::string& k = a.Keyword();
    // `cmd` is handled before the lookup because it names no opcode of its own; the opcode is its
    // first argument.
    if (k == "cmd") return RawCommand(a);
    const data::EventCommandInfo* info = data::FindEventCommand(k);
    // Command names are looked up before this point, so a word that is both a command and a page
    // setting counts as the command here. The code below uses info, so these errors must not
    // return.
    if (!info) {
      if (kPageSettings.count(k))
        a.Error("'" + k + "' is a page setting: page settings come before 'commands'");
      a.Error("unknown command '" + k +
              "' (see tools/pack/README.md, or cmd OPCODE A B C label= depth=)");
    }
    const int32_t op = info->opcode;
    using data::EventArgs;
    switch (info->args) {
      case EventArgs::None:
        Push(op);
        break;
      case EventArgs::Number:
        Push(op, static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the value")));
        break;
      case EventArgs::Message:
        Message(a, op);
        break;
      case EventArgs::Choices:
        Choices(a, op);
        break;
      case EventArgs::Case: {
        // A named `case` needs a block opened by a named `choices`. Raw `cmd` records neither open
        // nor close blocks.
        if (blocks_.empty()) a.Error("'case' belongs inside 'choices' ... 'end-choices'");
        const auto label = static_cast<int16_t>(a.Int(0, 255, "the case label"));
        // The label is stored twice, as parameter a and in the label field. In an outermost block,
        // `case 2` gives a = 2, label = 2 and depth = 1.
        file_.commands[page_].push_back(
            Record(op, label, 0, 0, label, static_cast<int16_t>(depth())));
        break;
      }
      case EventArgs::BlockEnd:
        if (blocks_.empty()) a.Error("'end-choices' without 'choices'");
        // The block is popped first, so both the depth field and parameter a hold the depth of the
        // matching `choices` record: 0 for an outermost block.
        blocks_.pop_back();
        Push(op, depth());
        break;
      case EventArgs::Battle: {
        const auto first = static_cast<int32_t>(a.Int(0, INT32_MAX, "the enemy party"));
        // With one party number the last equals the first, so `battle 5` stores 5 and 5.
        // ReadableCommandText leaves out the second number in just that case.
        const auto last = a.More() && !a.NextIsQuoted()
                              ? static_cast<int32_t>(a.Int(0, INT32_MAX, "the last enemy party"))
                              : first;
        Push(op, first, last, static_cast<int32_t>(a.Option("no-escape", 0, 0, 1)));
        break;
      }
      case EventArgs::Place: {
        const auto map = static_cast<int32_t>(a.Int(0, 0xFFFF, "the map"));
        const auto x = static_cast<int32_t>(a.Int(0, 0xFFFF, "x"));
        const auto y = static_cast<int32_t>(a.Int(0, 0xFFFF, "y"));
        Push(op, map, x, y);
        break;
      }
      case EventArgs::File: {
        // Parameter a at offset 4 is pushed as 0 below and gets its slot number from AssignTexts.
        TextAt(a, 4, "the file name");
        const auto b = static_cast<int32_t>(a.More() ? a.Int(INT32_MIN, INT32_MAX, "b") : 0);
        const auto c = static_cast<int32_t>(a.More() ? a.Int(INT32_MIN, INT32_MAX, "c") : 0);
        Push(op, 0, b, c);
        break;
      }
      case EventArgs::Amount: {
        const bool add = AddOrSet(a);
        const auto [lo, hi] = Range(a, "the value");
        Push(op, lo, hi, add ? 1 : 0);
        break;
      }
      case EventArgs::MemberAmount: {
        const bool add = AddOrSet(a);
        const auto [lo, hi] = Range(a, "the value");
        // The hero and the mode share c: the hero times two, plus one for add. With hero=3, `add`
        // gives 7 and `set` gives 6; for the whole party they give 1 and 0.
        Push(op, lo, hi, Target(a) * 2 + (add ? 1 : 0));
        break;
      }
      case EventArgs::Item: {
        const auto item = static_cast<int32_t>(a.Int(0, 99, "the item number"));
        const bool add = AddOrSet(a);
        const auto [lo, hi] = Range(a, "the count");
        // Packed like the hero above: adding item 12 gives c = 25, setting its count gives 24.
        Push(op, lo, hi, item * 2 + (add ? 1 : 0));
        break;
      }
      case EventArgs::Flag: {
        const auto n = static_cast<int32_t>(a.Int(0, 1023, "the flag number"));
        Push(op, n, static_cast<int32_t>(a.Flag("on or off") ? 1 : 0));
        break;
      }
      case EventArgs::Learn:
        Push(op, Target(a), static_cast<int32_t>(a.Int(0, 99, "the magic number")));
        break;
      case EventArgs::Status: {
        static const Named kKinds[] = {{"cure", 0}, {"poison", 1}, {"paralysis", 2}, {"down", 3}};
        const int kind = NamedValue(a, kKinds, "status");
        Push(op, Target(a), kind);
        break;
      }
      case EventArgs::Party: {
        static const Named kModes[] = {{"add", 0}, {"remove", 1}, {"set", 2}};
        const int mode = NamedValue(a, kModes, "party change");
        // Heroes 1..8 become bits 0..7, so heroes 1 and 3 give mask 5. Without any number the mask
        // is 0.
        int32_t mask = 0;
        while (a.More()) mask |= 1 << (a.Int(1, 8, "a hero number 1..8") - 1);
        Push(op, mask, mode);
        break;
      }
      case EventArgs::Recover:
        Push(op, Target(a), static_cast<int32_t>(a.Int(0, 3, "the step (0 full .. 3 a quarter)")));
        break;
      case EventArgs::Inn:
        Inn(a, op);
        break;
      case EventArgs::Shop:
        Shop(a, op);
        break;
      case EventArgs::Tint: {
        const auto mode = static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the tint mode"));
        Push(op, mode, static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the tint bytes")));
        break;
      }
      case EventArgs::Graphic:
        Push(op, 0, static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the graphic")));
        break;
      case EventArgs::Town: {
        static const Named kModes[] = {{"remove", 0}, {"add", 1}};
        const int mode = NamedValue(a, kModes, "town list change");
        // The statement names the change first and the map second, but the record holds the map in
        // a and the change in b.
        Push(op, static_cast<int32_t>(a.Int(0, 0xFFFF, "the map")), mode);
        break;
      }
      case EventArgs::SystemMusic: {
        const auto entry = static_cast<int32_t>(a.Int(0, 11, "the system music entry"));
        TextAt(a, 4, "the file name");
        const auto b = static_cast<int32_t>(a.More() ? a.Int(INT32_MIN, INT32_MAX, "b") : 0);
        // The table entry sits in c from bit 8 up, so entry 3 is stored as 768 with the low byte
        // left at 0.
        Push(op, 0, b, entry << 8);
        break;
      }
      case EventArgs::Transition: {
        static const Named kWhich[] = {{"map", 0}, {"battle-start", 1}, {"battle-end", 2}};
        const int which = NamedValue(a, kWhich, "transition");
        Push(op, which, static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the effect")));
        break;
      }
      case EventArgs::Save: {
        static const Named kModes[] = {{"forbid", 11}, {"allow", 12}, {"dialog", 0}};
        Push(op, NamedValue(a, kModes, "save"));
        break;
      }
    }
  }

  // cmd OPCODE [A [B [C]]] [label=L] [depth=D]: any record as stored.
  void RawCommand(Args& a) {
    const auto op = static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the opcode"));
    // Parameters left out stay 0. Label and depth are taken as written and the open blocks are
    // ignored, so a damaged or unusual record can be kept as it is.
    int32_t v[3] = {0, 0, 0};
    static const char* const kNames[] = {"a", "b", "c"};
    for (int i = 0; i < 3 && a.More(); ++i)
      v[i] = static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, kNames[i]));
    const auto label = static_cast<int16_t>(a.Option("label", 0, -32768, 32767));
    const auto depth = static_cast<int16_t>(a.Option("depth", 0, -32768, 32767));
    file_.commands[page_].push_back(Record(op, v[0], v[1], v[2], label, depth));
  }

  // Flag bit 0 waits for a confirm instead of the timed wait; bit 1 shows the
  // window at the bottom.
  void Message(Args& a, int32_t op) {
    TextAt(a, 4, "the message");
    // Starts from the number in flags= and adds the named bits: flags=4 with `confirm` gives 5.
    // Bits without a name can be written this way.
    auto flags = static_cast<int32_t>(a.Option("flags", 0, INT32_MIN, INT32_MAX));
    while (a.More()) {
      const std::string w = a.Word("confirm or bottom");
      if (w == "confirm")
        flags |= 1;
      else if (w == "bottom")
        flags |= 2;
      else
        a.Error("unknown message option '" + w + "' (confirm, bottom, flags=N)");
    }
    Push(op, 0, flags);
  }

  // The labels go into c a byte each, the first choice's label highest.
  void Choices(Args& a, int32_t op) {
    // Called before Push like all texts, so the slot lands in this record's parameter a.
    TextAt(a, 4, "the choices");
    std::vector<int64_t> labels;
    while (a.More()) labels.push_back(a.Int(0, 255, "a case label"));
    // c has four bytes, hence at most four labels; the count goes into b so that unused bytes can
    // be told from a label 0.
    if (labels.empty() || labels.size() > 4) a.Error("a choice has one to four case labels");
    uint32_t packed = 0;
    // Labels 1 and 2 give 0x01020000: the first goes to bits 24..31, the second to bits 16..23.
    for (size_t i = 0; i < labels.size(); ++i)
      packed |= static_cast<uint32_t>(labels[i]) << (8 * (3 - i));
    Push(op, 0, static_cast<int32_t>(labels.size()), static_cast<int32_t>(packed));
    // Opened only after the Push, so the `choices` record keeps the outer depth while the records
    // inside it are one deeper. The stored position is what CloseBlocks reports.
    blocks_.push_back(a.Where());
  }

  // The three lines, the price, what the night cures.
  void Inn(Args& a, int32_t op) {
    TextAt(a, 4, "the inn's lines");
    const auto price = static_cast<int32_t>(a.Int(INT32_MIN, INT32_MAX, "the price"));
    auto flags = static_cast<int32_t>(a.Option("flags", 0, INT32_MIN, INT32_MAX));
    // The options are separate bits added to flags=. For example, cure-poison with restore-hp
    // gives 0x4001.
    static const std::map<std::string, int32_t> kCures = {
        {"cure-poison", 1}, {"cure-paralysis", 2}, {"restore-mp", 0x2000}, {"restore-hp", 0x4000}};
    while (a.More()) {
      const std::string w = a.Word("what the night does");
      auto it = kCures.find(w);
      if (it == kCures.end())
        a.Error("unknown inn option '" + w +
                "' (cure-poison, cure-paralysis, restore-mp, restore-hp)");
      flags |= it->second;
    }
    Push(op, 0, price, flags);
  }

  // The shop's lines, then the items it sells; buy-only leaves out selling.
  void Shop(Args& a, int32_t op) {
    // The lines go into parameter b at offset 8, because a is needed for the goods below.
    TextAt(a, 8, "the shop's lines");
    // The goods are stored as a text of 100 characters, one for each item number: 'X' at position
    // n means item n is sold. Naming an item twice changes nothing, and ReferenceCheck reads the
    // same form back.
    std::string goods(100, '.');
    bool buyOnly = false;
    while (a.More()) {
      if (a.NextIsQuoted()) a.Error("the shop's items are numbers 0..99");
      const std::string w = a.Word("an item number or buy-only");
      int64_t n = 0;
      if (w == "buy-only")
        buyOnly = true;
      else if (ParseNumber(w, n) && n >= 0 && n <= 99)
        goods[static_cast<size_t>(n)] = 'X';
      else
        a.Error("'" + w + "' is not an item number 0..99 or buy-only");
    }
    // Queued directly because the text is built here and not read from the statement. Both entries
    // point at the record pushed next: this one fills a, the one above fills b.
    pendingTexts_.push_back({page_, file_.commands[page_].size(), 4, goods, a.Where()});
    Push(op, 0, 0, buyOnly ? 1 : 0);
  }

  // A choice block left open ends the page's commands.
  void CloseBlocks() {
    // Reports the innermost open block, the last one begun.
    if (!blocks_.empty()) Fail(blocks_.back(), "'choices' without 'end-choices'");
  }

  // Texts of commands (messages, choices, file names, shop and inn lines) take the free slots from
  // 1 up (and 0 last), after the texts given with `string`; one text used twice takes one slot.
  void AssignTexts() {
    // Holds only the texts queued by commands. A command text equal to one given with `string`
    // still gets a slot of its own.
    std::map<std::string, int> given;
    int next = 1;
    for (const Pending& t : pendingTexts_) {
      auto it = given.find(t.text);
      if (it == given.end()) {
        // Slot 0 comes last: a raw record's parameter of 0 then names no text.
        auto taken = [&](int n) { return n == kEndSlot || explicitSlots_.count(n % 256) != 0; };
        while (next <= 256 && taken(next)) ++next;
        // There are 256 slots and slot 26 is left out, which gives 255. Slots taken by `string`
        // statements reduce that further.
        if (next > 256) Fail(t.where, "an event holds at most 255 texts; this is one more");
        it = given.emplace(t.text, next++ % 256).first;
        file_.strings.push_back({static_cast<uint8_t>(it->second), t.text});
      }
      // Overwrites the 0 that was pushed as a placeholder. This also runs for a repeated text, so
      // all its records name the one slot.
      PutS32(file_.commands[t.page][t.index], t.offset, it->second);
    }
  }

  // A text waiting for its slot. The record is kept as page and index, not as a pointer, because
  // the command list may move in memory as it grows.
  struct Pending {
    int page;
    size_t index;
    size_t offset;  // of the record's word that names the text
    std::string text;
    std::string where;
  };

  SourceFile& f_;
  CompiledEvent out_;
  data::EventFile file_;
  // -1 means that no page is open; Run checks this before the handlers use it as an index.
  int page_ = -1;
  bool inCommands_ = false;
  std::array<bool, data::kPageCount> pageSeen_{};
  // Slots claimed by `string` statements. It rejects doubles while reading and tells AssignTexts
  // which slots to skip.
  std::set<int> explicitSlots_;
  std::vector<Pending> pendingTexts_;
  std::vector<std::string> blocks_;  // where each open choice block began
  // Empty unless the source states a size, so that a stated 0 differs from no statement.
  std::optional<uint32_t> stringTableSize_;
  Bytes trailing_;
};

std::string Hex(const uint8_t* p, size_t n) { return HexBytes(p, n); }

// Opcodes in hex, as the command table lists them.
std::string Opcode(int32_t op) {
  // Values outside one byte are printed in decimal, negative ones included, so that `cmd` can read
  // them back.
  if (op < 0 || op > 0xFF) return std::to_string(op);
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(op));
  return buf;
}

template <size_t N>
bool AllZero(const std::array<uint8_t, N>& a) {
  for (uint8_t b : a)
    if (b) return false;
  return true;
}

// The record as stored: `cmd OPCODE A B C [label=L] [depth=D]`, the
// command's name in a comment.
std::string RawCommandText(const data::EventCommandRecord& r) {
  std::ostringstream q;
  q << "cmd " << Opcode(GetS32(r, 0)) << " " << GetS32(r, 4) << " " << GetS32(r, 8) << " "
    << GetS32(r, 12);
  // Left out when 0, since RawCommand takes 0 for a missing label or depth.
  if (GetS16(r, 16)) q << " label=" << GetS16(r, 16);
  if (GetS16(r, 18)) q << " depth=" << GetS16(r, 18);
  if (const data::EventCommandInfo* info = data::FindEventCommand(GetS32(r, 0)))
    q << "  # " << info->name;
  return q.str();
}

// The readable statement of a record whose arguments hold no text and no
// choice block; empty when the shape has none.
std::string ReadableCommandText(const data::EventCommandInfo& info,
                                const data::EventCommandRecord& r) {
  // The text built here may lose information, for example bits the statement cannot express. That
  // does no harm as long as CommandText compiles it again and compares.
  const int32_t a = GetS32(r, 4), b = GetS32(r, 8), c = GetS32(r, 12);
  std::ostringstream q;
  q << info.name;
  auto hero = [&](int32_t target) {
    if (target) q << " hero=" << target;
  };
  auto range = [&](int32_t lo, int32_t hi) {
    q << " " << lo;
    if (hi != lo) q << " " << hi;
  };
  auto addOrSet = [&](int32_t bit) { q << ((bit & 1) ? " add" : " set"); };
  using data::EventArgs;
  switch (info.args) {
    case EventArgs::None:
      break;
    case EventArgs::Number:
      q << " " << a;
      break;
    case EventArgs::Battle:
      q << " " << a;
      if (b != a) q << " " << b;
      if (c) q << " no-escape=" << c;
      break;
    case EventArgs::Place:
      q << " " << a << " " << b << " " << c;
      break;
    case EventArgs::Amount:
      addOrSet(c);
      range(a, b);
      break;
    case EventArgs::MemberAmount:
      addOrSet(c);
      range(a, b);
      // Undoes the packing of MemberAmount: c = 7 gives add and hero 3. A c of 0 or 1 leaves out
      // the hero option.
      hero(c / 2);
      break;
    case EventArgs::Item:
      q << " " << c / 2;
      addOrSet(c);
      range(a, b);
      break;
    case EventArgs::Flag:
      // Any b other than 1 prints as off. For b = 7 the text compiles to 0, so CommandText notices
      // the difference and writes the record raw.
      q << " " << a << (b == 1 ? " on" : " off");
      break;
    case EventArgs::Learn:
    case EventArgs::Recover:
      q << " " << b;
      hero(a);
      break;
    case EventArgs::Status: {
      static const Named kKinds[] = {{"cure", 0}, {"poison", 1}, {"paralysis", 2}, {"down", 3}};
      q << " " << NameOf(kKinds, b);
      hero(a);
      break;
    }
    case EventArgs::Party: {
      static const Named kModes[] = {{"add", 0}, {"remove", 1}, {"set", 2}};
      q << " " << NameOf(kModes, b);
      // Only the low eight bits are looked at. A mask with higher bits does not survive the
      // compile check and is written raw.
      for (int h = 0; h < 8; ++h)
        if (a & (1 << h)) q << " " << h + 1;
      break;
    }
    case EventArgs::Tint:
      q << " " << a << " " << b;
      break;
    case EventArgs::Graphic:
      q << " " << b;
      break;
    case EventArgs::Town:
      q << (b == 0 ? " remove " : " add ") << a;
      break;
    case EventArgs::Transition: {
      static const Named kWhich[] = {{"map", 0}, {"battle-start", 1}, {"battle-end", 2}};
      q << " " << NameOf(kWhich, a) << " " << b;
      break;
    }
    case EventArgs::Save: {
      static const Named kModes[] = {{"forbid", 11}, {"allow", 12}, {"dialog", 0}};
      q << " " << NameOf(kModes, a);
      break;
    }
    default:  // texts and choice blocks: their slots and depths are the file's own
      return {};
  }
  return q.str();
}

// The compiled record of one readable statement outside any choice block.
std::optional<data::EventCommandRecord> CompileOne(const std::string& statement) {
  // Builds the smallest source that can hold the statement and sends it through the real compiler
  // and reader, so no second set of rules has to be kept in step. A statement that fails to
  // compile counts as having no record.
  try {
    SourceFile f =
        SourceFile::FromText("page 0\n  commands\n    " + statement + "\n", "events/check.txt");
    const CompiledEvent back = CompileEventSource(f, 0);
    data::EventFile e;
    if (data::ReadEventFile(back.bytes, e) != data::EventReadResult::Ok) return std::nullopt;
    // More than one record, or any text, means that the statement could not stand in for the
    // single record under test.
    if (e.commands[0].size() != 1 || !e.strings.empty()) return std::nullopt;
    return e.commands[0][0];
  } catch (const SourceError&) {
    return std::nullopt;
  }
}

// A record by its name when that gives exactly this record back.
std::string CommandText(const data::EventCommandRecord& r, bool byName) {
  if (byName) {
    if (const data::EventCommandInfo* info = data::FindEventCommand(GetS32(r, 0))) {
      std::string text = ReadableCommandText(*info, r);
      // The comparison covers all bytes of the record, label and depth included. CompileOne works
      // at depth 0, so records inside a choice block, with a depth of 1 or more, are written with
      // `cmd`. An empty result from CompileOne never equals r.
      if (!text.empty() && CompileOne(text) == r) return text;
    }
  }
  return RawCommandText(r);
}

bool CompilesInto(const std::string& text, std::span<const uint8_t> bytes,
                  const std::string& fileName, int number) {
  try {
    SourceFile f = SourceFile::FromText(text, "events/check.txt");
    const CompiledEvent back = CompileEventSource(f, number);
    // The sizes are compared first because std::equal reads as many bytes from the second range as
    // the first one holds.
    return back.output == fileName && back.bytes.size() == bytes.size() &&
           std::equal(back.bytes.begin(), back.bytes.end(), bytes.begin());
  } catch (const SourceError&) {
    return false;
  }
}

std::string Source(const data::EventFile& e, const Bytes& trailing, bool sizeDiffers,
                   const std::string& fileName, int number, bool byName,
                   const std::set<std::pair<int, size_t>>& keepRaw) {
  // Writes what differs from the compiler's starting state. The caller has to compile the result,
  // because some field values have no statement that gives them back.
  std::ostringstream o;
  o << "# event " << number << "\n";
  if (fileName != data::EventFileName(number)) o << "file " << QuoteUtf8(fileName) << "\n";
  if (!AllZero(e.header.editor1))
    o << "header-4 " << Hex(e.header.editor1.data(), e.header.editor1.size()) << "\n";
  if (!AllZero(e.header.editor2))
    o << "header-100 " << Hex(e.header.editor2.data(), e.header.editor2.size()) << "\n";
  const data::EventPageTable& t = e.header.pages;
  const data::EventPageTable d = data::EventPageTable::Defaults();
  for (int p = 0; p < data::kPageCount; ++p) {
    std::ostringstream q;
    if (t.trigger(p) != d.trigger(p)) q << "  trigger " << NameOf(kTriggers, t.trigger(p)) << "\n";
    const uint32_t cond = t.conditions(p);
    // The readable form holds when every value belongs to a condition that is set.
    const bool readable = (cond & ~0xFu) == 0 && ((cond & data::kCondItem) || t.item(p) == 0) &&
                          ((cond & data::kCondGold) || t.gold(p) == 0) &&
                          ((cond & data::kCondFlag) || t.flag(p) == 0) && t.flag(p) <= 1023 &&
                          ((cond & data::kCondParty) ? t.partyMask(p) != 0 : t.partyMask(p) == 0);
    if (readable) {
      if (cond & data::kCondItem) q << "  condition item " << t.item(p) << "\n";
      if (cond & data::kCondGold) q << "  condition gold " << t.gold(p) << "\n";
      if (cond & data::kCondFlag) q << "  condition flag " << t.flag(p) << "\n";
      if (cond & data::kCondParty) {
        q << "  condition party";
        for (int h = 0; h < 8; ++h)
          if (t.partyMask(p) & (1 << h)) q << " " << h;
        q << "\n";
      }
    } else {
      // Writes the bits and the values separately, so values whose condition is off are kept.
      q << "  conditions " << cond << "\n";
      if (t.item(p)) q << "  item " << t.item(p) << "\n";
      if (t.gold(p)) q << "  gold " << t.gold(p) << "\n";
      if (t.flag(p)) q << "  flag " << t.flag(p) << "\n";
      if (t.partyMask(p)) q << "  party-mask " << t.partyMask(p) << "\n";
    }
    if (t.graphic(p) != d.graphic(p)) {
      const int g = t.graphic(p);
      // Below 256 the number is split as PageSetting joins it: 133 gives figure 5 and facing down.
      if (g < 256)
        q << "  graphic " << (g & 63) << " facing " << kFacings[(g >> 6) & 3] << "\n";
      else
        q << "  graphic tile " << g - 256 << "\n";
    }
    if (t.display(p) != d.display(p)) q << "  display " << NameOf(kDisplays, t.display(p)) << "\n";
    if (t.layer(p) != d.layer(p)) q << "  layer " << NameOf(kLayers, t.layer(p)) << "\n";
    if (t.movement(p) != d.movement(p))
      q << "  movement " << NameOf(kMovements, t.movement(p)) << "\n";
    if (t.animation(p) != d.animation(p))
      q << "  animation " << NameOf(kAnimations, t.animation(p)) << "\n";
    if (t.speed(p) != d.speed(p)) q << "  speed " << t.speed(p) << "\n";
    if (t.vehicle(p) != d.vehicle(p)) q << "  vehicle " << NameOf(kVehicles, t.vehicle(p)) << "\n";
    const Bytes& route = e.header.pageRoutes[p];
    if (!route.empty()) q << "  route " << ListText(route.data(), route.size()) << "\n";
    if (!e.commands[p].empty()) {
      q << "  commands\n";
      // A record listed in keepRaw is written with `cmd` even when it has a readable form; the
      // pair is the page and the record's index.
      for (size_t i = 0; i < e.commands[p].size(); ++i)
        q << "    " << CommandText(e.commands[p][i], byName && !keepRaw.count({p, i})) << "\n";
    }
    // A page without differences gets no `page` line at all; compiling leaves it at its defaults.
    if (!q.str().empty()) o << "\npage " << p << "\n" << q.str();
  }
  if (!e.strings.empty()) o << "\n# texts: slot \"text\"\n";
  // Texts keep their stored slots and order. The command statements written above contain slot
  // numbers and no texts, so AssignTexts adds nothing when this source is compiled.
  for (const data::EventString& s : e.strings)
    o << "string " << static_cast<int>(s.slot) << " " << QuoteCp932(s.text) << "\n";
  if (sizeDiffers) o << "string-table-size " << e.header.stringTableSize << "\n";
  if (!e.routes.empty()) o << "\n# move routes the commands name: number codes\n";
  for (size_t i = 0; i < e.routes.size(); ++i) {
    o << "route-table " << i;
    if (!e.routes[i].empty()) o << " " << ListText(e.routes[i].data(), e.routes[i].size());
    o << "\n";
  }
  if (!trailing.empty()) o << "trailing " << HexBytes(trailing) << "\n";
  return o.str();
}

bool DigitsBetween(const std::string& s, size_t from, size_t to, int& number) {
  // Nine digits at most keep the number below 1,000,000,000, which fits an int. An empty span is
  // refused, and number is left unchanged on failure.
  if (to <= from || to - from > 9) return false;
  int64_t v = 0;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (v > INT32_MAX) return false;
  number = static_cast<int>(v);
  return true;
}

// Changes only A..Z and does not depend on the locale.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

CompiledEvent CompileEventSource(SourceFile& f, int number) {
  EventCompiler c(f, number);
  return c.Run();
}

std::optional<std::string> EventSourceText(std::span<const uint8_t> bytes,
                                           const std::string& fileName, int number,
                                           const std::set<std::pair<int, size_t>>& keepRaw) {
  data::EventFile e;
  // Damage the reader noted shows up below: the source would not give the
  // same bytes back.
  if (data::ReadEventFile(bytes, e) != data::EventReadResult::Ok) return std::nullopt;
  // Whatever follows what the reader took as the file's contents.
  const Bytes plain = data::WriteEventFile(e);
  // Reads the size the writer computed from bytes 132..135. If the file stored another one, the
  // source needs a `string-table-size` line.
  uint32_t computed = 0;
  for (int i = 0; i < 4; ++i) computed |= uint32_t(plain[132 + i]) << (8 * i);
  const bool sizeDiffers = computed != e.header.stringTableSize;
  Bytes trailing;
  // Assumes that the rewritten file has the length of the part the reader understood. Where that
  // is wrong, the compile check below fails.
  if (bytes.size() > plain.size()) trailing.assign(bytes.begin() + plain.size(), bytes.end());
  // Commands by name where each gives its record back, else every one as it
  // is stored.
  for (const bool byName : {true, false}) {
    // Both tries are checked against the whole file. The second writes all records with `cmd`, for
    // a file whose named form does not give the same bytes back.
    std::string text = Source(e, trailing, sizeDiffers, fileName, number, byName, keepRaw);
    if (CompilesInto(text, bytes, fileName, number)) return text;
  }
  return std::nullopt;
}

namespace {

// The checks of one record; each problem starts with the command's name.
class ReferenceCheck {
 public:
  ReferenceCheck(const data::EventFile& e, const GameIndex& g, std::vector<ReferenceProblem>& out)
      : e_(e), g_(g), out_(out) {}

  // Copies the record's words into the fields that the checks below read, so those checks are only
  // valid while this call runs.
  void Record(int page, size_t index, const data::EventCommandRecord& r) {
    page_ = page;
    index_ = index;
    op_ = GetS32(r, 0);
    a_ = GetS32(r, 4);
    b_ = GetS32(r, 8);
    c_ = GetS32(r, 12);
    switch (op_) {
      case data::kOpBattle:
        Battle();
        break;
      case data::kOpTransfer:
        Transfer();
        break;
      case data::kOpMusic:
      case data::kOpSystemMusic:
        // Music without .mid or .wav is a CD track (or the stop name); the
        // system music table only keeps the name for later.
        if (Text(a_).find(".mid") != std::string::npos ||
            Text(a_).find(".wav") != std::string::npos)
          File(op_ == data::kOpMusic);
        break;
      case data::kOpMovie:
      case data::kOpSound:
      case data::kOpPicture:
        File(true);
        break;
      case data::kOpShop:
        Shop();
        break;
      case data::kOpPlayerRoute:
      case data::kOpOwnRoute:
        if (a_ < 0 || a_ >= static_cast<int32_t>(e_.routes.size()))
          Problem(true, "route " + std::to_string(a_) + " is not in the route table");
        break;
      case data::kOpTown:
        // Only adding a town needs the map to exist. Removing one is not checked.
        if (b_ != 0) Map(a_, true);
        break;
      case data::kOpReturnTown:
      case data::kOpClearVehicles:
        if (a_ != 0) Map(a_, false);
        break;
      default:
        break;
    }
  }

 private:
  void Problem(bool fatal, const std::string& message) {
    const data::EventCommandInfo* info = data::FindEventCommand(op_);
    // Page and index are the record's place in the event, the same pair that finds its source
    // position in the compiler's origins.
    out_.push_back({page_, index_, fatal, std::string(info ? info->name : "cmd") + ": " + message});
  }

  std::string Text(int32_t n) const {
    // A number outside the table and a slot without text both give an empty string, which the file
    // and shop checks treat as nothing to report.
    if (n < 0 || n >= static_cast<int32_t>(data::kEventTextSlots)) return {};
    const auto& t = e_.texts[static_cast<size_t>(n)];
    return t ? *t : std::string();
  }

  // False (with a problem) when the map cannot be played.
  bool Map(int32_t m, bool fatal) {
    // Without a project there is nothing to compare with, so the map passes. With one, a negative
    // number fails before it is cast to unsigned.
    if (!g_.project || (m >= 0 && g_.project->MapExists(static_cast<uint32_t>(m)))) return true;
    Problem(fatal, "map " + std::to_string(m) + " does not exist");
    return false;
  }

  // The party numbers the player can draw (see the battle command).
  void Battle() {
    // Parties, items, project and file lookup may each be absent from the index; the checks that
    // need one are then skipped.
    if (!g_.parties) return;
    int64_t lo = a_, hi = a_;
    const int64_t span = data::BattlePartySpan(a_, b_);
    // The span counts the parties drawn from, starting at a: 3 with a span of 4 gives 3..6. A
    // negative span uses its size in the same upward direction, and 0 leaves the single party a.
    if (span != 0) hi = a_ + (span > 0 ? span : -span) - 1;
    int64_t present = 0;
    const int64_t last = static_cast<int64_t>(data::kEnemyPartyCount);
    // Party numbers start at 1 while the records start at 0. Numbers outside 1..last are not
    // counted as present, so a battle with party 0 is reported too.
    for (int64_t n = std::max<int64_t>(lo, 1); n <= std::min(hi, last); ++n)
      if (g_.parties->records[static_cast<size_t>(n - 1)].SlotsUsed() > 0) ++present;
    if (present == hi - lo + 1) return;
    if (lo == hi)
      Problem(true, "enemy party " + std::to_string(lo) + " has no monsters in db/parties.txt");
    else
      Problem(present == 0, "enemy parties " + std::to_string(lo) + ".." + std::to_string(hi) +
                                (present == 0 ? " have no monsters" : " are not all") +
                                " in db/parties.txt");
  }

  void Transfer() {
    if (!Map(a_, true)) return;
    // Map also returns true when there is no project, so this test is needed before the map is
    // read.
    if (!g_.project) return;
    const data::MapRecord& m = g_.project->Map(static_cast<uint32_t>(a_));
    // Coordinates start at 0: on a map 20 wide, x = 19 is the last place and 20 is refused. An
    // area is no place to stand, whatever its size.
    if (m.IsArea() || b_ < 0 || c_ < 0 || b_ >= m.width || c_ >= m.height)
      Problem(true, "(" + std::to_string(b_) + ", " + std::to_string(c_) +
                        ") is not a place on map " + std::to_string(a_));
  }

  void File(bool fatal) {
    const std::string name = Text(a_);
    // Command file names may be empty, and that is not reported. Names are looked up as stored and
    // converted to UTF-8 only for the message.
    if (name.empty() || !g_.hasFile || g_.hasFile(name)) return;
    Problem(fatal, "the file \"" + platform::Cp932ToUtf8(name) + "\" is not in the game folder");
  }

  // A buy-only shop whose goods all lack records has nothing to offer.
  void Shop() {
    if (!g_.items) return;
    const std::string goods = Text(a_);
    size_t listed = 0;
    std::vector<int> missing;
    // The text may be shorter or longer than the item table, so both lengths limit the loop.
    for (size_t n = 0; n < goods.size() && n < data::kItemCount; ++n) {
      if (goods[n] != 'X') continue;
      ++listed;
      if (g_.items->records[n].name.View().empty()) missing.push_back(static_cast<int>(n));
    }
    if (missing.empty()) return;
    std::string names;
    for (int n : missing) names += (names.empty() ? "" : ", ") + std::to_string(n);
    const bool many = missing.size() > 1;
    // Fatal only when all listed goods lack a record and c is 1, meaning buy-only. With three
    // goods listed and two missing, it is a problem that is not fatal.
    Problem(missing.size() == listed && c_ == 1, std::string(many ? "items " : "item ") + names +
                                                     (many ? " have" : " has") +
                                                     " no record in db/items.txt");
  }

  const data::EventFile& e_;
  const GameIndex& g_;
  std::vector<ReferenceProblem>& out_;
  int page_ = 0;
  size_t index_ = 0;
  int32_t op_ = 0, a_ = 0, b_ = 0, c_ = 0;
};

}  // namespace

// Goes through pages and records in stored order, so the problems come out in that order. One
// checker serves the whole event and appends to the list returned here.
std::vector<ReferenceProblem> CheckEventReferences(const data::EventFile& e, const GameIndex& g) {
  std::vector<ReferenceProblem> out;
  ReferenceCheck check(e, g, out);
  for (int p = 0; p < data::kPageCount; ++p) {
    const auto& records = e.commands[static_cast<size_t>(p)];
    for (size_t i = 0; i < records.size(); ++i) check.Record(p, i, records[i]);
  }
  return out;
}

bool EventSourceNumber(const std::string& fileName, int& number) {
  const std::string low = LowerAscii(fileName);
  // The shortest match has one digit, as in e7.txt, which is six characters. The length test comes
  // first so that size - 4 cannot wrap around. E00012.TXT gives 12.
  return low.size() > 5 && low[0] == 'e' && low.compare(low.size() - 4, 4, ".txt") == 0 &&
         DigitsBetween(low, 1, low.size() - 4, number);
}

bool EventFileNumber(const std::string& fileName, int& number) {
  const std::string low = LowerAscii(fileName);
  // The same rule for compiled names: "eve", one to nine digits, ".dat", so the shortest match has
  // eight characters. Leading zeros are ignored, and number is set only when the whole name fits.
  return low.size() > 7 && low.compare(0, 3, "eve") == 0 &&
         low.compare(low.size() - 4, 4, ".dat") == 0 &&
         DigitsBetween(low, 3, low.size() - 4, number);
}

}  // namespace pack
