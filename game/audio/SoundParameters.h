// The two parameter words that go with every music and sound request:
// balance, volume reduction, the target they apply to, the stop-effects bit
// and the wave playback rate.
#pragma once

#include <cstdint>

namespace audio {

struct SoundParameters {
  uint32_t word1 = 0;  // bits 0-15 balance 0..100 (50 = centre), bits 16-31 volume reduction 0..100
  uint32_t word2 =
      0;  // bits 0-1 target, bit 2 stop all effects first, bits 16-31 rate in 70 Hz steps

  uint32_t Balance() const { return word1 & 0xFFFF; }
  uint32_t Reduction() const { return word1 >> 16; }
  int Target() const { return static_cast<int>(word2 & 3); }
  bool StopEffectsFirst() const { return (word2 & 4) != 0; }
  uint32_t RateSteps() const { return word2 >> 16; }
  friend bool operator==(const SoundParameters&, const SoundParameters&) = default;
};

// Targets of balance and volume.
constexpr int kTargetNone = 0;
constexpr int kTargetWavePlayer = 1;
constexpr int kTargetSynthesizerLine = 2;
constexpr int kTargetCdLine = 3;

}  // namespace audio
