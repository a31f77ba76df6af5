// The `$` codes of event texts: names, gold, the currency, line breaks, the
// plural suffixes and party-size numerals, and the message-wait override.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/ProjectFile.h"
#include "platform/Cp932.h"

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

// Characters of a CP932 text, a double-byte character counting as one.
inline int CharacterCount(std::string_view text) {
  return static_cast<int>(platform::CharCount(text));
}

}  // namespace events
