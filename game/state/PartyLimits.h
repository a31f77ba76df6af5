// The ranges the party's values are kept in: the ones the event commands,
// shops and rewards clamp to, and the ones a loaded save is brought back
// into, so a file can never hand the game a value play could not reach.
#pragma once

#include <cstdint>

#include "game/state/PartyRoster.h"

namespace game {

constexpr int32_t kMaxGold = 100000000;
constexpr int32_t kMaxExperience = 100000;
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 100;
// The status bits the game knows: poison, paralysis, silence, confusion,
// sleep, down and the seventh kind.
constexpr uint16_t kKnownStatusBits = 0x7F;

// The most of one item the party holds: the project's `MaxItemCount`, never
// more than an item count can store.
int ItemCountLimit(uint32_t maxItemCount);

// Brings every value of the roster into its range: HP and MP 0..maximum,
// level 1..100, experience 0..100 000, only the known status bits, gold
// 0..100 000 000 and every item count 0..`maxItemCount`.
void ClampPartyValues(PartyRoster& party, uint32_t maxItemCount);

}  // namespace game
