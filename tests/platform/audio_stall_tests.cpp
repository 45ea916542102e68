// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's sound after a stall of its audio device (the program
// stopped and continued, a device that took nothing for a while): what was
// asked for before the stall is passed over for the stall's length, so the
// sound keeps step with the program instead of running on late (a clip
// through a stalled device: window_audio_tests.cpp).
#include <gtest/gtest.h>

#include "platform/hosts/audio_clock.h"

namespace {

TEST(AudioStall, TheGeneratorMovesOnOverAStallUpToTheLongestClip) {
  using platform::audioStallSkipUs;
  const int64_t now = 2'000'000, end = 500'000;
  const int64_t lined = end - now + platform::kAudioMarginUs;
  EXPECT_EQ(audioStallSkipUs(lined + 400'000, false, now, end), 0) << "not anchored yet";
  EXPECT_EQ(audioStallSkipUs(lined, true, now, end), 0);
  EXPECT_EQ(audioStallSkipUs(lined + 100'000, true, now, end), 0) << "jitter and drift slew";
  EXPECT_EQ(audioStallSkipUs(lined - 5'000'000, true, now, end), 0) << "the device ahead";
  EXPECT_EQ(audioStallSkipUs(lined + 10'000'000, true, now, end), 10'000'000);
  EXPECT_EQ(audioStallSkipUs(lined + 3'600'000'000, true, now, end), platform::kAudioLongestSkipUs);
}

}  // namespace
