// SPDX-License-Identifier: GPL-3.0-or-later
// The big-letter steps, letter speech and the activity frame, in-process.
#include <gtest/gtest.h>

#include <vector>

#include "letters/toolkit.h"
#include "letters_fixture_support.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace {

using letters_test::LettersFixture;
using BigLetter = LettersFixture;

// The zoom-in: step s at x = (s + 22) * s with tones (s + 60) * s and
// (s + 80) * s Hz, 20 and 15 ms apart.
TEST_F(BigLetter, ZoomInRunsTenStepsWithRisingTonesAndKeepsTheLastLetter) {
  owl::state().currentLetter = 'W';
  bgi::setviewport(15, 26, 624, 339, 1);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  owl::zoomLetterIn(14, false);
  const std::vector<int> expectedTones = {61,  81,  124, 164, 189, 249, 256, 336, 325, 425,
                                          396, 516, 469, 609, 544, 704, 621, 801, 700, 900};
  EXPECT_EQ(tones(), expectedTones);
  std::vector<int> expectedWaits;
  for (int s = 1; s <= 10; ++s) expectedWaits.insert(expectedWaits.end(), {20, 15});
  EXPECT_EQ(waits(), expectedWaits);
  // Only the size-10 letter of step 10 is left: an 80x80 cell centred on
  // (320, centre y) of the viewport, in colour 14.
  int inside = 0, outside = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const int v = pixel(x, y);
      if (v == 0) continue;
      const bool inCell =
          x >= 15 + 320 - 40 && x < 15 + 320 + 40 && y >= 26 + 174 - 40 && y < 26 + 174 + 40;
      (inCell && v == 14 ? inside : outside)++;
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

TEST_F(BigLetter, WithTheVoiceOffTheZoomInIsSilentButTakesAsLong) {
  owl::state().voiceFlag = false;
  const int64_t start = host_.nowUs();
  owl::zoomLetterIn(12, false);
  EXPECT_TRUE(tones().empty());
  EXPECT_EQ(waits().size(), 20u);
  EXPECT_GE(host_.nowUs() - start, 350000);
}

TEST_F(BigLetter, ZoomInWithPollingStoresKeysUpperCasedAndStopsOnEsc) {
  auto &st = owl::state();
  // Already Esc: no step at all.
  st.activityKey = 27;
  owl::zoomLetterIn(12, true);
  EXPECT_TRUE(waits().empty());

  // A key waiting is read after step 1 and stored upper-cased; all ten run.
  st.activityKey = 'A';
  host_.type("q");
  owl::zoomLetterIn(12, true);
  EXPECT_EQ(st.activityKey, 'Q');
  EXPECT_EQ(waits().size(), 20u);

  // Esc read after step 1 ends the zoom-in before step 2.
  host_.events.clear();
  host_.type("\x1b");
  owl::zoomLetterIn(12, true);
  EXPECT_EQ(st.activityKey, 27);
  EXPECT_EQ(tones(), (std::vector<int>{61, 81}));
}

TEST_F(BigLetter, ZoomInWithoutPollingLeavesTypedKeysWaiting) {
  host_.type("xyz");
  owl::zoomLetterIn(12, false);
  EXPECT_EQ(platform::typeAhead().size(), 3);
  EXPECT_TRUE(host_.of("key").empty());
}

TEST_F(BigLetter, FlashStepErasesOverAnyBackgroundAndKeepsTheSecondToneSounding) {
  owl::state().currentLetter = 'M';
  bgi::setbkcolor(3);  // erasing draws colour 0, whatever it shows
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  owl::flashLetter(100, 100, 4, 13, 5, 15, 10, false);
  for (int y = 80; y < 120; ++y)
    for (int x = 80; x < 120; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(tones(), (std::vector<int>{325, 425}));
  EXPECT_TRUE(host_.of("nosound").empty()) << "the caller silences the speaker";
  EXPECT_EQ(waits(), (std::vector<int>{15, 10}));
}

TEST_F(BigLetter, EraseBigLetterRemovesTheLetterWhereTheLastStepDrewIt) {
  owl::state().currentLetter = 'H';
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  owl::flashLetter(200, 150, 10, 15, 10, 0, 0, true);
  int lit = 0;
  for (int y = 110; y < 190; ++y)
    for (int x = 160; x < 240; ++x) lit += pixel(x, y) == 15;
  EXPECT_GT(lit, 500);
  owl::eraseBigLetter();
  for (int y = 110; y < 190; ++y)
    for (int x = 160; x < 240; ++x) ASSERT_EQ(pixel(x, y), 0);
}

TEST_F(BigLetter, SayLetterSpeaksOnlyTheLettersAToZ) {
  owl::openSoundLibrary("alphabet.slb");
  auto &st = owl::state();
  for (char c : {'A', '*', '[', '@', 'Z', 'a', '\0'}) {
    st.currentLetter = c;
    owl::sayLetter();
  }
  EXPECT_EQ(clips(), (std::vector<std::string>{"A", "Z"}));
}

TEST_F(BigLetter, DiscardKeysDropsEveryWaitingKeyWithBothCodesOfAnExtendedKey) {
  host_.type("ab");
  host_.typeAt(0, 0, platform::scan::kF1);
  platform::discardKeys();
  EXPECT_FALSE(platform::keyWaiting());
  EXPECT_EQ(host_.of("key").size(), 4u);
}

TEST_F(BigLetter, ActivityFrameSurvivesClearingTheInnerViewport) {
  owl::drawActivityFrame("  TITLE", 14, 8, 15, 12);
  bgi::setfillstyle(bgi::SOLID_FILL, 5);
  bgi::bar(-20, -20, 700, 400);  // fills the inner viewport only
  bgi::clearviewport();
  EXPECT_EQ(pixel(15, 26), 0);
  EXPECT_EQ(pixel(624, 339), 0);
  // The rule under the title, two pixels high, from x 10 to max x - 10.
  for (int x : {20, 320, 600}) {
    EXPECT_EQ(pixel(x, 24), 14) << x;
    EXPECT_EQ(pixel(x, 25), 14) << x;
  }
  // Bevel: upper-left colour on the top edge, lower-right on the bottom.
  EXPECT_EQ(pixel(320, 5), 15);
  EXPECT_EQ(pixel(320, 344), 8);
  int title = 0;
  for (int y = 14; y < 22; ++y)
    for (int x = 20 + 16; x < 20 + 56; ++x) title += pixel(x, y) == 12;
  EXPECT_GT(title, 10) << "the title's text starts at (20, 14) after two spaces";
  // The inner viewport is left set: (0, 0) is the screen point (15, 26).
  bgi::putpixel(0, 0, 9);
  EXPECT_EQ(pixel(15, 26), 9);
}

}  // namespace
