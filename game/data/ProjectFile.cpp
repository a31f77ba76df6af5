/*
 * Turns a project file into a ProjectFile and back: a fixed part, then map entries until the bytes
 * run out. ReadProjectFile runs ReadFixedPart, then ReadMapBody for each map, and last
 * RebuildMapTable, which FindMap depends on. What cannot be read in full goes to trailing, and
 * layer bytes that our encoders would code differently stay with their map, so WriteProjectFile
 * can give them back unchanged. A cell holds the tile in its low 16 bits and the event in its high
 * 16, and each layer's decoder changes only its own half.
 */
#include "game/data/ProjectFile.h"

#include <algorithm>

namespace data {

namespace {

// Built-in names of the system music, entries 0..11.
constexpr const char* kDefaultMusic[kSystemMusicCount] = {
    "WALK.wav",    "WAGON.wav",   "SLED.wav",   "BOAT.wav", "SHIP.wav",    "BALLOON.wav",
    "AIRSHIP.wav", "ENCOUNT.wav", "BATTLE.wav", "WIN.wav",  "LEVELUP.wav", "REST.wav"};

// "ｺﾞｰﾙﾄﾞ", the built-in currency name.
constexpr const char* kDefaultCurrency = "\xba\xde\xb0\xd9\xc4\xde";

// Reads one record at fixed byte offsets; p must have kHeroRecordSize bytes behind it. EncodeHero
// mirrors it, so an offset changed here has to change there too.
HeroRecord DecodeHero(const uint8_t* p) {
  HeroRecord h;
  h.graphic = LoadU32(p + 0x000);
  h.inStartingParty = LoadU32(p + 0x004);
  std::copy_n(p + 0x008, 20, h.name.bytes.begin());
  // The order of this list is the file order: ten words from 0x01C (level) to 0x040 (defence),
  // ending right where growth begins at 0x044. EncodeHero must list them the same way.
  int32_t* stats[] = {&h.level,        &h.hp,      &h.mp,   &h.vitality, &h.strength,
                      &h.intelligence, &h.agility, &h.luck, &h.attack,   &h.defence};
  for (size_t i = 0; i < std::size(stats); ++i)
    *stats[i] = static_cast<int32_t>(LoadU32(p + 0x01C + 4 * i));
  std::copy_n(p + 0x044, h.growth.size(), h.growth.begin());
  std::copy_n(p + 0x238, h.editorData.size(), h.editorData.begin());
  std::copy_n(p + 0x2D8, h.equipment.size(), h.equipment.begin());
  std::copy_n(p + 0x2DD, h.magicLevels.size(), h.magicLevels.begin());
  std::copy_n(p + 0x341, h.magicEffectiveness.size(), h.magicEffectiveness.begin());
  return h;
}

void EncodeHero(const HeroRecord& h, uint8_t* p) {
  StoreU32(p + 0x000, h.graphic);
  StoreU32(p + 0x004, h.inStartingParty);
  std::copy_n(h.name.bytes.begin(), 20, p + 0x008);
  const int32_t stats[] = {h.level,        h.hp,      h.mp,   h.vitality, h.strength,
                           h.intelligence, h.agility, h.luck, h.attack,   h.defence};
  for (size_t i = 0; i < std::size(stats); ++i)
    StoreU32(p + 0x01C + 4 * i, static_cast<uint32_t>(stats[i]));
  std::copy(h.growth.begin(), h.growth.end(), p + 0x044);
  std::copy(h.editorData.begin(), h.editorData.end(), p + 0x238);
  std::copy(h.equipment.begin(), h.equipment.end(), p + 0x2D8);
  std::copy(h.magicLevels.begin(), h.magicLevels.end(), p + 0x2DD);
  std::copy(h.magicEffectiveness.begin(), h.magicEffectiveness.end(), p + 0x341);
}

// The 21-byte name leaves the fields after it unaligned, so each is loaded from its byte offset.
// The map number is not part of the header; it stands before it and the caller reads it.
void DecodeMapHeader(const uint8_t* p, MapRecord& m) {
  std::copy_n(p, 21, m.name.bytes.begin());
  m.reserved1 = LoadU32(p + 21);
  m.kind = LoadU32(p + 25);
  m.areaX = static_cast<int32_t>(LoadU32(p + 29));
  m.areaY = static_cast<int32_t>(LoadU32(p + 33));
  m.width = LoadU16(p + 37);
  m.height = LoadU16(p + 39);
  m.destinationMap = static_cast<int32_t>(LoadU32(p + 41));
  m.nextSibling = LoadU16(p + 45);
  m.firstChild = LoadU16(p + 47);
  m.reserved2 = LoadU32(p + 49);
  m.destinationX = static_cast<int32_t>(LoadU32(p + 53));
  m.destinationY = static_cast<int32_t>(LoadU32(p + 57));
  for (size_t i = 0; i < m.encounters.size(); ++i) m.encounters[i] = LoadU16(p + 61 + 2 * i);
}

void EncodeMapHeader(const MapRecord& m, uint8_t* p) {
  std::copy_n(m.name.bytes.begin(), 21, p);
  StoreU32(p + 21, m.reserved1);
  StoreU32(p + 25, m.kind);
  StoreU32(p + 29, static_cast<uint32_t>(m.areaX));
  StoreU32(p + 33, static_cast<uint32_t>(m.areaY));
  StoreU16(p + 37, m.width);
  StoreU16(p + 39, m.height);
  StoreU32(p + 41, static_cast<uint32_t>(m.destinationMap));
  StoreU16(p + 45, m.nextSibling);
  StoreU16(p + 47, m.firstChild);
  StoreU32(p + 49, m.reserved2);
  StoreU32(p + 53, static_cast<uint32_t>(m.destinationX));
  StoreU32(p + 57, static_cast<uint32_t>(m.destinationY));
  for (size_t i = 0; i < m.encounters.size(); ++i) StoreU16(p + 61 + 2 * i, m.encounters[i]);
}

// True when stored layer bytes read back as exactly these cells and nothing
// else, so writing them keeps the editor's own run coding.
bool StoredLayerMatches(const Bytes& stored, std::span<const uint32_t> cells, bool events) {
  // Starts from zeros because a decoder leaves the other half of each cell as it was; the mask
  // below then compares only the half this layer owns.
  std::vector<uint32_t> decoded(cells.size(), 0);
  bool filled = false;
  size_t used = events ? DecodeEventLayer(stored, decoded, &filled)
                       : DecodeTileLayer(stored, decoded, &filled);
  // Bytes left over would be taken for the next part of the file, and a layer that ends early
  // would swallow what follows it, so neither can be written back.
  if (!filled || used != stored.size()) return false;
  uint32_t mask = events ? 0xFFFF0000u : 0x0000FFFFu;
  for (size_t i = 0; i < cells.size(); ++i)
    if ((decoded[i] & mask) != (cells[i] & mask)) return false;
  return true;
}

// Reads one map entry after its number. Returns false when the file ended
// inside it (the record is then marked truncated but holds what was read).
bool ReadMapBody(ByteReader& r, MapRecord& m, CellStorage storage) {
  uint8_t header[kMapHeaderSize];
  if (!r.Raw(header, sizeof header)) return false;
  DecodeMapHeader(header, m);
  // An area ends with its header: it has no tile set names and no layers.
  if (m.kind == kMapArea) return true;
  const size_t cellCount = static_cast<size_t>(m.width) * m.height;
  // A tile value covers at most 64 cells; a map larger than the rest of the
  // file could ever fill is cut off, and it gets no cells rather than a huge
  // empty allocation.
  if (cellCount > r.Remaining() / 2 * 64) {
    m.width = 0;
    m.height = 0;
    return false;
  }
  m.cells.assign(cellCount, 0);
  for (Line& name : m.tileSetNames) {
    if (!r.ReadLine(name)) return false;
  }
  bool filled = false;
  size_t used = DecodeTileLayer(r.Rest(), m.cells, &filled);
  // Taken before the skip, because Rest() begins at the cursor.
  auto tileBytes = r.Rest().first(used);
  (void)r.Skip(used);  // the decoder used only bytes of the rest
  if (!filled) return false;
  if (storage == CellStorage::Encoded) {
    // The layers' extents are known only by decoding them; the cells go and
    // the stored bytes stay. A map the file cuts short keeps its cells.
    used = DecodeEventLayer(r.Rest(), m.cells, &filled);
    auto eventBytes = r.Rest().first(used);
    (void)r.Skip(used);
    if (!filled) return false;
    m.storedTileLayer = Bytes(tileBytes.begin(), tileBytes.end());
    m.storedEventLayer = Bytes(eventBytes.begin(), eventBytes.end());
    std::vector<uint32_t>().swap(m.cells);  // the memory itself goes, not just the size
    m.cellsEncoded = true;
    return true;
  }
  // The same cells can be coded in several ways: three equal tiles stored as runs of 2 and 1 come
  // out of our encoder as one run of 3. The file's bytes are kept only when they differ from ours;
  // otherwise the writer makes them again from the cells.
  Bytes ours = EncodeTileLayer(m.cells);
  if (!std::equal(ours.begin(), ours.end(), tileBytes.begin(), tileBytes.end()))
    m.storedTileLayer = Bytes(tileBytes.begin(), tileBytes.end());

  used = DecodeEventLayer(r.Rest(), m.cells, &filled);
  auto eventBytes = r.Rest().first(used);
  (void)r.Skip(used);  // the decoder used only bytes of the rest
  if (!filled) return false;
  ours = EncodeEventLayer(m.cells);
  if (!std::equal(ours.begin(), ours.end(), eventBytes.begin(), eventBytes.end()))
    m.storedEventLayer = Bytes(eventBytes.begin(), eventBytes.end());
  return true;
}

}  // namespace

// Each table has 100 bytes and level 1 of table 0 is at 0x044, so level 0 reads the byte before
// its table. For table 1 that is 0x0A7, the byte of table 0 at level 100. For table 0 it is 0x043,
// the top byte of defence. The last one, table 4 at level 100, is 0x237, just before editorData.
// Outside these ranges the result is 0.
uint8_t HeroRecord::Growth(int table, int level) const {
  if (table < 0 || table > 4 || level < 0 || level > 100) return 0;
  int offset = 0x043 + 100 * table + level;
  if (offset == 0x043) return static_cast<uint8_t>(static_cast<uint32_t>(defence) >> 24);
  return growth[static_cast<size_t>(offset - 0x044)];
}

// Gives 0 outside the map. While the map is encoded, each call decodes both layers in full, so
// call DecodeCells first when many cells are wanted.
uint16_t MapRecord::TileAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
  if (cellsEncoded) return static_cast<uint16_t>(DecodedCells()[i] & 0xFFFF);
  // The cell list may be shorter than width * height; cells it lacks read as 0, just as the writer
  // fills them.
  return i < cells.size() ? static_cast<uint16_t>(cells[i] & 0xFFFF) : 0;
}

uint16_t MapRecord::EventAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
  if (cellsEncoded) return static_cast<uint16_t>(DecodedCells()[i] >> 16);
  return i < cells.size() ? static_cast<uint16_t>(cells[i] >> 16) : 0;
}

// Returns a copy with exactly width * height cells, filled with zeros where there are none. The
// tile and event layers can be decoded into the same list because each leaves the other's half
// alone.
std::vector<uint32_t> MapRecord::DecodedCells() const {
  std::vector<uint32_t> out;
  if (!cellsEncoded) {
    out = cells;
  } else {
    out.assign(static_cast<size_t>(width) * height, 0);
    bool filled = false;
    if (storedTileLayer) DecodeTileLayer(*storedTileLayer, out, &filled);
    if (storedEventLayer) DecodeEventLayer(*storedEventLayer, out, &filled);
  }
  out.resize(static_cast<size_t>(width) * height, 0);
  return out;
}

// The stored layers stay after decoding. The writer then compares them with the cells and still
// uses them if nothing was changed.
void MapRecord::DecodeCells() {
  if (!cellsEncoded) return;
  // Must come before the flag is cleared, since DecodedCells looks at the flag to choose its
  // source.
  cells = DecodedCells();
  cellsEncoded = false;
}

// The built-in names remain for music entries that a file does not store. The slots start at -1
// because 0 would mean the first map of the list.
ProjectFile::ProjectFile() {
  for (size_t i = 0; i < kSystemMusicCount; ++i) musicEntries[i].name.text = kDefaultMusic[i];
  currency.Set(kDefaultCurrency);
  mapSlot_.fill(-1);
}

// The stored field may lack a NUL, so the search stops at its end. The view points into this
// object and must not outlive it.
std::string_view ProjectFile::versionText() const {
  const char* p = reinterpret_cast<const char*>(version.data());
  size_t n = 0;
  while (n < version.size() && p[n] != '\0') ++n;
  return {p, n};
}

// Goes through the slot table, so RebuildMapTable must run after maps are added, removed or
// renumbered. The size test catches only slots past the end of a shortened list. The pointer leads
// into the vector and is lost when that grows.
const MapRecord* ProjectFile::FindMap(uint32_t number) const {
  if (number >= kMapCount) return nullptr;
  int32_t slot = mapSlot_[number];
  if (slot < 0 || static_cast<size_t>(slot) >= maps.size()) return nullptr;
  return &maps[static_cast<size_t>(slot)];
}

MapRecord* ProjectFile::FindMap(uint32_t number) {
  return const_cast<MapRecord*>(static_cast<const ProjectFile*>(this)->FindMap(number));
}

const MapRecord& ProjectFile::Map(uint32_t number) const {
  static const MapRecord kAbsent;
  const MapRecord* m = FindMap(number);
  return m ? *m : kAbsent;
}

// A width of 0 counts as absent, which includes a map whose cells were refused in ReadMapBody for
// being more than the file could fill.
bool ProjectFile::MapExists(uint32_t number) const {
  const MapRecord* m = FindMap(number);
  return m && m->width != 0;
}

void ProjectFile::RebuildMapTable() {
  mapSlot_.fill(-1);
  for (size_t i = 0; i < maps.size(); ++i) {
    // A later entry with the same number replaces the earlier one; numbers
    // outside the table are kept in the list but never found.
    if (maps[i].number < kMapCount) mapSlot_[maps[i].number] = static_cast<int32_t>(i);
  }
}

namespace {

// The part before the maps. `element` is left at the start of the first field
// that could not be read in full.
bool ReadFixedPart(ByteReader& r, ProjectFile& out, size_t& element) {
  // Set anew before each field, so on failure it marks where the unread bytes begin. Fields of
  // several values are read into locals first; a cut inside one leaves the default in out.
  element = r.Offset();
  if (!r.Fixed(out.header)) return false;
  element = r.Offset();
  if (!r.Fixed(out.version)) return false;

  for (size_t i = 0; i < out.MusicEntriesStored(); ++i) {
    // An entry counts as one field: a cut inside its name goes back to the start of its first
    // word.
    element = r.Offset();
    SystemMusicEntry e;
    if (!r.U32(e.param1) || !r.U32(e.param2) || !r.ReadLine(e.name)) return false;
    out.musicEntries[i] = std::move(e);
  }

  element = r.Offset();
  std::array<uint32_t, 3> effects;
  for (auto& v : effects)
    if (!r.U32(v)) return false;
  out.transitionEffects = effects;
  element = r.Offset();
  FixedText<21> currency;
  if (!r.Text(currency)) return false;
  out.currency = currency;
  element = r.Offset();
  if (!r.U32(out.itemCap)) return false;
  element = r.Offset();
  if (!r.U32(out.systemWord)) return false;

  for (HeroRecord& hero : out.heroes) {
    element = r.Offset();
    uint8_t record[kHeroRecordSize];
    if (!r.Raw(record, sizeof record)) return false;
    hero = DecodeHero(record);
  }
  element = r.Offset();
  std::array<uint16_t, kStartingItemCount> items;
  for (auto& v : items)
    if (!r.U16(v)) return false;
  out.startingItems = items;
  element = r.Offset();
  if (!r.U32(out.startingGold)) return false;
  element = r.Offset();
  uint32_t map, x, y;
  if (!r.U32(map) || !r.U32(x) || !r.U32(y)) return false;
  out.startMap = map;
  out.startX = x;
  out.startY = y;
  return true;
}

}  // namespace

bool ReadProjectFile(std::span<const uint8_t> bytes, ProjectFile& out, CellStorage storage) {
  out = ProjectFile();
  ByteReader r(bytes);
  size_t element = 0;
  if (!ReadFixedPart(r, out, element)) {
    // Everything up to the cut was read; the rest stays as it came.
    out.fixedPartCut = element;
    out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(element), bytes.end());
    return false;
  }

  for (;;) {
    const size_t start = r.Offset();
    uint32_t number = 0;
    // This is also the normal way out: after the last whole map no bytes are left, the number
    // cannot be read, and trailing becomes empty.
    bool complete = r.U32(number);
    MapRecord m;
    m.number = number;
    if (complete) complete = ReadMapBody(r, m, storage);
    if (!complete) {
      // The file ends inside this entry (or has fewer than four bytes left).
      // Its bytes are kept as trailing data for an exact rewrite; the player
      // still gets what was read of a map whose header was complete.
      out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
      // The 4 bytes are the map number. With less than number and header there is nothing of the
      // map worth keeping as a record.
      if (r.Offset() - start >= 4 + kMapHeaderSize) {
        m.truncated = true;
        out.maps.push_back(std::move(m));
      }
      break;
    }
    out.maps.push_back(std::move(m));
  }
  // Slots are positions in the list, so this waits until the list is complete, a truncated last
  // map included.
  out.RebuildMapTable();
  return true;
}

Bytes WriteProjectFile(const ProjectFile& p) {
  ByteWriter w;
  w.Fixed(p.header);
  w.Fixed(p.version);
  for (size_t i = 0; i < p.MusicEntriesStored(); ++i) {
    w.U32(p.musicEntries[i].param1);
    w.U32(p.musicEntries[i].param2);
    w.WriteLine(p.musicEntries[i].name);
  }
  for (uint32_t v : p.transitionEffects) w.U32(v);
  w.Text(p.currency);
  w.U32(p.itemCap);
  w.U32(p.systemWord);
  for (const HeroRecord& hero : p.heroes) {
    uint8_t record[kHeroRecordSize] = {};
    EncodeHero(hero, record);
    w.Raw(record, sizeof record);
  }
  for (uint16_t v : p.startingItems) w.U16(v);
  w.U32(p.startingGold);
  w.U32(p.startMap);
  w.U32(p.startX);
  w.U32(p.startY);
  if (p.fixedPartCut) {
    Bytes out = w.Take();
    // Fields after the cut were written from defaults and are dropped here. The minimum keeps
    // resize from adding zeros.
    out.resize(std::min(out.size(), *p.fixedPartCut));
    out.insert(out.end(), p.trailing.begin(), p.trailing.end());
    return out;
  }

  for (const MapRecord& m : p.maps) {
    // Its bytes are already in trailing; writing the record too would put the map in the file
    // twice.
    if (m.truncated) continue;
    w.U32(m.number);
    uint8_t header[kMapHeaderSize] = {};
    EncodeMapHeader(m, header);
    w.Raw(header, sizeof header);
    if (m.kind == kMapArea) continue;
    for (const Line& name : m.tileSetNames) w.WriteLine(name);
    // The header and names come from the record, but the layers go out as stored, since there are
    // no decoded cells to compare them with.
    if (m.cellsEncoded && m.storedTileLayer && m.storedEventLayer) {
      w.Raw(*m.storedTileLayer);
      w.Raw(*m.storedEventLayer);
      continue;
    }
    // The layers must cover exactly the size given in the header: a reader stops at that count of
    // cells, and a shorter layer would make it read on into the next part.
    std::vector<uint32_t> cells = m.cells;
    cells.resize(static_cast<size_t>(m.width) * m.height, 0);
    // The two layers are judged separately, so moving an event leaves the stored tile bytes in
    // use.
    if (m.storedTileLayer && StoredLayerMatches(*m.storedTileLayer, cells, false))
      w.Raw(*m.storedTileLayer);
    else
      w.Raw(EncodeTileLayer(cells));
    if (m.storedEventLayer && StoredLayerMatches(*m.storedEventLayer, cells, true))
      w.Raw(*m.storedEventLayer);
    else
      w.Raw(EncodeEventLayer(cells));
  }
  w.Raw(p.trailing);
  return w.Take();
}

// Each value holds the run length less one in its top six bits and the tile in the low ten: 0x0805
// is three cells of tile 5. The layer has no end mark; it ends when the cells are full, so the
// returned byte count tells the caller where the next part begins. An odd last byte is not used.
size_t DecodeTileLayer(std::span<const uint8_t> in, std::span<uint32_t> cells, bool* filled) {
  size_t pos = 0;
  size_t cell = 0;
  while (cell < cells.size() && pos + 2 <= in.size()) {
    uint16_t v = LoadU16(in.data() + pos);
    pos += 2;
    size_t run = static_cast<size_t>(v >> 10) + 1;
    uint32_t tile = v & 0x3FF;
    // A run that would pass the end of the layer stops there.
    size_t end = std::min(cells.size(), cell + run);
    for (; cell < end; ++cell) cells[cell] = (cells[cell] & 0xFFFF0000u) | tile;
  }
  if (filled) *filled = cell >= cells.size();
  return pos;
}

size_t DecodeEventLayer(std::span<const uint8_t> in, std::span<uint32_t> cells, bool* filled) {
  size_t pos = 0;
  size_t cell = 0;
  while (cell < cells.size() && pos + 2 <= in.size()) {
    uint16_t v = LoadU16(in.data() + pos);
    pos += 2;
    // The top bit marks a run of cells without an event, with the length less one below it: 0x8004
    // clears five cells, while 0x0007 puts event 7 in one.
    if (v & 0x8000) {
      size_t end = std::min(cells.size(), cell + (v & 0x7FFF) + 1);
      for (; cell < end; ++cell) cells[cell] &= 0x0000FFFFu;
    } else {
      cells[cell] = (cells[cell] & 0x0000FFFFu) | (static_cast<uint32_t>(v) << 16);
      ++cell;
    }
  }
  if (filled) *filled = cell >= cells.size();
  return pos;
}

Bytes EncodeTileLayer(std::span<const uint32_t> cells) {
  ByteWriter w;
  size_t i = 0;
  while (i < cells.size()) {
    // Ten bits only, since higher ones would run into the length. A run stops at 64, the most that
    // six bits can hold: 100 cells of tile 5 become 0xFC05 (64) and 0x8C05 (36).
    uint32_t tile = cells[i] & 0x3FF;
    size_t run = 1;
    while (run < 64 && i + run < cells.size() && (cells[i + run] & 0x3FF) == tile) ++run;
    w.U16(static_cast<uint16_t>(((run - 1) << 10) | tile));
    i += run;
  }
  return w.Take();
}

Bytes EncodeEventLayer(std::span<const uint32_t> cells) {
  ByteWriter w;
  size_t i = 0;
  while (i < cells.size()) {
    // Bit 15 has to stay clear in an event value, or it would read back as a run of empty cells.
    uint32_t event = (cells[i] >> 16) & 0x7FFF;
    if (event != 0) {
      w.U16(static_cast<uint16_t>(event));
      ++i;
      continue;
    }
    // Only empty cells are run together; an event takes a value for each cell. The cells 0, 0, 0,
    // 7 become 0x8002 and 0x0007. The limit of 32768 is what fits in 15 bits as length less one.
    size_t run = 1;
    while (run < 32768 && i + run < cells.size() && ((cells[i + run] >> 16) & 0x7FFF) == 0) ++run;
    w.U16(static_cast<uint16_t>(0x8000 | (run - 1)));
    i += run;
  }
  return w.Take();
}

}  // namespace data
