// SPDX-License-Identifier: GPL-3.0-or-later
// Say the alphabet (menu item C), run headless from the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/activity_run.h"

namespace {

using namespace testing_support;
using Clips = std::vector<std::string>;

TEST(SayTheAlphabet, OneLetterZoomsInIsSaidTwiceZoomsOutAndScatters) {
  // The second x ends the kaleidoscope of A (a pattern runs for seconds).
  const auto run = runScript({"key c", "wait 1000", "key x", "wait 2000", "key x"});
  const auto letters = indicesOf(run, "letter");
  ASSERT_EQ(fieldOf(run, "letter", "code"), (std::vector<int>{'A', 'B'}));
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "A", "A", "B"}));
  const auto patterns = indicesOf(run, "pattern");
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(run.log[patterns[0]].str("aborted"), "true");
  // Zoom-in tones rise, zoom-out tones fall: (s + 60) s and (s + 80) s Hz.
  const std::vector<int> zoomIn = {61,  81,  124, 164, 189, 249, 256, 336, 325, 425,
                                   396, 516, 469, 609, 544, 704, 621, 801, 700, 900};
  const std::vector<int> zoomOut = {621, 801, 544, 704, 469, 609, 396, 516, 325,
                                    425, 256, 336, 189, 249, 124, 164, 61,  81};
  std::vector<int> both = zoomIn;
  both.insert(both.end(), zoomOut.begin(), zoomOut.end());
  EXPECT_EQ(tonesBetween(run, letters[0], letters[1]), both);
  EXPECT_EQ(tonesBetween(run, letters[1], run.log.size()), zoomIn);
}

TEST(SayTheAlphabet, EscDuringAZoomInSkipsTheRestOfTheLetterAndNGoesOn) {
  // x ends A's kaleidoscope and leaves the Esc waiting; B's zoom-in reads it
  // after its first step.
  const auto run = runScript(
      {"key c", "wait 1000", "key x", "wait 3000", "key x", "key esc", "wait 1000", "key n"});
  const auto letters = indicesOf(run, "letter");
  ASSERT_EQ(fieldOf(run, "letter", "code"), (std::vector<int>{'A', 'B', 'C'}));
  // B is not spoken; the prompt is not waited on; N answers the question.
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "A", "A", "C"}));
  EXPECT_EQ(tonesBetween(run, letters[1], letters[2]), (std::vector<int>{61, 81}));
  EXPECT_EQ(indicesOf(run, "pattern").size(), 1u) << "no kaleidoscope for B";
  EXPECT_EQ(keysRead(run), (std::vector<int>{'c', 'x', 'x', 27, 'n'}));
}

TEST(SayTheAlphabet, AZoomOutKeyIsOnlyStoredAndEscInTheKaleidoscopeAsks) {
  // x answers the prompt; q, typed while A is said the second time, is read
  // by the zoom-out; Esc ends the kaleidoscope; y answers the question.
  const auto run = runScript({"key c", "wait 2500", "key x", "wait 200", "key q", "wait 2300",
                              "key esc", "wait 1000", "key y", "wait 1000", "key z"});
  EXPECT_EQ(keysRead(run), (std::vector<int>{'c', 'x', 'q', 27, 'y', 'z'}));
  // One menu prompt only: y was the answer to the question, not a menu key.
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "A", "A", "MENULETTER"}));
  EXPECT_EQ(fieldOf(run, "letter", "code"), std::vector<int>{'A'});
  // The q neither shortened the zoom-out nor ended the kaleidoscope.
  const auto letters = indicesOf(run, "letter");
  ASSERT_EQ(letters.size(), 1u);
  const std::vector<int> zoomOut = {621, 801, 544, 704, 469, 609, 396, 516, 325,
                                    425, 256, 336, 189, 249, 124, 164, 61,  81};
  auto expectedTones = risingTones(10);
  expectedTones.insert(expectedTones.end(), zoomOut.begin(), zoomOut.end());
  EXPECT_EQ(tonesBetween(run, letters[0]), expectedTones);
  const auto patterns = indicesOf(run, "pattern");
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(run.log[patterns[0]].str("aborted"), "true");
  EXPECT_GT(patterns[0], indicesOf(run, "key")[3]) << "ended by the Esc";
}

TEST(SayTheAlphabet, EscAtTheLastPromptPraisesThenAsksAndNStartsAgainAtA) {
  // One key a minute: each answers a prompt; the kaleidoscope in between
  // runs its course.
  auto script = concat({"key c"}, spacedKeys("x", 25, 60000));
  // The question comes after the praise (about five seconds) and discards
  // keys typed before it.
  script = concat(script, {"wait 60000", "key esc", "wait 10000", "key n"});
  const auto run = runScript(script, {"--max-ms", "3000000"});
  std::vector<int> expectedLetters;
  Clips expectedClips = {"THANKYOU"};
  for (char c = 'A'; c <= 'Z'; ++c) {
    expectedLetters.push_back(c);
    expectedClips.push_back(std::string(1, c));
    if (c != 'Z') expectedClips.push_back(std::string(1, c));
  }
  expectedLetters.push_back('A');
  expectedClips.insert(expectedClips.end(), {"WAYTOGO", "A"});
  EXPECT_EQ(fieldOf(run, "letter", "code"), expectedLetters);
  EXPECT_EQ(clipsBetween(run), expectedClips);
  EXPECT_EQ(indicesOf(run, "pattern").size(), 25u);
  for (size_t i : indicesOf(run, "pattern")) EXPECT_EQ(run.log[i].str("aborted"), "false");
}

TEST(SayTheAlphabet, KaleidoscopeColoursByDisplay) {
  for (const char *display : {"ega", "cga", "herc"}) {
    const auto run =
        runScript({"key c", "wait 1000", "key x", "wait 20000", "key x"}, {"--display", display});
    const auto colours = fieldOf(run, "point", "colour");
    ASSERT_GT(colours.size(), 5u) << display;
    const bool twoColours = std::string(display) != "ega";
    for (int c : colours) {
      if (twoColours) {
        EXPECT_TRUE(c >= 0 && c <= 11) << display << " " << c;
      } else {
        EXPECT_TRUE(c >= 1 && c <= 16) << display << " " << c;
      }
    }
  }
}

}  // namespace
