// SPDX-License-Identifier: GPL-3.0-or-later
// Press the letter game (menu item D), run headless from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/activity_run.h"
#include "support/scratch.h"

namespace {

using namespace testing_support;
using Clips = std::vector<std::string>;

std::vector<int> concatTones(std::vector<int> a, const std::vector<int> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first screen on the two-colour displays: the title in colour 14 and the
// start prompt in colour 14 show as the foreground. The prompt is centred in
// the frame's viewport, which starts at (15, 26): 26 characters, 208 pixels.
TEST(PressTheLetter, FirstScreenIsReadableOnTwoColourDisplays) {
  struct Case {
    const char *display;
    int centreX, centreY;
  };
  for (const Case c : {Case{"cga", 319, 99}, Case{"herc", 359, 173}}) {
    const auto run = runScript({"key d", "wait 1000"}, {"--display", c.display});
    EXPECT_TRUE(
        showsText(run.frame, 20, 14,
                  "  PRESS THE LETTER GAME                               PRESS  Esc  TO EXIT"))
        << c.display;
    EXPECT_TRUE(showsText(run.frame, 15 + c.centreX - 104, 26 + c.centreY - 4,
                          "PRESS ANY LETTER TO START "))
        << c.display;
  }
}

// Keys 3 s apart: each lands while the game waits with its continue prompt,
// so the fly-out reads it as the next letter.
TEST(PressTheLetter, FirstKeyIsShownAsItIsAndLaterNonLettersBecomeStars) {
  const auto run = runScript({"key d", "wait 500", "key 5", "wait 3000", "key q", "wait 3000",
                              "key 7", "wait 3000", "key esc", "wait 3000", "key n"});
  // A digit first is zoomed in but neither spoken nor called "not a letter";
  // a digit later shows '*' with "oops" and "tryagain"; Esc asks, N goes on
  // and becomes the next letter.
  EXPECT_EQ(fieldOf(run, "letter", "code"), (std::vector<int>{'5', 'Q', '*', 'N'}));
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "TOUCH", "TOUCH", "Q", "OOPS", "TRYAGAIN", "N"}));
  EXPECT_EQ(keysRead(run), (std::vector<int>{'d', '5', 'q', '7', 27, 'n'}));
  EXPECT_EQ(run.status, 0);
  // Each turn: the rising zoom-in, then the fly-out's nine rising steps; the
  // Esc read after the fly-out's first step stops it there.
  const auto letters = indicesOf(run, "letter");
  ASSERT_EQ(letters.size(), 4u);
  EXPECT_EQ(tonesBetween(run, letters[1], letters[2]),
            concatTones(risingTones(10), risingTones(9)));
  EXPECT_EQ(tonesBetween(run, letters[2], letters[3]),
            concatTones(risingTones(10), risingTones(1)));
}

TEST(PressTheLetter, EscAsTheFirstKeyLeavesAtOnceWithoutAsking) {
  const auto run = runScript({"key d", "key esc", "wait 500", "key z"});
  EXPECT_TRUE(indicesOf(run, "letter").empty());
  // The z is read by the menu, which answers it with its prompt: no exit
  // question stood in between.
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "MENULETTER"}));
  const auto library = libraryEvents(run);
  const auto game = std::find(library.begin(), library.end(), "open alphabet.slb");
  ASSERT_LE(game + 3, library.end());
  EXPECT_EQ(game[1], "close") << "alphabet.slb is closed on leaving";
  EXPECT_EQ(game[2], "open banger.slb") << "for the menu's prompt";
}

TEST(PressTheLetter, TheLastKeyOfTheFlyOutWinsAndANonLetterDropsTheRest) {
  const auto run = runScript({"key d", "wait 500", "key a", "wait 3000", "key b", "key c", "key d",
                              "wait 3000", "key e", "key 5", "key f", "wait 3000", "key f1"});
  EXPECT_EQ(fieldOf(run, "letter", "code"), (std::vector<int>{'A', 'D', '*', '*'}));
  // The f behind the 5 is discarded, and so is the scan code of F1.
  EXPECT_EQ(keysRead(run), (std::vector<int>{'d', 'a', 'b', 'c', 'd', 'e', '5', 'f', 0, 0x3B}));
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "TOUCH", "A", "TOUCH", "D", "OOPS", "TRYAGAIN",
                                      "OOPS", "TRYAGAIN"}));
}

TEST(PressTheLetter, PraiseFollowsTurns30And60Only) {
  const auto run = runScript(concat({"key d", "wait 500", "key a"}, spacedKeys("b", 61, 3000)),
                             {"--max-ms", "400000"});
  const auto letters = indicesOf(run, "letter");
  ASSERT_GE(letters.size(), 61u);
  // "waytogo" comes from praise alone in this game.
  for (size_t turn = 1; turn <= 60; ++turn) {
    const auto clips = clipsBetween(run, letters[turn - 1], letters[turn]);
    const bool praised = std::find(clips.begin(), clips.end(), "WAYTOGO") != clips.end();
    EXPECT_EQ(praised, turn == 30 || turn == 60) << "turn " << turn;
  }
  // "touch" on turns 1, 2 and 5.
  for (size_t turn = 1; turn <= 6; ++turn) {
    const auto clips = clipsBetween(run, turn == 1 ? 0 : letters[turn - 2], letters[turn - 1]);
    const bool touch = std::find(clips.begin(), clips.end(), "TOUCH") != clips.end();
    EXPECT_EQ(touch, turn == 1 || turn == 2 || turn == 5) << "turn " << turn;
  }
}

// "WAY TO GO" while it is said, after turn 30, on every display: the words
// (size 4, the smallest the reward uses, as the fly-out leaves size 1) stand
// whole on one colour, with nothing of the rings inside their box. The run
// stops half a second into the clip.
TEST(PressTheLetter, WayToGoReadsWhileItIsSaidOnEveryDisplay) {
  struct Case {
    const char *display;
    int centreX, centreY;
  };
  const auto script = concat({"key d", "wait 500", "key a"}, spacedKeys("b", 31, 3000));
  for (const Case c : {Case{"vga", 319, 174}, Case{"ega", 319, 174}, Case{"cga", 319, 99},
                       Case{"mcga", 319, 99}, Case{"herc", 359, 173}}) {
    SCOPED_TRACE(c.display);
    const auto full = runScript(script, {"--display", c.display});
    double saidAt = -1;
    for (const auto &e : full.log)
      if (e.ev == "clip" && e.str("name") == "WAYTOGO") saidAt = e.t;
    ASSERT_GT(saidAt, 0);
    const auto run =
        runScript(script, {"--display", c.display, "--max-ms", std::to_string(int(saidAt) + 500)});
    EXPECT_TRUE(showsText(run.frame, 15 + c.centreX - 144, 26 + c.centreY - 16, "WAY TO GO", 4));
  }
}

// The big letter of the first turn, on twenty seeds, on the 16-colour and
// the CGA screen (where colour 0 shows the background colour too): it shows
// in one colour with a contrast of at least 3:1 against the background.
TEST(PressTheLetter, TheLetterColourAlwaysShowsOnTheBackground) {
  testing_support::ScratchDir dir;
  for (const char *display : {"vga", "cga"}) {
    for (int seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(display) + " seed " + std::to_string(seed));
      const std::string png = dir.file("shot.png");
      runScript({"key d", "wait 500", "key m", "wait 1000"},
                {"--display", display, "--seed", std::to_string(seed), "--screenshot", png});
      const int centreY = std::string(display) == "cga" ? 99 : 174;
      // The size-10 letter, centred on (15 + 319, 26 + centre y).
      const auto shown = coloursShown(png, 30, 40, 15 + 319 - 40, 26 + centreY - 40, 15 + 319 + 40,
                                      26 + centreY + 30);
      ASSERT_EQ(shown.others.size(), 1u);
      EXPECT_GE(contrastOfRgb(shown.others[0], shown.background), 3.0);
    }
  }
}

}  // namespace
