// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "quiet_stretch.h"
#include "slb_read.h"
#include "test_clip.h"

namespace {

using voice::testing::Clip;
using voice::testing::samples;
constexpr double kRateHz = platform::kSpeechTickRateHz;

// Two words with a pause between them, the pause holding a click (sound 1).
// The source: the words at full level, the pause soft noise at levelDb.
struct TwoWords {
  Clip clip = Clip().sound(150).silence(30).sound(1).silence(30).sound(150);
  std::vector<float> source(double levelDb) const {
    std::vector<float> s(clip.bits().size());
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, float(0.5 * std::pow(10.0, levelDb / 20.0)));
    for (size_t i = 0; i < s.size(); ++i) {
      const bool word = i < clip.soundEnd(0) || i >= clip.soundStart(2);
      s[i] = word ? float(0.7 * std::sin(2 * M_PI * 300.0 * double(i) / kRateHz)) : noise(random);
    }
    return s;
  }
};

TEST(QuietStretch, AClickOverASoftPauseIsFoundAndSilenced) {
  const TwoWords words;
  struct Case {
    double pauseDb;  // the source in the pause
    bool loud;
  };
  // The click is about as loud as the words: over a pause 55 dB under them,
  // or a little under the 45 dB of a soft source (48), it is crackle; a
  // little over that (42), and far over (30), the source is not soft.
  for (const Case c : {Case{-55, true}, Case{-48, true}, Case{-42, false}, Case{-30, false}}) {
    const std::vector<float> source = words.source(c.pauseDb);
    std::vector<uint8_t> packed = words.clip.packed();
    const std::vector<uint8_t> before = packed;
    const std::vector<voice::QuietRun> runs = voice::quietRuns(source);
    EXPECT_EQ(voice::loudOverQuietSource(source, voice::playThroughSpeaker(packed)) != "", c.loud)
        << c.pauseDb;
    EXPECT_EQ(voice::loudInQuietRun(runs, voice::playThroughSpeaker(packed)) != "", c.loud)
        << c.pauseDb;
    EXPECT_EQ(voice::silenceLoudQuietStretches(packed, source) > 0, c.loud) << c.pauseDb;
    ASSERT_EQ(packed.size(), before.size());
    const std::vector<float> after = voice::playThroughSpeaker(packed);
    EXPECT_EQ(voice::loudOverQuietSource(source, after), "") << c.pauseDb;
    EXPECT_EQ(voice::loudInQuietRun(runs, after), "") << c.pauseDb;
    // The first word is as it was; the second too, or all its bits inverted,
    // which sounds the same.
    const size_t firstWordEnd = words.clip.soundEnd(0) / 8,
                 second = words.clip.soundStart(2) / 8 + 1;
    EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + long(firstWordEnd), before.begin()));
    std::vector<uint8_t> inverted(before.begin() + long(second), before.end() - 1);
    for (uint8_t &b : inverted) b = uint8_t(~b);
    const std::vector<uint8_t> secondWord(packed.begin() + long(second), packed.end() - 1);
    EXPECT_TRUE(secondWord ==
                    std::vector<uint8_t>(before.begin() + long(second), before.end() - 1) ||
                secondWord == inverted)
        << c.pauseDb;
  }
}

TEST(QuietStretch, SilenceOverASoftSourceIsQuiet) {
  const TwoWords words;
  const Clip silentPause = Clip().sound(150).silence(61).sound(150);
  const std::vector<float> source = words.source(-55);
  const std::vector<float> heard = voice::playThroughSpeaker(silentPause.packed());
  EXPECT_EQ(voice::loudOverQuietSource(source, heard), "");
  EXPECT_EQ(voice::loudInQuietRun(voice::quietRuns(source), heard), "");
  // Nor does a digitally silent source make the silent pattern loud, once
  // the speaker has rung out after the word (8 ms).
  std::vector<float> silentSource(source);
  for (size_t i = silentPause.soundEnd(0) + samples(8); i < silentPause.soundStart(1); ++i)
    silentSource[i] = 0;
  EXPECT_EQ(voice::loudOverQuietSource(silentSource, heard), "");
}

// After the source's speech, a click is the clip end's matter (clip_end.h):
// a stop's release is kept there.
TEST(QuietStretch, CountsOnlyBeforeTheEndOfTheSpeech) {
  const Clip clip = Clip().sound(150).silence(30).sound(1).silence(30);
  std::vector<float> source(clip.bits().size(), 0.0f);
  for (size_t i = 0; i < clip.soundEnd(0); ++i)
    source[i] = float(0.7 * std::sin(2 * M_PI * 300.0 * double(i) / kRateHz));
  EXPECT_NEAR(double(voice::sourceSpeechEnd(source)), double(clip.soundEnd(0)), double(samples(2)));
  EXPECT_EQ(voice::loudOverQuietSource(source, voice::playThroughSpeaker(clip.packed())), "");
  EXPECT_TRUE(voice::quietRuns(source).empty());
}

}  // namespace
