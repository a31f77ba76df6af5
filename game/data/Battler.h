// Battler: the 184-byte combatant record. Monsters in CHARA.DAT, the eight
// party members and the enemy slots of a battle all use this one layout.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/data/ByteIO.h"

namespace data {

constexpr size_t kBattlerSize = 184;

// Status bits (field `status`): kind k (1..8) is bit k - 1.
constexpr uint16_t kStatusPoison = 1 << 0;
constexpr uint16_t kStatusParalysis = 1 << 1;
constexpr uint16_t kStatusSilence = 1 << 2;
constexpr uint16_t kStatusConfusion = 1 << 3;
constexpr uint16_t kStatusSleep = 1 << 4;
constexpr uint16_t kStatusDown = 1 << 5;
constexpr uint16_t kStatusKind7 = 1 << 6;
// Bits 1, 3, 4, 5, 6: cannot act; bits 1 and 4: cannot be given a command.
constexpr uint16_t kCannotActMask = 0x7A;
constexpr uint16_t kNoCommandMask = 0x12;

struct Battler {
  int16_t level = 0;
  int16_t hp = 0;
  int16_t magicDefence = 0;  // power of the item in the fifth (other) slot
  int16_t maxHp = 0;
  int16_t unused08 = 0;
  int16_t mp = 0;
  int16_t maxMp = 0;
  int16_t vitality = 0;
  int16_t strength = 0;
  int16_t agility = 0;
  int16_t intelligence = 0;
  int16_t luck = 0;
  int16_t defence = 0;
  int16_t attack = 0;
  int16_t sleepCounter = 0;
  int32_t experience = 0;  // a monster's: awarded when it is defeated
  int32_t gold = 0;        // a monster's: awarded when it is defeated
  int16_t drop = 0;        // low byte item number, high byte (signed) chance in percent
  uint16_t status = 0;
  int16_t unused2A = 0;
  FixedText<21> name;
  std::array<uint8_t, 100> magicEffectiveness{};  // percent per magic number
  std::array<uint8_t, 10> actions{};              // a monster's action list; 0 empty
  int8_t heroNumber = 0;                          // a party member's HeroRecord
  int32_t unusedB0 = 0;
  int32_t unusedB4 = 0;

  int dropItem() const { return static_cast<uint16_t>(drop) & 0xFF; }
  int dropChance() const { return static_cast<int8_t>(static_cast<uint16_t>(drop) >> 8); }
  // Kind (0..8) of the highest status bit among bits 0..7; 0 when none is set.
  int StatusKind() const;
  friend bool operator==(const Battler&, const Battler&) = default;
};

// A member of the party array: a Battler, all eight heroes, the party first.
using PartyMember = Battler;

// Fixed-size record codecs; `in` must hold at least kBattlerSize bytes.
Battler DecodeBattler(const uint8_t* in);
void EncodeBattler(const Battler& b, uint8_t* out);

}  // namespace data
