// The game's one shared pseudo-random generator. It draws like the C library
// of the game's era (a linear congruential generator giving 0..32767), so a
// seeded run repeats exactly.
#pragma once

#include <cstdint>

namespace game {

class Random {
 public:
  static void Seed(uint32_t seed) { state_ = seed; }
  // One draw, 0..32767.
  static int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  // Random 0 to n: one draw taken modulo n + 1.
  static int UpTo(int n) { return n < 0 ? 0 : Next() % (n + 1); }

 private:
  static inline uint32_t state_ = 1;
};

}  // namespace game
