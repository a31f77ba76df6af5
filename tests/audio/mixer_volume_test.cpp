// The two mixer lines: the level arithmetic, and what the game leaves behind.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "game/audio/MixerVolume.h"
#include "platform/Audio.h"

namespace {

TEST(MixerVolume, LineLevels) {
  // Reduction comes off the range maximum - minimum first; balance then keeps one side full and
  // sets the other to twice its truncated percentage. 10 off 65535 leaves 58981; 50 percent of
  // that is 29490, doubled 58980 on the left. Below 50 the right side is the lower one, otherwise
  // the left.
  struct Case {
    uint32_t balance, reduction, maximum, minimum;
    uint32_t left, right;
  } cases[] = {
      {50, 0, 1000, 0, 1000, 1000},     // the control's full range
      {50, 0, 65535, 0, 65534, 65535},  // 50 x 65535 / 100 truncates before the doubling
      {50, 100, 65535, 0, 0, 0},       {25, 0, 1000, 0, 1000, 500},
      {75, 0, 1000, 0, 500, 1000},     {0, 0, 1000, 0, 1000, 0},
      {100, 0, 1000, 0, 0, 1000},      {50, 10, 65535, 0, 58980, 58981},
      {49, 0, 1000, 0, 1000, 980},     {51, 0, 999, 0, 978, 999},  // 49 x 999 / 100 = 489, doubled
      {50, 0, 1100, 100, 1000, 1000},                              // the minimum is not added back
  };
  for (const Case& c : cases) {
    uint32_t l = 0;
    uint32_t r = 0;
    audio::ComputeLineLevels(c.balance, c.reduction, c.maximum, c.minimum, l, r);
    EXPECT_EQ(l, c.left) << c.balance << "/" << c.reduction << " of " << c.maximum;
    EXPECT_EQ(r, c.right) << c.balance << "/" << c.reduction << " of " << c.maximum;
  }
}

TEST(MixerVolume, ChangesLinesAndPutsTheUsersSettingsBack) {
  audiotest::HeadlessRun run;
  using platform::MixerLine;
  // Unequal channels, so a restore that swapped or merged them would show.
  platform::SetLineVolume(MixerLine::Synthesizer, 40000, 30000);
  platform::SetLineVolume(MixerLine::CompactDisc, 65535, 65535);
  uint32_t l = 0;
  uint32_t r = 0;
  {
    // The inner block ends the mixer's life: its destructor writes the saved levels back, so the
    // lines are read again after it.
    audio::MixerVolume mixer;
    ASSERT_TRUE(mixer.OpenMixer());
    // The saved level packs the left channel in the high 16 bits and the right in the low.
    EXPECT_EQ(mixer.SavedLine(1), (40000u << 16) + 30000u);
    EXPECT_EQ(mixer.LineChannelCount(1), 2);
    EXPECT_EQ(mixer.LineChannelCount(3), 0);
    EXPECT_FALSE(mixer.SetLineVolume(3, 50, 0)) << "only lines 1 and 2";

    ASSERT_TRUE(mixer.SetLineVolume(1, 25, 0));
    platform::GetLineVolume(MixerLine::Synthesizer, l, r);
    EXPECT_EQ(l, 65535u);
    // 25 x 65535 / 100 truncates to 16383, doubled 32766.
    EXPECT_EQ(r, 32766u);
    ASSERT_TRUE(mixer.SetLineVolume(2, 50, 100));
    EXPECT_EQ(mixer.GetLineVolume(2), 0u);
  }  // the game window goes
  platform::GetLineVolume(MixerLine::Synthesizer, l, r);
  EXPECT_EQ(l, 40000u);
  EXPECT_EQ(r, 30000u);
  platform::GetLineVolume(MixerLine::CompactDisc, l, r);
  EXPECT_EQ(l, 65535u);
  platform::SetLineVolume(MixerLine::Synthesizer, 65535, 65535);
}

}  // namespace
