// Save files to source and back. The writer names every field that is not
// zero; the compiler starts from zeros, so the two meet on the same record.
#include "tools/pack/SaveSource.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "tools/pack/Fields.h"

namespace pack {

namespace {

using data::SaveData;
using data::SavedCharacter;
using data::SavedEventCharacter;

// Turns a saved game into editable text and compiles such text back into a save. On the way out,
// SaveSourceText reads the record and SourceOf writes it in statements and blocks, or the bytes
// are kept as one 'raw' line when the record would not write back. On the way in, SaveCompiler
// fills a single SaveData statement by statement, checks what ties the parts together and hands it
// to WriteSaveFile. Both directions share the field tables and the keywords, so a change to a
// statement on one side needs the same change on the other. Blocks opened by 'vehicle', 'walker'
// or 'member' run until 'end'.
#define KV_CHAR_FIELD(key, member)                                                           \
  IntField<SavedCharacter> {                                                                 \
    key, [](const SavedCharacter& r) -> int64_t { return r.member; },                        \
        [](SavedCharacter& r, int64_t v) { r.member = static_cast<decltype(r.member)>(v); }, \
        std::is_same_v<decltype(SavedCharacter::member), uint16_t> ? 0 : kS32Lo,             \
        std::is_same_v<decltype(SavedCharacter::member), uint16_t> ? 0xFFFF : kS32Hi         \
  }

// Serves the walkers and the common part of the vehicle records alike. The range comes from the
// member's type: 0..0xFFFF for uint16_t, the signed 32-bit range for the rest.
const std::vector<IntField<SavedCharacter>>& CharacterFields() {
  static const std::vector<IntField<SavedCharacter>> f = {
      KV_CHAR_FIELD("reference", reference),
      KV_CHAR_FIELD("x", x),
      KV_CHAR_FIELD("y", y),
      KV_CHAR_FIELD("target-x", targetX),
      KV_CHAR_FIELD("target-y", targetY),
      KV_CHAR_FIELD("on-screen", onScreen),
      KV_CHAR_FIELD("event", eventNumber),
      KV_CHAR_FIELD("one-shot", oneShot),
      KV_CHAR_FIELD("facing", facing),
      KV_CHAR_FIELD("movement", movementType),
      KV_CHAR_FIELD("command", command),
      KV_CHAR_FIELD("graphic", graphic),
      KV_CHAR_FIELD("reserved", reserved),
      KV_CHAR_FIELD("phase", phase),
      KV_CHAR_FIELD("anim-counter", animCounter),
      KV_CHAR_FIELD("anim-frame", animFrame),
      KV_CHAR_FIELD("layer", layer),
      KV_CHAR_FIELD("speed", speed),
      KV_CHAR_FIELD("speed-counter", speedCounter),
      KV_CHAR_FIELD("vehicle", vehicle),
      KV_CHAR_FIELD("animation", animType),
      KV_CHAR_FIELD("display", display),
      KV_CHAR_FIELD("cooldown", cooldown),
      KV_CHAR_FIELD("route-length", routeLength),
      KV_CHAR_FIELD("route-pos", routePos),
      KV_CHAR_FIELD("route-mode", routeMode),
      KV_CHAR_FIELD("route-step", routeStep),
      KV_CHAR_FIELD("route-reference", routeReference),
  };
  return f;
}

#undef KV_CHAR_FIELD

std::string Hex32(uint32_t v) {
  char buf[16];
  // The longest result is 0x and eight digits, which fits the buffer with its closing null.
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

template <size_t N>
bool AllZero(const std::array<uint8_t, N>& a) {
  // Lets the writer leave out an array the compiler would start with anyway.
  return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
}

// ---- writing ------------------------------------------------------------------

void WriteCharacterFields(std::ostringstream& o, const SavedCharacter& c) {
  for (const auto& f : CharacterFields())
    if (f.get(c)) o << "  " << f.key << " " << f.get(c) << "\n";
}

void WriteMusic(std::ostringstream& o, const std::string& head, const data::SavedMusic& m) {
  o << head << " " << QuoteCp932(m.name.text);
  // Left out when it is the line feed that ParseMusic assumes. The cast makes the stream print a
  // number, not a character.
  if (m.name.terminator != '\n') o << " term=" << static_cast<int>(m.name.terminator);
  if (m.nameReference) o << " reference=" << Hex32(m.nameReference);
  o << " param1=" << Hex32(m.param1) << " param2=" << Hex32(m.param2) << "\n";
}

void WriteMember(std::ostringstream& o, size_t i, const data::Battler& b) {
  o << "\nmember " << i << "\n";
  o << "  name " << FixedFieldText(b.name.bytes.data(), b.name.bytes.size()) << "\n";
  for (const auto& f : BattlerFields())
    if (f.get(b)) o << "  " << f.key << " " << f.get(b) << "\n";
  // The item and the chance share one 16-bit value, so a zero here means both are zero.
  if (b.drop) o << "  drop " << b.dropItem() << " " << b.dropChance() << "\n";
  if (!AllZero(b.magicEffectiveness))
    o << "  effectiveness " << ListText(b.magicEffectiveness.data(), 100) << "\n";
  if (!AllZero(b.actions)) o << "  actions " << ListText(b.actions.data(), 10) << "\n";
  o << "end\n";
}

std::string SourceOf(const SaveData& s) {
  std::ostringstream o;
  o << "map " << s.currentMap << "\n";
  for (size_t i = 0; i < s.slots.size(); ++i) {
    const data::SavedVehicleSlot& slot = s.slots[i];
    // A slot equal to a fresh one is what the compiler starts with, so nothing is lost by leaving
    // it out.
    if (slot == data::SavedVehicleSlot{}) continue;
    o << "slot " << i << " event=" << slot.eventNumber << " map=" << slot.map
      << " reference=" << Hex32(slot.characterReference) << "\n";
  }
  o << "riding " << s.riding << "\n";
  for (size_t i = 0; i < s.characters.size(); ++i) {
    // Only slots that hold a record get a block; an empty block would create a record when
    // compiled.
    if (!s.characters[i]) continue;
    const SavedEventCharacter& c = *s.characters[i];
    o << "\nvehicle " << i << "\n";
    WriteCharacterFields(o, c.base);
    if (c.listReference) o << "  list-reference " << Hex32(c.listReference) << "\n";
    if (c.resumeIndex) o << "  resume-index " << c.resumeIndex << "\n";
    // Cast because an int8_t would be streamed as a character.
    o << "  page " << static_cast<int>(c.currentPage) << "\n";
    o << "  pages " << HexBytes(c.pages.data(), c.pages.size()) << "\n";
    // Either no reference is written or all four, because the compiler reads four numbers from
    // this statement.
    if (c.pageRouteReferences != std::array<uint32_t, 4>{}) {
      o << "  page-route-references";
      for (uint32_t r : c.pageRouteReferences) o << " " << Hex32(r);
      o << "\n";
    }
    // Follows the reference and not the length, since CloseBlock refuses route bytes when the
    // reference is 0.
    if (c.base.routeReference) o << "  route " << HexBytes(c.route) << "\n";
    for (size_t p = 0; p < c.pageRoutes.size(); ++p)
      if (!c.pageRoutes[p].empty())
        o << "  page-route " << p << " " << HexBytes(c.pageRoutes[p]) << "\n";
    o << "end\n";
  }

  o << "\nwalkers-shown " << s.walkersShown << "\n";
  o << "party-size " << s.partySize << "\n";
  o << "walker-heroes " << ListText(s.walkerHeroes.data(), s.walkerHeroes.size()) << "\n";
  for (size_t h = 0; h < s.walkers.size(); ++h) {
    o << "\nwalker " << h << "\n";
    // Zero fields are skipped here too, so an unused walker becomes an empty block.
    WriteCharacterFields(o, s.walkers[h]);
    o << "end\n";
  }

  const data::SavedParty& p = s.party;
  o << "\nfighting-members " << p.fightingMembers << "\n";
  if (!AllZero(p.reserved0)) o << "party-reserved-0 " << HexBytes(p.reserved0.data(), 12) << "\n";
  if (!AllZero(p.reserved16))
    o << "party-reserved-16 " << HexBytes(p.reserved16.data(), 32) << "\n";
  if (p.reference) o << "party-reference " << Hex32(p.reference) << "\n";
  if (!AllZero(p.reserved2364))
    o << "party-reserved-2364 " << HexBytes(p.reserved2364.data(), 44) << "\n";
  o << "party-gold " << p.gold << "\n";
  if (!AllZero(p.reserved2412))
    o << "party-reserved-2412 " << HexBytes(p.reserved2412.data(), 2004) << "\n";
  for (size_t i = 0; i < p.members.size(); ++i) WriteMember(o, i, p.members[i]);
  o << "\n# per hero: weapon armour shield helmet other (255 none), magic learning levels\n";
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    o << "equipment " << h;
    // Written even when zero, because 0 is an item number here and 255 means none.
    for (uint8_t item : p.equipment[h]) o << " " << static_cast<int>(item);
    o << "\n";
    if (!AllZero(p.magicLevels[h]))
      o << "magic-levels " << h << " " << ListText(p.magicLevels[h].data(), 100) << "\n";
  }

  o << "\n";
  for (size_t i = 0; i < s.items.size(); ++i)
    if (s.items[i]) o << "item " << i << " " << s.items[i] << "\n";
  o << "gold " << s.gold << "\n";
  // Gathered first, because whether the line is needed is known only after the last flag.
  std::string flags;
  for (size_t n = 0; n < 8 * s.flags.size(); ++n)
    if (data::SavedFlag(s, n)) flags += " " + std::to_string(n);
  if (!flags.empty()) o << "flags" << flags << "\n";

  o << "\n";
  for (size_t i = 0; i < s.music.size(); ++i)
    WriteMusic(o, std::string("music ") + kMusicSlotNames[i], s.music[i]);
  WriteMusic(o, "current-music", s.currentMusic);
  o << "transitions " << s.transitionEffects[0] << " " << s.transitionEffects[1] << " "
    << s.transitionEffects[2] << "\n";
  o << "tint " << static_cast<int>(s.tint[0]) << " " << static_cast<int>(s.tint[1]) << " "
    << static_cast<int>(s.tint[2]) << " " << static_cast<int>(s.tint[3]) << "\n";
  o << "# palette: entries FIRST.., four bytes each (red green blue flags)\n";
  // Sixteen entries of four bytes make 64 bytes a line; the last line starts at entry 240 and
  // covers bytes 960 to 1023.
  for (size_t first = 0; first < 256; first += 16)
    o << "palette " << first << " " << HexBytes(s.palette.data() + 4 * first, 64) << "\n";
  // Only the zeros at the end are dropped. Zeros between towns stay, as the position in the list
  // counts: 3 0 7 0 0 is written as 3 0 7.
  size_t towns = s.townList.size();
  while (towns > 0 && s.townList[towns - 1] == 0) --towns;
  if (towns) {
    o << "towns";
    for (size_t i = 0; i < towns; ++i) o << " " << s.townList[i];
    o << "\n";
  }
  o << "teleport-lock " << s.teleportLock << "\n";
  o << "return-town " << s.returnTown << "\n";
  o << "movement-lock " << s.movementLock << "\n";
  if (!s.trailing.empty()) o << "trailing " << HexBytes(s.trailing) << "\n";
  return o.str();
}

// ---- compiling ------------------------------------------------------------------

template <size_t N>
void HexInto(Args& a, std::array<uint8_t, N>& out, const char* what) {
  // The copy takes its length from what Hex returned, so the array relies on the N passed there as
  // its bound. Elements beyond the bytes given keep their old value.
  const Bytes b = a.Hex(N, what);
  std::copy(b.begin(), b.end(), out.begin());
}

// The defaults mirror what WriteMusic leaves out, so the two must change together.
data::SavedMusic ParseMusic(Args& a) {
  data::SavedMusic m;
  m.name.text = a.Text(254, "the music name");
  // The line feed is the default terminator after a name, so it cannot be part of one.
  if (m.name.text.find('\n') != std::string::npos)
    a.Error("the music name cannot hold a line feed");
  m.name.terminator = static_cast<uint8_t>(a.Option("term", '\n', 0, 255));
  m.nameReference = static_cast<uint32_t>(a.Option("reference", 0, 0, kU32Hi));
  m.param1 = static_cast<uint32_t>(a.Option("param1", 0, 0, kU32Hi));
  m.param2 = static_cast<uint32_t>(a.Option("param2", 0, 0, kU32Hi));
  return m;
}

// Reads one source from start to end, with block_ and index_ remembering which record the current
// statement belongs to. The record and the sets of seen numbers are not reset, so an object serves
// for one Run.
class SaveCompiler {
 public:
  explicit SaveCompiler(SourceFile& source) : source_(source) {}

  CompiledSave Run() {
    CompiledSave out;
    Statement st;
    // Optional so that a 'raw' statement without bytes still differs from no 'raw' at all.
    std::optional<Bytes> raw;
    bool other = false;
    std::string rawWhere;
    while (source_.NextStatement(st)) {
      Args a(st);
      const std::string& k = a.Keyword();
      // Inside a block the statement goes to the block's own parser, so top-level keywords are not
      // recognised until 'end'.
      if (block_ != Block::None) {
        if (k == "end") {
          CloseBlock(a);
        } else {
          BlockStatement(a);
        }
        a.End();
        continue;
      }
      if (k == "file") {
        out.fileName = a.Path("the file name");
      } else if (k == "raw") {
        if (raw) a.Error("'raw' is given twice");
        raw = a.Hex(SIZE_MAX, "the file's bytes");
        // Kept because a clash with other statements shows only once the whole source has been
        // read.
        rawWhere = a.Where();
      } else {
        TopStatement(a);
        // 'file' does not set this, so a raw save may still name its output file.
        other = true;
      }
      a.End();
    }
    // Points to the line that opened the block, which helps more than the end of the file would.
    if (block_ != Block::None) Fail(blockWhere_, "this block has no 'end'");
    // Raw bytes bypass the slot checks and WriteSaveFile, so they come out exactly as written.
    if (raw) {
      if (other) Fail(rawWhere, "'raw' gives the whole file; nothing else may be written with it");
      out.bytes = *raw;
      return out;
    }
    // Checked after the loop because slots and vehicles may come in any order. A reference and a
    // record must go together: a nonzero reference in slot 3 needs a 'vehicle 3' block, and that
    // block needs the nonzero reference.
    for (size_t i = 0; i < data::kSaveVehicleSlots; ++i) {
      const bool announced = save_.slots[i].characterReference != 0;
      if (announced && !save_.characters[i])
        Fail(source_.Name(), "slot " + std::to_string(i) +
                                 " has a character reference but no 'vehicle " + std::to_string(i) +
                                 "' record");
      if (!announced && save_.characters[i])
        Fail(vehicleWhere_[i], "vehicle " + std::to_string(i) +
                                   " has a record, but its slot's reference is 0 (a save "
                                   "stores records only for slots with a reference)");
    }
    out.bytes = data::WriteSaveFile(save_);
    return out;
  }

 private:
  // The kind of block being read; None means top-level statements are expected.
  enum class Block { None, Vehicle, Walker, Member };

  void Open(Args& a, Block b, size_t count, std::set<size_t>& seen, const char* word) {
    // The number is checked against the count before it becomes index_, as later statements use it
    // to index the arrays directly.
    index_ = static_cast<size_t>(a.Int(0, static_cast<int64_t>(count) - 1,
                                       (std::string("the ") + word + " number").c_str()));
    // Insertion fails for a number already seen, so a second block cannot quietly overwrite the
    // first.
    if (!seen.insert(index_).second)
      a.Error(std::string(word) + " " + std::to_string(index_) + " is described twice");
    block_ = b;
    blockWhere_ = a.Where();
    // Belongs to one block; left set, it would stop the next vehicle from getting its length
    // filled in.
    routeLengthGiven_ = false;
  }

  void TopStatement(Args& a) {
    const std::string& k = a.Keyword();
    if (k == "map") {
      save_.currentMap = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the map number"));
    } else if (k == "slot") {
      const size_t i = static_cast<size_t>(a.Int(0, 9, "the slot number"));
      data::SavedVehicleSlot& slot = save_.slots[i];
      // Options left out become 0, so a second 'slot' line for the same number replaces the whole
      // slot and does not add to it.
      slot.eventNumber = static_cast<uint16_t>(a.Option("event", 0, 0, 0xFFFF));
      slot.map = static_cast<uint32_t>(a.Option("map", 0, 0, kU32Hi));
      slot.characterReference = static_cast<uint32_t>(a.Option("reference", 0, 0, kU32Hi));
    } else if (k == "riding") {
      save_.riding = static_cast<uint32_t>(a.Int(0, kU32Hi, "the riding flag"));
    } else if (k == "vehicle") {
      Open(a, Block::Vehicle, data::kSaveVehicleSlots, vehiclesSeen_, "vehicle");
      // Creates the record that BlockStatement and CloseBlock dereference without a test, so it
      // must exist before the next statement is read.
      save_.characters[index_].emplace();
      vehicleWhere_[index_] = a.Where();
    } else if (k == "walker") {
      // Walkers and members are plain array elements, so opening their blocks creates nothing.
      Open(a, Block::Walker, data::kHeroCount, walkersSeen_, "walker");
    } else if (k == "member") {
      Open(a, Block::Member, data::kHeroCount, membersSeen_, "member");
    } else if (k == "walkers-shown") {
      save_.walkersShown = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the walkers shown"));
    } else if (k == "party-size") {
      save_.partySize = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the party size"));
    } else if (k == "walker-heroes") {
      // The loop below reads eight values, so the count asked for here must match it.
      const auto v = a.List(8, 0, 255, "the listed heroes", true);
      for (size_t i = 0; i < 8; ++i) save_.walkerHeroes[i] = static_cast<uint8_t>(v[i]);
    } else if (k == "fighting-members") {
      save_.party.fightingMembers = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the count"));
    } else if (k == "party-reserved-0") {
      HexInto(a, save_.party.reserved0, "the reserved bytes");
    } else if (k == "party-reserved-16") {
      HexInto(a, save_.party.reserved16, "the reserved bytes");
    } else if (k == "party-reference") {
      save_.party.reference = static_cast<uint32_t>(a.Int(0, kU32Hi, "the reference"));
    } else if (k == "party-reserved-2364") {
      HexInto(a, save_.party.reserved2364, "the reserved bytes");
    } else if (k == "party-gold") {
      save_.party.gold = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the gold"));
    } else if (k == "party-reserved-2412") {
      HexInto(a, save_.party.reserved2412, "the reserved bytes");
    } else if (k == "equipment") {
      const size_t h = static_cast<size_t>(a.Int(0, 7, "the hero number"));
      // Reads as many numbers as the hero has equipment entries, the same number that SourceOf
      // writes.
      for (uint8_t& item : save_.party.equipment[h])
        item = static_cast<uint8_t>(a.Int(0, 255, "an item number (255 none)"));
    } else if (k == "magic-levels") {
      const size_t h = static_cast<size_t>(a.Int(0, 7, "the hero number"));
      const auto v = a.List(100, 0, 255, "the magic learning levels", true);
      for (size_t m = 0; m < 100; ++m) save_.party.magicLevels[h][m] = static_cast<uint8_t>(v[m]);
    } else if (k == "item") {
      const size_t i = static_cast<size_t>(a.Int(0, 99, "the item number"));
      save_.items[i] = static_cast<int16_t>(a.Int(kS16Lo, kS16Hi, "the count"));
    } else if (k == "gold") {
      save_.gold = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the gold"));
    } else if (k == "flags") {
      while (a.More()) {
        const size_t n = static_cast<size_t>(a.Int(0, 1023, "a flag number"));
        // Flag n is bit n % 8 of byte n / 8: flag 13 sets mask 0x20 in byte 1. Bits are only
        // added, so several 'flags' lines build on one another.
        save_.flags[n / 8] = static_cast<uint8_t>(save_.flags[n / 8] | (1u << (n % 8)));
      }
    } else if (k == "music") {
      const std::string slot = a.Word("the music slot");
      size_t i = 0;
      while (i < 12 && slot != kMusicSlotNames[i]) ++i;
      // Reaching 12 means that no name matched; going on would index past the slots.
      if (i == 12) a.Error("unknown music slot '" + slot + "'");
      save_.music[i] = ParseMusic(a);
    } else if (k == "current-music") {
      save_.currentMusic = ParseMusic(a);
    } else if (k == "transitions") {
      for (uint32_t& t : save_.transitionEffects)
        t = static_cast<uint32_t>(a.Int(0, kU32Hi, "a transition effect"));
    } else if (k == "tint") {
      for (uint8_t& t : save_.tint) t = static_cast<uint8_t>(a.Int(0, 255, "a tint value"));
    } else if (k == "palette") {
      const size_t first = static_cast<size_t>(a.Int(0, 255, "the first entry"));
      const Bytes b = a.Hex(SIZE_MAX, "the palette entries");
      // Both the start and the length count: 64 bytes fit from entry 240, but from entry 241 they
      // would end at byte 1028.
      if (b.size() % 4 || first * 4 + b.size() > save_.palette.size())
        a.Error("the entries must be four bytes each and end by entry 255");
      std::copy(b.begin(), b.end(), save_.palette.begin() + static_cast<std::ptrdiff_t>(4 * first));
    } else if (k == "towns") {
      // Counting starts at 0 for each 'towns' line, so a second line overwrites the list from its
      // beginning.
      size_t i = 0;
      while (a.More()) {
        // Tested before the store, so a number too many is refused and not written past the end.
        if (i == save_.townList.size()) a.Error("the town list holds 100 maps");
        save_.townList[i++] = static_cast<int16_t>(a.Int(kS16Lo, kS16Hi, "a map number"));
      }
    } else if (k == "teleport-lock") {
      save_.teleportLock = static_cast<int16_t>(a.Int(kS16Lo, kS16Hi, "the teleport lock"));
    } else if (k == "return-town") {
      save_.returnTown = static_cast<int16_t>(a.Int(kS16Lo, kS16Hi, "the return town"));
    } else if (k == "movement-lock") {
      save_.movementLock = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the movement lock"));
    } else if (k == "trailing") {
      save_.trailing = a.Hex(SIZE_MAX, "the trailing bytes");
    } else {
      a.Error("unknown statement '" + k + "' in a save source");
    }
  }

  void BlockStatement(Args& a) {
    const std::string& k = a.Keyword();
    if (block_ == Block::Member) {
      data::Battler& b = save_.party.members[index_];
      // The table is tried first; only keywords it does not know reach the special cases below.
      if (SetField(a, BattlerFields(), b)) return;
      if (k == "name") {
        ParseFixedField(a, b.name.bytes.data(), b.name.bytes.size(), "the name");
      } else if (k == "drop") {
        const int item = static_cast<int>(a.Int(0, 255, "the item"));
        const int chance = static_cast<int>(a.Int(-128, 127, "the chance in percent"));
        // The item goes in the low byte and the chance in the high byte: item 12 with chance 25
        // gives 25 * 256 + 12 = 6412. The chance passes through uint8_t so that a negative one
        // fills just its own byte; -1 becomes 0xFF.
        b.drop =
            static_cast<int16_t>(static_cast<uint16_t>(item | (static_cast<uint8_t>(chance) << 8)));
      } else if (k == "effectiveness") {
        const auto v = a.List(100, 0, 255, "the magic effectiveness");
        for (size_t i = 0; i < 100; ++i) b.magicEffectiveness[i] = static_cast<uint8_t>(v[i]);
      } else if (k == "actions") {
        const auto v = a.List(10, 0, 255, "the action list", true);
        for (size_t i = 0; i < 10; ++i) b.actions[i] = static_cast<uint8_t>(v[i]);
      } else {
        a.Error("unknown statement '" + k + "' in a member block");
      }
      return;
    }
    // Walkers and vehicles share these fields, so both go through one reference. For a vehicle the
    // record was created when the block was opened.
    SavedCharacter& c =
        block_ == Block::Walker ? save_.walkers[index_] : save_.characters[index_]->base;
    if (SetField(a, CharacterFields(), c)) {
      // Tells CloseBlock to check the length given and not to replace it with the number of route
      // bytes.
      if (k == "route-length") routeLengthGiven_ = true;
      return;
    }
    // Must come before the next line, because a walker's index does not promise a vehicle record.
    if (block_ == Block::Walker) a.Error("unknown statement '" + k + "' in a walker block");
    SavedEventCharacter& e = *save_.characters[index_];
    if (k == "list-reference") {
      e.listReference = static_cast<uint32_t>(a.Int(0, kU32Hi, "the reference"));
    } else if (k == "resume-index") {
      e.resumeIndex = static_cast<int32_t>(a.Int(kS32Lo, kS32Hi, "the resume index"));
    } else if (k == "page") {
      e.currentPage = static_cast<int8_t>(a.Int(-128, 127, "the current page"));
    } else if (k == "pages") {
      HexInto(a, e.pages, "the page table");
    } else if (k == "page-route-references") {
      for (uint32_t& r : e.pageRouteReferences)
        r = static_cast<uint32_t>(a.Int(0, kU32Hi, "a route reference"));
    } else if (k == "route") {
      e.route = a.Hex(SIZE_MAX, "the running route");
    } else if (k == "page-route") {
      const size_t p = static_cast<size_t>(a.Int(0, 3, "the page"));
      e.pageRoutes[p] = a.Hex(SIZE_MAX, "the page route");
      if (e.pageRoutes[p].size() > 255) a.Error("a page route holds at most 255 bytes");
    } else {
      a.Error("unknown statement '" + k + "' in a vehicle block");
    }
  }

  // Holds the checks that need the whole block, since the route, its reference and its length may
  // come in any order. Walkers and members have none and are simply closed.
  void CloseBlock(Args& a) {
    if (block_ == Block::Vehicle) {
      SavedEventCharacter& e = *save_.characters[index_];
      if (e.base.routeReference == 0 && !e.route.empty())
        a.Error(
            "this vehicle has a route but its route-reference is 0 (the route is stored only "
            "with a reference)");
      if (e.base.routeReference != 0) {
        // Lets an author leave the length out: a route of 6 bytes gets routeLength 6.
        if (!routeLengthGiven_) e.base.routeLength = static_cast<int32_t>(e.route.size());
        // The clamp keeps a negative length from turning into a huge unsigned number. The second
        // test is still needed: -1 with an empty route clamps to 0 and would match.
        if (static_cast<size_t>(std::max(e.base.routeLength, 0)) != e.route.size() ||
            e.base.routeLength < 0)
          a.Error("route-length " + std::to_string(e.base.routeLength) + " does not match the " +
                  std::to_string(e.route.size()) + " route bytes");
      }
    }
    block_ = Block::None;
  }

  // Held by reference, so the source must outlive the compiler.
  SourceFile& source_;
  SaveData save_;
  Block block_ = Block::None;
  // Names the open record, so it has meaning only while block_ is not None.
  size_t index_ = 0;
  std::string blockWhere_;
  bool routeLengthGiven_ = false;
  // One set for each kind, so that walker 2 and member 2 do not count as the same block.
  std::set<size_t> vehiclesSeen_, walkersSeen_, membersSeen_;
  // Where each vehicle block was opened, for the check against the slots after the last statement.
  std::array<std::string, data::kSaveVehicleSlots> vehicleWhere_;
};

}  // namespace

std::string SaveSourceText(const Bytes& bytes, std::string_view fileName) {
  std::ostringstream o;
  o << "# Saved game written by kivora-dump; kivora-pack compiles it back.\n";
  if (!fileName.empty()) o << "file " << QuoteUtf8(fileName) << "\n";
  SaveData save;
  const data::SaveReadOutcome outcome = data::ReadSaveFile(bytes, save);
  // Reading without an error is not enough: the record must also write back, or compiling the text
  // could give other bytes than the save had.
  if (!outcome.ok() || !data::SaveWritesBack(save)) {
    o << "# Not a whole save: it ends inside the field at byte " << outcome.cutAt
      << ". Kept as it is.\n";
    // Run returns these bytes untouched, so even a save that cannot be described survives the
    // round trip.
    o << "raw " << HexBytes(bytes) << "\n";
    return o.str();
  }
  o << SourceOf(save);
  return o.str();
}

// A new compiler for each source, so nothing carries over from one save to the next.
CompiledSave CompileSaveSource(SourceFile& source) { return SaveCompiler(source).Run(); }

}  // namespace pack
