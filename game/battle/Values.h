// Small helpers for the rules: stored 16-bit values, names as C strings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/data/Battler.h"

namespace battle {

// Safe form: 16-bit values saturate instead of wrapping.
// A result stored back into a 16-bit field saturates instead of wrapping, so a
// stat raised past the field's range does not turn negative.
inline int16_t Store16(int v) {
  return static_cast<int16_t>(
      std::clamp<int>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

inline std::string Name(const data::Battler& b) { return b.name.Str(); }

// random 0 to 2·spread − spread with spread = value / 5, at least 1.
int Spread(int value);

}  // namespace battle
