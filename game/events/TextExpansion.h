// The `$` codes of event texts: names, gold, the currency, line breaks, the
// plural suffixes and party-size numerals, and the message-wait override.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/ProjectFile.h"

namespace game {
struct GameState;
struct GameData;
}  // namespace game

namespace events {

// An expanded text never grows past this many bytes.
constexpr size_t kExpansionLimit = 1024;

// What the codes insert (CP932 texts).
struct ExpansionValues {
  std::string firstMemberName;                          // $0
  std::array<std::string, data::kHeroCount> heroNames;  // $1 .. $8
  int32_t gold = 0;                                     // $G
  std::string currency;                                 // $U
  int partySize = 0;                                    // $S, $N, $n
};

ExpansionValues ExpansionValuesOf(const game::GameState& state, const game::GameData& data);

// The text with its codes replaced. Sets waitOverride to -1, or to the value
// of the last $W code. nullopt when an insertion would make the text too
// long: the caller shows the text as it stands then.
std::optional<std::string> ExpandText(std::string_view text, const ExpansionValues& values,
                                      int& waitOverride);

// A Shift-JIS lead byte: it and the byte after it are one character.
inline bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Characters of a CP932 text, a double-byte character counting as one.
int CharacterCount(std::string_view text);

}  // namespace events
