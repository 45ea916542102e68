// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "clip_end.h"
#include "clip_start.h"
#include "platform/speaker_filter.h"
#include "slb_read.h"
#include "test_clip.h"

namespace {

using voice::testing::Clip;
using voice::testing::samples;

std::vector<float> heard(const std::vector<uint8_t> &packed) {
  return voice::playThroughSpeaker(packed);
}

// The loudest 2 ms stretch of the heard clip (dB under its loudest) from
// sample first to sample end.
double loudestDb(const std::vector<float> &heardClip, size_t first, size_t end) {
  const std::vector<double> db = voice::levelsDb(heardClip);
  const size_t window = samples(2);
  double loudest = -300;
  for (size_t w = first / window; w < std::min(db.size(), end / window); ++w)
    loudest = std::max(loudest, db[w]);
  return loudest;
}

// The clips below: speech (a full-level tone), 1 ms clicks, and softer
// sounds of 16 ms (a pulse every 4 ms) such as a stop's release after its
// closure.
TEST(StrayEndBurst, IsAShortSoundThatSilenceSetsApartAfterTheSpeech) {
  struct Case {
    const char *what;
    Clip clip;
    bool burst;
  };
  const Case cases[] = {
      {"speech, silence, a click", Clip().sound(200).silence(30).sound(1).silence(20), true},
      {"a click long after the speech", Clip().sound(200).silence(150).sound(1).silence(10), true},
      {"a click after a release",
       Clip().sound(200).silence(30).pulses(16, 4).silence(30).sound(1).silence(20), true},
      // 4 ms after the speech is still the speech.
      {"a click within the speech's fading", Clip().sound(200).silence(4).sound(1).silence(30),
       false},
      {"speech, closure, release", Clip().sound(200).silence(30).pulses(16, 4).silence(30), false},
      {"speech, then silence", Clip().sound(200).silence(40), false},
      // The voicing fades as single pulses, 6 ms apart: a buzz, no click.
      {"fading voicing", Clip().sound(200).silence(3).pulses(30, 6).silence(30), false},
      // A pulse that ends the clip 10 ms after the last one, which the
      // speaker's ringing leaves only 6 ms of silence under 50 dB: a click.
      {"fading voicing, then a pulse",
       Clip().sound(200).silence(3).pulses(30, 6).silence(10).pulses(1, 1).silence(30), true},
      // A stop's release there is longer than a click, and stays.
      {"fading voicing, then a release",
       Clip().sound(200).silence(3).pulses(30, 6).silence(10).pulses(16, 4).silence(30), false},
      {"a click 4 ms after the last pulse",
       Clip().sound(200).silence(3).pulses(30, 6).silence(4).sound(1).silence(30), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(voice::strayEndBurst(heard(c.clip.packed())) != "", c.burst) << c.what;
  // The click that ends a clip is found wherever the 2 ms grid falls on it.
  for (size_t lead = 0; lead < samples(2); ++lead) {
    const Clip clip = Clip()
                          .silence(double(lead) * 1000.0 / platform::kSpeechTickRateHz)
                          .sound(200)
                          .silence(3)
                          .pulses(30, 6)
                          .silence(10)
                          .pulses(1, 1)
                          .silence(30);
    EXPECT_NE(voice::strayEndBurst(heard(clip.packed())), "") << lead << " samples later";
  }
}

TEST(SilenceStrayEnd, SilencesWhatTheSourceDoesNotHaveAndKeepsTheRest) {
  // Speech, a release the source has (at a tenth of the speech), a click, and
  // a softer sound where the source is silent, each set apart by silence.
  const Clip clip = Clip()
                        .sound(200)
                        .silence(30)
                        .pulses(16, 4)
                        .silence(30)
                        .sound(1)
                        .silence(30)
                        .pulses(16, 4)
                        .silence(30);
  const std::vector<float> source = clip.sourceSounding({{0, 0.5}, {1, 0.05}});
  std::vector<uint8_t> packed = clip.packed();
  const std::vector<uint8_t> before = packed;
  EXPECT_NE(voice::loudOverFaintSource(source, heard(before)), "");
  EXPECT_GT(voice::silenceStrayEnd(packed, source), 0u);
  ASSERT_EQ(packed.size(), before.size());
  const std::vector<float> after = heard(packed);
  EXPECT_EQ(voice::strayEndBurst(after), "");
  EXPECT_EQ(voice::loudOverFaintSource(source, after), "");
  // The speech and the release are as they were, the rest silent.
  const size_t releaseEnd = clip.soundEnd(1) / 8;
  EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + long(releaseEnd), before.begin()));
  EXPECT_GT(loudestDb(after, clip.soundStart(1), clip.soundEnd(1)), -35.0);
  EXPECT_LT(loudestDb(after, clip.soundEnd(1) + samples(10), after.size()), -50.0);
  // Silenced again, nothing changes.
  std::vector<uint8_t> again = packed;
  EXPECT_EQ(voice::silenceStrayEnd(again, source), 0u);
  EXPECT_EQ(again, packed);
}

// The click a clip ends with is silenced from the clip alone (a library
// already built has no source), and the voicing before it stays.
TEST(SilenceEndingClicks, SilencesTheClickAndKeepsTheVoicing) {
  const Clip clip = Clip().sound(200).silence(3).pulses(30, 6).silence(10).pulses(1, 1).silence(30);
  std::vector<uint8_t> packed = clip.packed();
  const std::vector<uint8_t> before = packed;
  EXPECT_GT(voice::silenceEndingClicks(packed), 0u);
  ASSERT_EQ(packed.size(), before.size());
  const std::vector<float> after = heard(packed);
  EXPECT_EQ(voice::strayEndBurst(after), "");
  const size_t voicingEnd = clip.soundEnd(1) / 8;
  EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + long(voicingEnd), before.begin()));
  EXPECT_LT(loudestDb(after, clip.soundStart(2) - samples(2), after.size()), -50.0);
  std::vector<uint8_t> again = packed;
  EXPECT_EQ(voice::silenceEndingClicks(again), 0u);
  EXPECT_EQ(again, packed);
}

TEST(SilenceStretch, LeavesTheSilentPatternWithoutAnEdge) {
  // A sound in the silent pattern, silenced over stretches of either parity:
  // every bit from the stretch's start to the clip's end alternates.
  const Clip clip = Clip().sound(50).silence(20).sound(1).silence(20);
  for (size_t extra = 0; extra < 2; ++extra) {
    std::vector<uint8_t> bits(clip.bits().begin(), clip.bits().end());
    const std::vector<uint8_t> original = bits;
    const size_t first = clip.soundStart(1) - samples(2), end = clip.soundEnd(1) + 10 + extra;
    voice::silenceStretch(bits, first, end);
    EXPECT_TRUE(std::equal(bits.begin(), bits.begin() + long(first), original.begin()));
    for (size_t i = first; i < bits.size(); ++i) ASSERT_NE(bits[i], bits[i - 1]) << i;
  }
}

}  // namespace
