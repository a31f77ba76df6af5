/*
 * Turns a balance and a reduction into left and right levels for the two numbered music lines, and
 * puts the volumes found at opening back at closing. Reading or setting a line fails until
 * OpenMixer has succeeded. Each set first reads the line, because that read fills in the range the
 * levels are computed from.
 */
#include "game/audio/MixerVolume.h"

#include "platform/Audio.h"

namespace audio {
namespace {

bool LineOf(int n, platform::MixerLine& line) {
  if (n == 1) {
    line = platform::MixerLine::Synthesizer;
    return true;
  }
  if (n == 2) {
    line = platform::MixerLine::CompactDisc;
    return true;
  }
  return false;
}

}  // namespace

// With a range of 0 to 1000 and reduction 20 the level is 800: balance 25 gives left 800 and right
// 400, balance 50 gives 800 on both. Balance and reduction must not exceed 100, as the
// subtractions are unsigned.
void ComputeLineLevels(uint32_t balance, uint32_t reduction, uint32_t maximum, uint32_t minimum,
                       uint32_t& left, uint32_t& right) {
  // Each product is divided by 100 before it is doubled.
  const uint32_t level = (100u - reduction) * (maximum - minimum) / 100u;
  if (balance < 50) {
    left = level;
    right = level * balance / 100u * 2u;
  } else {
    left = (100u - balance) * level / 100u * 2u;
    right = level;
  }
}

MixerVolume::~MixerVolume() { CloseMixer(); }

bool MixerVolume::OpenMixer() {
  open_ = platform::AudioAvailable();
  if (!open_) return false;
  saved_[0] = GetLineVolume(1);
  saved_[1] = GetLineVolume(2);
  return true;
}

void MixerVolume::CloseMixer() {
  if (!open_) return;
  RestoreLineVolume(1, saved_[0]);
  RestoreLineVolume(2, saved_[1]);
  // Cleared last, since RestoreLineVolume refuses a closed mixer.
  open_ = false;
}

uint32_t MixerVolume::GetLineVolume(int n) {
  platform::MixerLine line;
  channels_ = 0;
  if (!open_ || !LineOf(n, line)) return 0;
  uint32_t left = 0;
  uint32_t right = 0;
  lastResult_ = platform::GetLineVolume(line, left, right);
  if (!lastResult_) return 0;
  maximum_ = platform::kLineVolumeMax;
  minimum_ = platform::kLineVolumeMin;
  channels_ = platform::kLineChannels;
  // Left 2 and right 3 pack to 131075; RestoreLineVolume splits them again.
  return (left << 16) + right;
}

bool MixerVolume::SetLineVolume(int n, uint32_t balance, uint32_t reduction) {
  platform::MixerLine line;
  if (!open_ || !LineOf(n, line)) return false;
  GetLineVolume(n);
  uint32_t left = 0;
  uint32_t right = 0;
  ComputeLineLevels(balance, reduction, maximum_, minimum_, left, right);
  lastResult_ = platform::SetLineVolume(line, left, right);
  return lastResult_;
}

bool MixerVolume::RestoreLineVolume(int n, uint32_t packed) {
  platform::MixerLine line;
  if (!open_ || !LineOf(n, line)) return false;
  lastResult_ = platform::SetLineVolume(line, packed >> 16, packed & 0xFFFF);
  return lastResult_;
}

int MixerVolume::LineChannelCount(int n) {
  GetLineVolume(n);
  return channels_;
}

}  // namespace audio
