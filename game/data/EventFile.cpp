/*
 * Turns the bytes of an event file into an EventFile and such a structure back into bytes.
 * ReadEventFile first has ReadEventHeader take the fixed header and the page routes, then goes
 * forward through commands, strings and routes. No section has a stored offset, so each begins
 * where the one before it ended and the steps must keep the file's order. Once the header is read,
 * damage sets a flag in the problems and reading goes on with what is there. WriteEventFile works
 * out the counts and the string size from the lists themselves.
 */
#include "game/data/EventFile.h"

#include <cstdio>

namespace data {

namespace {

// A cursor over bytes it does not own. Byte, Take and Seek keep pos_ at or below the size, so
// Left() cannot wrap. U32At is the exception: it takes an absolute offset, checks nothing and
// leaves the cursor alone, so the caller tests the size first.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  size_t Left() const { return b_.size() - pos_; }
  size_t Pos() const { return pos_; }
  bool Byte(uint8_t& v) {
    if (Left() < 1) return false;
    v = b_[pos_++];
    return true;
  }
  uint32_t U32At(size_t o) const {
    return b_[o] | (uint32_t(b_[o + 1]) << 8) | (uint32_t(b_[o + 2]) << 16) |
           (uint32_t(b_[o + 3]) << 24);
  }
  // Up to n bytes; false when fewer were there.
  bool Take(size_t n, Bytes& out) {
    // With n = 10 and 4 bytes left, out gets the 4, the cursor stands at the end and the result is
    // false.
    const size_t k = n < Left() ? n : Left();
    out.assign(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
               b_.begin() + static_cast<std::ptrdiff_t>(pos_ + k));
    pos_ += k;
    return k == n;
  }
  void Seek(size_t p) { pos_ = p < b_.size() ? p : b_.size(); }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint8_t kStringEnd = 0x1A;

}  // namespace

EventPageTable EventPageTable::Defaults() {
  EventPageTable t;
  for (int p = 0; p < kPageCount; ++p) {
    t.SetDisplay(p, 25);
    t.SetLayer(p, 1);
    t.SetMovement(p, 0);
    t.SetAnimation(p, 18);
    t.SetSpeed(p, 2);
  }
  return t;
}

EventReadResult ReadEventHeader(std::span<const uint8_t> bytes, EventHeader& out) {
  out = EventHeader{};
  // Only the size word is needed at first, so a 50-byte input with a wrong size word gives
  // BadHeaderSize, not Short.
  if (bytes.size() < 4) return EventReadResult::Short;
  Reader r(bytes);
  out.headerSize = r.U32At(0);
  if (out.headerSize != kEventHeaderSize) return EventReadResult::BadHeaderSize;
  if (bytes.size() < kEventHeaderSize) return EventReadResult::Short;
  std::copy(bytes.begin() + 4, bytes.begin() + 12, out.editor1.begin());
  std::copy(bytes.begin() + 12, bytes.begin() + 100, out.pages.raw.begin());
  std::copy(bytes.begin() + 100, bytes.begin() + 116, out.editor2.begin());
  // The counts are taken as claimed; ReadEventFile limits them to what the file can hold.
  for (int p = 0; p < kPageCount; ++p) out.commandCounts[p] = r.U32At(116 + 4 * p);
  out.stringTableSize = r.U32At(132);
  r.Seek(kEventHeaderSize);
  for (int p = 0; p < kPageCount; ++p) {
    uint8_t n = 0;
    if (!r.Byte(n) || !r.Take(n, out.pageRoutes[p])) return EventReadResult::Short;
  }
  return EventReadResult::Ok;
}

EventReadResult ReadEventFile(std::span<const uint8_t> bytes, EventFile& out) {
  out = EventFile{};
  EventReadResult head = ReadEventHeader(bytes, out.header);
  if (head != EventReadResult::Ok) return head;
  Reader r(bytes);
  size_t pos = kEventHeaderSize;
  // The header was read with another cursor, so the start of the commands is worked out again: 136
  // plus a length byte and the bytes of each route, 140 when all four are empty.
  for (const Bytes& route : out.header.pageRoutes) pos += 1 + route.size();
  r.Seek(pos);

  // Command lists: a count beyond the file takes the whole records there are.
  for (int p = 0; p < kPageCount; ++p) {
    const uint64_t want = out.header.commandCounts[p];
    // Dividing what is left by the record size keeps a huge count from causing a huge allocation:
    // 50 bytes left hold 2 records, whatever the count claims.
    const uint64_t fit = r.Left() / kEventCommandSize;
    const uint64_t n = want < fit ? want : fit;
    if (n < want) out.problems.commandsCut = true;
    out.commands[p].resize(static_cast<size_t>(n));
    for (auto& rec : out.commands[p]) {
      for (uint8_t& b : rec) r.Byte(b);
    }
  }

  // String table: slot byte, NUL-terminated text, until the 0x1A terminator.
  // A 0x1A right after an entry of slot 0x19 is slot 26 while the declared
  // size has not been used up.
  const size_t tableStart = r.Pos();
  // No slot byte equals -1, so a 0x1A at the very start ends the table.
  int previousSlot = -1;
  size_t tableEnd = tableStart;
  for (;;) {
    uint8_t slot = 0;
    if (!r.Byte(slot)) {
      out.problems.stringTableUnended = true;
      break;
    }
    // The bytes used before this slot byte. If slot 0x19 holding "Hi" came first, 4 are used: a
    // following 0x1A is slot 26 when the declared size is 8, and the end when it is 4.
    const size_t consumed = r.Pos() - 1 - tableStart;
    if (slot == kStringEnd && !(previousSlot == 0x19 && consumed < out.header.stringTableSize)) {
      tableEnd = r.Pos() - 1;
      break;
    }
    EventString entry;
    entry.slot = slot;
    bool ended = false;
    uint8_t c = 0;
    while (r.Byte(c)) {
      if (c == 0) {
        ended = true;
        break;
      }
      entry.text.push_back(static_cast<char>(c));
    }
    // Looked up before the text is stored, or each entry would seem a duplicate. The first text of
    // a slot wins; a second one is kept only in strings.
    const bool filled = out.texts[slot].has_value();
    if (!filled) out.texts[slot] = entry.text;
    out.strings.push_back(std::move(entry));
    previousSlot = slot;
    tableEnd = r.Pos();
    if (!ended) {
      out.problems.stringTableUnended = true;
      break;
    }
    // A slot given twice ends the table.
    if (filled) break;
  }
  // Neither tableEnd nor the size WriteEventFile declares counts the terminator, so the two
  // compare directly.
  if (tableEnd - tableStart > out.header.stringTableSize) out.problems.stringTableLong = true;

  // Route table: length byte and bytes, slot after slot, to the end.
  while (r.Left() > 0) {
    uint8_t n = 0;
    r.Byte(n);
    Bytes route;
    if (!r.Take(n, route)) out.problems.routeCut = true;
    // Routes past the last slot are still stepped over, so a cut among them is noticed too. An
    // empty route takes up a slot, which keeps the later slot numbers right.
    if (out.routes.size() < kEventRouteSlots) {
      out.routes.push_back(std::move(route));
    } else {
      out.problems.routesDropped = true;
    }
  }
  return EventReadResult::Ok;
}

Bytes WriteEventFile(const EventFile& file) {
  Bytes out;
  PutU32(out, kEventHeaderSize);
  out.insert(out.end(), file.header.editor1.begin(), file.header.editor1.end());
  out.insert(out.end(), file.header.pages.raw.begin(), file.header.pages.raw.end());
  out.insert(out.end(), file.header.editor2.begin(), file.header.editor2.end());
  for (const auto& list : file.commands) PutU32(out, static_cast<uint32_t>(list.size()));
  uint32_t stringBytes = 0;
  // The 2 are the slot byte and the NUL, so "Hi" counts 4.
  for (const EventString& s : file.strings) stringBytes += static_cast<uint32_t>(s.text.size() + 2);
  PutU32(out, stringBytes);
  for (const Bytes& route : file.header.pageRoutes) {
    // The length is a single byte, so a longer route loses its tail.
    const size_t n = route.size() < 255 ? route.size() : 255;
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), route.begin(), route.begin() + static_cast<std::ptrdiff_t>(n));
  }
  for (const auto& list : file.commands) {
    for (const auto& rec : list) out.insert(out.end(), rec.begin(), rec.end());
  }
  for (const EventString& s : file.strings) {
    out.push_back(s.slot);
    out.insert(out.end(), s.text.begin(), s.text.end());
    out.push_back(0);
  }
  out.push_back(kStringEnd);
  for (size_t i = 0; i < file.routes.size() && i < kEventRouteSlots; ++i) {
    const Bytes& route = file.routes[i];
    const size_t n = route.size() < 255 ? route.size() : 255;
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), route.begin(), route.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// Five digits are a minimum: 12 gives eve00012.dat and 123456 gives eve123456.dat.
std::string EventFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "eve%05d.dat", number);
  return name;
}

}  // namespace data
