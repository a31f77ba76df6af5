/*
 * Converts a combatant record between its stored little-endian bytes and the Battler struct, and
 * reduces the status bits to the one kind that is shown. Decoding and encoding walk the same table
 * of leading fields and then the same fixed offsets, so a change to one must be mirrored in the
 * other.
 */
#include "game/data/Battler.h"

#include <algorithm>

namespace data {

namespace {
// The sixteen-bit fields from offset 0 to 0x1C, in stored order.
constexpr int16_t Battler::*kLeadingFields[] = {
    &Battler::level,    &Battler::hp,      &Battler::magicDefence, &Battler::maxHp,
    &Battler::unused08, &Battler::mp,      &Battler::maxMp,        &Battler::vitality,
    &Battler::strength, &Battler::agility, &Battler::intelligence, &Battler::luck,
    &Battler::defence,  &Battler::attack,  &Battler::sleepCounter};
}  // namespace

// Searches from the top bit down, so with sleep (bit 4) and down (bit 5) both set the result is 6.
// Bits 8 and above are ignored.
int Battler::StatusKind() const {
  for (int bit = 7; bit >= 0; --bit)
    if (status & (1u << bit)) return bit + 1;
  return 0;
}

Battler DecodeBattler(const uint8_t* p) {
  Battler b;
  // Entry i lies at offset 2 * i, so the table's order is the file layout: agility, entry 9, is
  // read from 0x12.
  for (size_t i = 0; i < std::size(kLeadingFields); ++i)
    b.*kLeadingFields[i] = static_cast<int16_t>(LoadU16(p + 2 * i));
  b.experience = static_cast<int32_t>(LoadU32(p + 0x1E));
  b.gold = static_cast<int32_t>(LoadU32(p + 0x22));
  b.drop = static_cast<int16_t>(LoadU16(p + 0x26));
  b.status = LoadU16(p + 0x28);
  b.unused2A = static_cast<int16_t>(LoadU16(p + 0x2A));
  // The byte fields adjoin: 0x2C + 21 = 0x41, 0x41 + 100 = 0xA5 and 0xA5 + 10 = 0xAF.
  std::copy_n(p + 0x2C, 21, b.name.bytes.begin());
  std::copy_n(p + 0x41, 100, b.magicEffectiveness.begin());
  std::copy_n(p + 0xA5, 10, b.actions.begin());
  b.heroNumber = static_cast<int8_t>(p[0xAF]);
  b.unusedB0 = static_cast<int32_t>(LoadU32(p + 0xB0));
  b.unusedB4 = static_cast<int32_t>(LoadU32(p + 0xB4));
  return b;
}

// Writes all 184 bytes, so the target needs no clearing beforehand, but it must have room for
// them.
void EncodeBattler(const Battler& b, uint8_t* p) {
  for (size_t i = 0; i < std::size(kLeadingFields); ++i)
    StoreU16(p + 2 * i, static_cast<uint16_t>(b.*kLeadingFields[i]));
  StoreU32(p + 0x1E, static_cast<uint32_t>(b.experience));
  StoreU32(p + 0x22, static_cast<uint32_t>(b.gold));
  StoreU16(p + 0x26, static_cast<uint16_t>(b.drop));
  StoreU16(p + 0x28, b.status);
  StoreU16(p + 0x2A, static_cast<uint16_t>(b.unused2A));
  std::copy_n(b.name.bytes.begin(), 21, p + 0x2C);
  std::copy_n(b.magicEffectiveness.begin(), 100, p + 0x41);
  std::copy_n(b.actions.begin(), 10, p + 0xA5);
  p[0xAF] = static_cast<uint8_t>(b.heroNumber);
  StoreU32(p + 0xB0, static_cast<uint32_t>(b.unusedB0));
  StoreU32(p + 0xB4, static_cast<uint32_t>(b.unusedB4));
}

}  // namespace data
