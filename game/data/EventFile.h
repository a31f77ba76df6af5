// Event files ("eve%05d.dat"): the 136-byte header with the page table, the
// four page routes, the four command lists, the string table and the route
// table. The reader parses bytes it is given and never reads past them; a
// damaged file gives what could be read and says what was wrong.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/data/ByteIO.h"

namespace data {

constexpr uint32_t kEventHeaderSize = 136;
constexpr size_t kEventCommandSize = 20;
constexpr size_t kEventTextSlots = 512;
constexpr size_t kEventRouteSlots = 100;
constexpr int kPageCount = 4;

// Page triggers.
constexpr int kTriggerAction = 0;
constexpr int kTriggerTouch = 1;
constexpr int kTriggerAuto = 2;

// Page condition bits.
constexpr uint32_t kCondItem = 1;
constexpr uint32_t kCondGold = 2;
constexpr uint32_t kCondFlag = 4;
constexpr uint32_t kCondParty = 8;

// The 88-byte page table (file offsets 12..99) as stored; each field holds
// the four pages' values one after another.
struct EventPageTable {
  std::array<uint8_t, 88> raw{};

  int trigger(int p) const { return raw[0 + p]; }
  uint32_t conditions(int p) const { return U32(4 + 4 * p); }
  int display(int p) const { return raw[20 + p]; }
  int layer(int p) const { return raw[24 + p]; }
  int movement(int p) const { return raw[28 + p]; }
  int animation(int p) const { return raw[32 + p]; }
  int speed(int p) const { return raw[36 + p]; }
  int vehicle(int p) const { return raw[40 + p]; }
  int item(int p) const { return U16(44 + 2 * p); }
  int partyMask(int p) const { return raw[52 + p]; }
  uint32_t gold(int p) const { return U32(56 + 4 * p); }
  int flag(int p) const { return U16(72 + 2 * p); }
  int graphic(int p) const { return U16(80 + 2 * p); }

  void SetTrigger(int p, int v) { raw[0 + p] = static_cast<uint8_t>(v); }
  void SetConditions(int p, uint32_t v) { SetU32(4 + 4 * p, v); }
  void SetDisplay(int p, int v) { raw[20 + p] = static_cast<uint8_t>(v); }
  void SetLayer(int p, int v) { raw[24 + p] = static_cast<uint8_t>(v); }
  void SetMovement(int p, int v) { raw[28 + p] = static_cast<uint8_t>(v); }
  void SetAnimation(int p, int v) { raw[32 + p] = static_cast<uint8_t>(v); }
  void SetSpeed(int p, int v) { raw[36 + p] = static_cast<uint8_t>(v); }
  void SetVehicle(int p, int v) { raw[40 + p] = static_cast<uint8_t>(v); }
  void SetItem(int p, int v) { SetU16(44 + 2 * p, v); }
  void SetPartyMask(int p, int v) { raw[52 + p] = static_cast<uint8_t>(v); }
  void SetGold(int p, uint32_t v) { SetU32(56 + 4 * p, v); }
  void SetFlag(int p, int v) { SetU16(72 + 2 * p, v); }
  void SetGraphic(int p, int v) { SetU16(80 + 2 * p, v); }

  // The defaults a new page gets from us: shown, same level, standing,
  // walking animation, speed 2, on foot.
  static EventPageTable Defaults();

 private:
  uint32_t U32(size_t o) const {
    return raw[o] | (uint32_t(raw[o + 1]) << 8) | (uint32_t(raw[o + 2]) << 16) |
           (uint32_t(raw[o + 3]) << 24);
  }
  int U16(size_t o) const { return raw[o] | (raw[o + 1] << 8); }
  void SetU32(size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) raw[o + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void SetU16(size_t o, int v) {
    raw[o] = static_cast<uint8_t>(v);
    raw[o + 1] = static_cast<uint8_t>(v >> 8);
  }
};

// The header and page routes: what placing an event on a map reads.
struct EventHeader {
  uint32_t headerSize = kEventHeaderSize;
  std::array<uint8_t, 8> editor1{};  // offsets 4..11, not read by the player
  EventPageTable pages;
  std::array<uint8_t, 16> editor2{};  // offsets 100..115
  std::array<uint32_t, kPageCount> commandCounts{};
  uint32_t stringTableSize = 0;
  std::array<Bytes, kPageCount> pageRoutes;
};

using EventCommandRecord = std::array<uint8_t, kEventCommandSize>;

// One entry of the string table as stored, in file order.
struct EventString {
  uint8_t slot = 0;
  std::string text;  // CP932, without the NUL
};

// What a damaged file did; the reader never reads past the end either way.
struct EventFileProblems {
  bool commandsCut = false;         // a page claimed more commands than the file holds
  bool stringTableLong = false;     // more string bytes than the header declared
  bool stringTableUnended = false;  // the file ended inside the string table
  bool routeCut = false;            // a route claimed more bytes than the file holds
  bool routesDropped = false;       // more than 100 routes
  bool Any() const {
    return commandsCut || stringTableLong || stringTableUnended || routeCut || routesDropped;
  }
};

// A whole event file.
struct EventFile {
  EventHeader header;
  std::array<std::vector<EventCommandRecord>, kPageCount> commands;
  std::vector<EventString> strings;  // in file order
  std::vector<Bytes> routes;         // route slots 0.. (at most 100)
  // The 512 text slots as the interpreter sees them.
  std::array<std::optional<std::string>, kEventTextSlots> texts;
  EventFileProblems problems;
};

enum class EventReadResult { Ok, Missing, BadHeaderSize, Short };

// Reads the 136-byte header and the four page routes. Short: the file ends
// inside them (a cut page route keeps the bytes there are).
EventReadResult ReadEventHeader(std::span<const uint8_t> bytes, EventHeader& out);
// Reads the whole file. Fails (not Ok) only for a header that cannot be
// read; damage after it is noted in out.problems.
EventReadResult ReadEventFile(std::span<const uint8_t> bytes, EventFile& out);
// The file's bytes: header (counts and string table size from the contents),
// page routes, commands, strings with the 0x1A terminator, routes.
Bytes WriteEventFile(const EventFile& file);

// "eve%05d.dat".
std::string EventFileName(int number);

}  // namespace data
