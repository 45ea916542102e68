// SPDX-License-Identifier: GPL-3.0-or-later
// The activities called directly, in-process: the voice switched off, and a
// rare random value forced through the generator's seed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "letters/activities.h"
#include "letters_fixture_support.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "shell/state.h"

namespace {

using letters_test::LettersFixture;

struct TimedKey {
  int64_t atMs;
  char key;
};

struct VoiceOffCase {
  const char *name;
  std::function<void()> activity;
  std::vector<TimedKey> keys;
  bool waits;  // the activity has timed waits of its own
};

void PrintTo(const VoiceOffCase &c, std::ostream *os) {
  *os << c.name;
}

class VoiceOff : public LettersFixture, public ::testing::WithParamInterface<VoiceOffCase> {};

INSTANTIATE_TEST_SUITE_P(
    EachActivity, VoiceOff,
    ::testing::Values(
        VoiceOffCase{"banger", owl::keyboardBanger, {{3000, 'x'}, {6000, 27}, {8000, 'y'}}, true},
        VoiceOffCase{"song", owl::abcSong, {{3000, 'q'}}, false},
        VoiceOffCase{"alphabet", owl::sayTheAlphabet, {{3000, 'x'}, {4000, 27}, {7000, 'y'}}, true},
        VoiceOffCase{
            "press", owl::pressTheLetterGame, {{1000, 'a'}, {3000, 27}, {5000, 'y'}}, true},
        VoiceOffCase{"find", owl::findTheLetterGame, {{2000, 27}}, true}));

TEST_P(VoiceOff, NoLibraryNoClipNoToneButTheSamePlay) {
  const VoiceOffCase &c = GetParam();
  owl::state().voiceFlag = false;
  platform::seedRandom(11);
  for (const auto &k : c.keys)
    host_.typeAt(k.atMs, static_cast<uint8_t>(k.key), k.key == 27 ? 1 : 0);
  c.activity();  // returns after the last key
  if (c.keys.back().key == 'y') {
    EXPECT_EQ(owl::state().activityKey, 27);
  }
  EXPECT_TRUE(host_.of("open").empty());
  EXPECT_TRUE(clips().empty());
  EXPECT_TRUE(tones().empty());
  EXPECT_EQ(host_.of("key").size(), c.keys.size());
  if (c.waits) {
    EXPECT_FALSE(waits().empty());
  }
}

uint32_t seedGivingTopValueFirst() {
  for (uint32_t seed = 0; seed < (1u << 24); ++seed) {
    platform::seedRandom(seed);
    if (platform::nextRandom() == 32767) return seed;
  }
  return 0;
}

using RareValues = LettersFixture;

// The target drawn first is 'A' + 26 = '[': shown, not spoken, and no key
// can match it, so the turn is a miss whatever is typed.
TEST_F(RareValues, FindTheLetterShowsTheCodeAfterZAndCountsAMiss) {
  platform::seedRandom(seedGivingTopValueFirst());
  host_.typeAt(3000, '[');
  host_.typeAt(6000, 27, platform::scan::kEsc);
  owl::findTheLetterGame();
  const auto letters = host_.of("letter");
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0].num("code"), '[');
  const auto missed = host_.of("missed");
  ASSERT_EQ(missed.size(), 2u);
  EXPECT_EQ(missed[0].num("code"), '[');
  EXPECT_TRUE(host_.of("found").empty());
  // "find", no letter, then one encouragement for the '[' turn.
  const auto said = clips();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], "FIND");
  EXPECT_NE(said[1], "[");
}

using Kaleidoscope = LettersFixture;

// The letter kaleidoscope reads only the key that ends it, as typed, and
// leaves the others waiting; afterwards the viewport is the whole screen
// but its last column.
TEST_F(Kaleidoscope, AKeyEndsItAtOnceAndTheRestStayWaiting) {
  auto &st = owl::state();
  st.currentLetter = 'Q';
  host_.type("ab");
  owl::letterKaleidoscope();
  EXPECT_EQ(st.activityKey, 'a');
  EXPECT_EQ(platform::typeAhead().size(), 1);
  const auto pattern = host_.of("pattern");
  ASSERT_EQ(pattern.size(), 1u);
  EXPECT_EQ(pattern[0].num("points"), 1);
  bgi::putpixel(0, 0, 9);
  EXPECT_EQ(pixel(0, 0), 9);
  bgi::putpixel(639, 5, 9);
  EXPECT_EQ(pixel(639, 5), 0) << "x = max x is outside the viewport";
}

}  // namespace
