// SPDX-License-Identifier: GPL-3.0-or-later
// The word activities with the voice off, in-process: silent, with every wait kept.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dosfile.h"
#include "shell/state.h"
#include "support/program_fixture.h"
#include "words/activities.h"
#include "words/word_list.h"
#include "words_run_support.h"

namespace {

using Ints = std::vector<int>;

Ints repeated(Ints pair, int times) {
  Ints out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pair.begin(), pair.end());
  return out;
}

class VoiceOff : public testing_support::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    platform::setDataDir(data_.path());
    owl::wordList() = {};
    owl::state().voiceFlag = false;
  }
  words_test::WordsData data_;
};

// Each letter of HI stays 700 ms in place of its clip.
TEST_F(VoiceOff, SeeAndSayIsSilentAndKeepsItsWaits) {
  host_.type(" ", 4000);
  host_.type("\x1b", 4300);  // in the kaleidoscope
  owl::seeAndSayTheWord();
  EXPECT_TRUE(clips().empty());
  EXPECT_TRUE(tones().empty());
  EXPECT_TRUE(host_.of("open").empty());
  Ints expected = repeated({20, 15}, 6);
  expected.insert(expected.end(), {500, 700, 700, 500});
  const Ints shrink = repeated({15, 10}, 6);
  expected.insert(expected.end(), shrink.begin(), shrink.end());
  EXPECT_EQ(waits(), expected);
  EXPECT_EQ(host_.of("pattern").size(), 1u);
}

TEST_F(VoiceOff, SpellTheWordIsSilentAndKeepsItsWaits) {
  host_.type("h", 2500);
  host_.type("i", 2600);
  host_.type("\x1b", 5000);  // in the kaleidoscope
  owl::spellTheWordGame();
  EXPECT_TRUE(clips().empty());
  EXPECT_TRUE(tones().empty());
  EXPECT_TRUE(host_.of("open").empty());
  EXPECT_EQ(waits(), (Ints{700, 1000, 500, 500}));
  EXPECT_EQ(host_.of("right").size(), 2u);
  EXPECT_EQ(host_.of("pattern").size(), 1u);
}

}  // namespace
