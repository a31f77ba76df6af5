// The volume of the two music lines (the MIDI synthesizer and the CD). MIDI
// and CD music have no volume of their own: their loudness and balance are
// set on these lines. The settings found at start are put back at the end.
#pragma once

#include <cstdint>

namespace audio {

// The channel values for a balance and a volume reduction on a control of
// the given range, in unsigned arithmetic: the level is
// (100 - reduction) x (maximum - minimum) / 100 (the minimum is not added
// back); below balance 50 the right channel gets level x balance / 100 x 2,
// from 50 on the left gets (100 - balance) x level / 100 x 2.
void ComputeLineLevels(uint32_t balance, uint32_t reduction, uint32_t maximum, uint32_t minimum,
                       uint32_t& left, uint32_t& right);

class MixerVolume {
 public:
  MixerVolume() = default;
  ~MixerVolume();  // CloseMixer
  MixerVolume(const MixerVolume&) = delete;
  MixerVolume& operator=(const MixerVolume&) = delete;

  // Opens the mixer (there is one while an audio device runs) and remembers
  // both lines' volumes.
  bool OpenMixer();
  // Puts the remembered volumes back and closes the mixer.
  void CloseMixer();
  bool IsOpen() const { return open_; }

  // Line 1 = synthesizer, 2 = CD. The volume packed as left << 16 + right;
  // 0 when there is no such line or no mixer.
  uint32_t GetLineVolume(int line);
  // Balance 0..100 (50 = centre), reduction 0..100 (0 = full volume).
  bool SetLineVolume(int line, uint32_t balance, uint32_t reduction);
  bool RestoreLineVolume(int line, uint32_t packed);
  int LineChannelCount(int line);

  uint32_t SavedLine(int line) const { return line == 1 ? saved_[0] : line == 2 ? saved_[1] : 0; }
  // Of the volume control and line last read.
  uint32_t Maximum() const { return maximum_; }
  uint32_t Minimum() const { return minimum_; }
  int Channels() const { return channels_; }
  bool LastResult() const { return lastResult_; }

 private:
  bool open_ = false;
  bool lastResult_ = false;
  uint32_t saved_[2] = {0, 0};
  uint32_t maximum_ = 0;
  uint32_t minimum_ = 0;
  int channels_ = 0;
};

}  // namespace audio
