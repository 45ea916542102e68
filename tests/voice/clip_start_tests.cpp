// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clip_start.h"
#include "platform/speaker_filter.h"
#include "slb_read.h"
#include "test_clip.h"

namespace {

using voice::testing::Clip;
using voice::testing::samples;
constexpr double kRateHz = platform::kSpeechTickRateHz;

// Where a packed clip first leaves the silent pattern.
size_t firstSound(const std::vector<uint8_t> &packed) {
  auto bit = [&](size_t i) { return (packed[i / 8] >> (7 - i % 8)) & 1; };
  size_t i = 1;
  while (i < packed.size() * 8 && bit(i) != bit(i - 1)) ++i;
  return i - 1;
}

std::vector<float> heard(const Clip &clip) {
  return voice::playThroughSpeaker(clip.packed());
}

TEST(CutSilentLead, StartsEachClipThreeMillisecondsBeforeItsSound) {
  struct Case {
    const char *what;
    Clip clip;
    int keptSound;  // which sound the cut clip starts with
  };
  const Case cases[] = {
      {"silence, then speech", Clip().silence(50).sound(200), 0},
      {"a click, a gap, then speech", Clip().silence(20).sound(3).silence(25).sound(200), 1},
      {"a click at once, a gap, then speech", Clip().sound(3).silence(30).sound(200), 1},
      // 4 ms between a sound and the speech is part of the speech, not a gap.
      {"a sound, a short pause, then speech", Clip().silence(20).sound(3).silence(4).sound(200), 0},
  };
  const size_t lead = samples(3);
  for (const Case &c : cases) {
    std::vector<uint8_t> packed = c.clip.packed();
    std::vector<float> source = c.clip.numberedSource();
    const size_t sizeBefore = packed.size();
    const size_t cut = voice::cutSilentLead(packed, source);
    EXPECT_EQ(cut % 8, 0u) << c.what;
    EXPECT_EQ(packed.size(), sizeBefore - cut / 8) << c.what;
    ASSERT_FALSE(source.empty()) << c.what;
    EXPECT_EQ(source[0], float(cut)) << c.what << ": the source is cut by the same samples";
    // The sound kept first now starts after 3 ms of lead, give or take the
    // 2 ms stretches the cut looks at and the whole bytes it cuts.
    const size_t start = c.clip.soundStart(size_t(c.keptSound)) - cut;
    EXPECT_GE(start, lead) << c.what;
    EXPECT_LT(start, lead + samples(2) + 8) << c.what;
    EXPECT_NEAR(double(firstSound(packed)), double(start), 1.0) << c.what;
  }
}

TEST(CutSilentLead, LeavesAClipThatSpeaksAtOnce) {
  // A lead of 8 ms is not heard as a delay.
  for (const Clip &clip : {Clip().sound(200), Clip().silence(8).sound(200)}) {
    std::vector<uint8_t> packed = clip.packed();
    std::vector<float> source = clip.numberedSource();
    EXPECT_EQ(voice::cutSilentLead(packed, source), 0u);
    EXPECT_EQ(packed, clip.packed());
    EXPECT_EQ(source, clip.numberedSource());
  }
}

TEST(IsolatedBurst, IsASoundThatSilenceSeparatesFromTheSpeech) {
  EXPECT_NE(voice::isolatedBurst(heard(Clip().silence(5).sound(3).silence(25).sound(200))), "");
  EXPECT_NE(voice::isolatedBurst(heard(Clip().sound(3).silence(20).sound(200))), "");
  EXPECT_EQ(voice::isolatedBurst(heard(Clip().silence(5).sound(200))), "");
  EXPECT_EQ(voice::isolatedBurst(heard(Clip().silence(5).sound(3).silence(4).sound(200))), "");
  // The gap after a click is what makes it one, however long the lead before.
  EXPECT_EQ(voice::isolatedBurst(heard(Clip().silence(40).sound(200))), "");

  // After the cut, no clip starts with one.
  const Clip clicky = Clip().silence(20).sound(3).silence(25).sound(200);
  std::vector<uint8_t> packed = clicky.packed();
  std::vector<float> source = clicky.numberedSource();
  voice::cutSilentLead(packed, source);
  EXPECT_EQ(voice::isolatedBurst(voice::playThroughSpeaker(packed)), "");
}

// A gap of 13.75 ms after a click holds four whole 2 ms stretches of
// silence on some grids but not on the one that starts with the clip: the
// click is heard all the same, so it is found and cut on every grid.
TEST(IsolatedBurst, IsFoundAndCutWhereverTheGridFalls) {
  const Clip clip = Clip().silence(4).sound(2).silence(13.75).sound(200);
  EXPECT_NE(voice::isolatedBurst(heard(clip)), "");
  std::vector<uint8_t> packed = clip.packed();
  std::vector<float> source = clip.numberedSource();
  const size_t cut = voice::cutSilentLead(packed, source);
  EXPECT_GT(cut, clip.soundEnd(0));
  EXPECT_LE(cut, clip.soundStart(1));
  EXPECT_EQ(voice::isolatedBurst(voice::playThroughSpeaker(packed)), "");
}

TEST(MutedOnset, IsTheSpeakerSilentWhileTheSourceSounds) {
  // The source sounds from its first sample.
  std::vector<float> source(samples(300));
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = float(0.5 * std::sin(2 * M_PI * 300.0 * double(i) / kRateHz));
  auto heardAfter = [&](double silentMs) {
    std::vector<float> h = heard(Clip().silence(silentMs).sound(300 - silentMs));
    h.resize(source.size());
    return h;
  };
  EXPECT_NE(voice::mutedOnset(source, heardAfter(40)), "");
  EXPECT_NE(voice::mutedOnset(source, heardAfter(20)), "");
  EXPECT_EQ(voice::mutedOnset(source, heardAfter(10)), "");
  // A source that starts quiet may keep the speaker silent as long.
  std::vector<float> lateSource(source);
  std::fill(lateSource.begin(), lateSource.begin() + long(samples(40)), 0.0f);
  EXPECT_EQ(voice::mutedOnset(lateSource, heardAfter(40)), "");
}

}  // namespace
