// SPDX-License-Identifier: GPL-3.0-or-later
// Taps on the picture, run headless with scripted taps: on the menu a tap on
// an entry's line types its letter, in the keyboard banger a tap is a letter
// key banged, at "PRESS ANY KEY" a tap continues; elsewhere (the exit
// question, Easy Draw, a game between prompts) a tap types nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/activity_run.h"

namespace {

using namespace testing_support;

std::string tap(int x, int y) {
  return "tap " + std::to_string(x) + " " + std::to_string(y);
}

// The menu's entries: the colour layout's labels start at x = 26, y = 48 +
// 28 i and span 354 x 18 pixels; the 200-line layout's at x = 20, y = 35 +
// 14 i, each covering the bottom 5 rows of the one above.
TEST(PictureTaps, ATapOnAMenuLineTypesThatEntrysKey) {
  const struct {
    const char *display;
    int x, y;
    int key;  // the first key read, 0: none
    const char *why;
  } cases[] = {
      {"vga", 200, 48 + 28 * 2 + 9, 'c', "the middle of C's line"},
      {"vga", 26, 48, 'a', "A's top left corner"},
      {"vga", 380, 48 + 28 * 8 + 18, 'i', "I's bottom right corner"},
      {"vga", 381, 48 + 28 * 8 + 9, 0, "just right of I's line"},
      {"vga", 200, 48 + 28 * 3 - 1, 0, "between C and D"},
      {"vga", 500, 60, 0, "a panel"},
      {"vga", 100, 48 + 28 * 9 + 5, 27, "the exit line: Esc"},
      {"cga", 100, 35 + 13, 'a', "A's line above B's"},
      {"cga", 100, 35 + 14, 'b', "A's bottom rows, which B's label covers"},
      {"cga", 100, 35 + 14 * 9 - 1, 'i', "I's last row above the exit line"},
      {"cga", 100, 35 + 14 * 8 + 18, 27, "I's bottom rows, which the exit line covers"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.display) + ": " + c.why);
    const auto run = runScript({tap(c.x, c.y)}, {"--display", c.display, "--max-ms", "3000"});
    const std::vector<int> keys = keysRead(run);
    if (c.key == 0) {
      EXPECT_TRUE(keys.empty()) << keys[0];
    } else {
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(keys[0], c.key);
    }
  }
}

bool isLetter(int code) {
  return code >= 'a' && code <= 'z';
}

TEST(PictureTaps, InTheBangerATapIsALetterKeyAndTheSeedRepeatsIt) {
  // The tap comes long after the swallow window of the first point.
  const std::vector<std::string> script = {"key a", "wait 1500", tap(5, 300), "wait 1000"};
  const auto run = runScript(script, {"--max-ms", "8000"});
  const auto keys = indicesOf(run, "key");
  ASSERT_EQ(keys.size(), 2u);
  const int banged = run.log[keys[1]].num("code");
  EXPECT_TRUE(isLetter(banged)) << banged;
  // The key ended the first pattern, which then showed and said its word.
  const auto patterns = indicesOf(run, "pattern");
  ASSERT_FALSE(patterns.empty());
  EXPECT_GT(patterns[0], keys[1]);
  EXPECT_EQ(run.log[patterns[0]].str("aborted"), "true");
  EXPECT_EQ(clipsBetween(run, patterns[0]).front(), "HI");
  EXPECT_EQ(keysRead(runScript(script, {"--max-ms", "8000"})), keysRead(run));
}

TEST(PictureTaps, TheExitQuestionAndEasyDrawTakeNoTaps) {
  // The banger's question is answered by keys only: the tap types nothing and
  // N goes on with the banger, whose next tap is a letter again.
  const auto banger = runScript({"key a", "wait 1500", "key esc", "wait 500", tap(320, 175),
                                 "wait 500", "key n", "wait 1500", tap(320, 175), "wait 500"},
                                {"--max-ms", "12000"});
  const std::vector<int> keys = keysRead(banger);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1], 27);
  EXPECT_EQ(keys[2], 'n');
  EXPECT_TRUE(isLetter(keys[3])) << keys[3];

  // Easy Draw has the mouse: a tap neither types nor draws.
  const auto draw =
      runScript({"key h", "wait 500", tap(100, 100), "wait 500", "key esc"}, {"--max-ms", "5000"});
  EXPECT_EQ(keysRead(draw), (std::vector<int>{'h', 27}));
  EXPECT_TRUE(draw.events("mouse").empty());
}

TEST(PictureTaps, AtPressAnyKeyATapContinuesAndBeforeItNothing) {
  // Say the alphabet: A zooms in (a tap meanwhile types nothing), is said,
  // then "PRESS ANY KEY TO CONTINUE"; a tap goes on to B.
  const auto run =
      runScript({"key c", "wait 100", tap(320, 100), "wait 4000", tap(320, 100), "wait 20000"},
                {"--max-ms", "40000"});
  const std::vector<int> keys = keysRead(run);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(isLetter(keys[1])) << keys[1];
  const std::vector<std::string> clips = clipsBetween(run);
  EXPECT_NE(std::find(clips.begin(), clips.end(), "B"), clips.end())
      << "the tap did not go on to B";
}

}  // namespace
