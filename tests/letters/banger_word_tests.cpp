// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard banger's word of the turn: the black bar, the word and the
// clips by figure and turn number.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "letters/activities.h"
#include "letters/banger_turn.h"
#include "letters_fixture_support.h"
#include "platform/bgi.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace {

struct WordCase {
  int figure, turn;
  int a, b;  // the bar reaches a pixels left and b right of centre x
  std::vector<std::string> clips;
};

void PrintTo(const WordCase &c, std::ostream *os) {
  *os << "figure " << c.figure << " turn " << c.turn;
}

class BangerWord : public letters_test::LettersFixture,
                   public ::testing::WithParamInterface<WordCase> {};

// Turn bounds are exclusive: a clip with a condition is said only strictly
// between them.
INSTANTIATE_TEST_SUITE_P(
    ByFigureAndTurn, BangerWord,
    ::testing::Values(
        WordCase{0, 19, 30, 20, {"HI"}}, WordCase{1, 1, 30, 20, {"HI"}},
        WordCase{1, 14, 30, 20, {"HI"}}, WordCase{1, 15, 30, 20, {"HI", "MAMA"}},
        WordCase{1, 20, 30, 20, {"HI", "MAMA"}}, WordCase{1, 28, 30, 20, {"HI"}},
        WordCase{1, 30, 30, 20, {"HI", "DADA"}}, WordCase{1, 43, 30, 20, {"HI", "DADA"}},
        WordCase{1, 44, 30, 20, {"HI"}}, WordCase{2, 2, 50, 50, {"DADA"}},
        WordCase{2, 25, 50, 50, {"BYE", "DADA"}}, WordCase{2, 30, 50, 50, {"BYE", "DADA"}},
        WordCase{2, 38, 50, 50, {"DADA"}}, WordCase{3, 22, 50, 50, {"MAMA"}},
        WordCase{3, 23, 50, 50, {"MAMA", "ILOVEU"}}, WordCase{3, 38, 50, 50, {"MAMA"}},
        WordCase{4, 4, 120, 120, {"ILOVEU"}}, WordCase{5, 5, 40, 40, {"BYE", "BYE"}},
        WordCase{5, 27, 40, 40, {"BYE", "BYE"}}, WordCase{5, 28, 40, 40, {"BYE"}},
        WordCase{6, 6, 110, 110, {"THANKYOU"}}, WordCase{7, 7, 80, 80, {"PLEASE"}},
        WordCase{8, 28, 30, 30, {"UP"}}, WordCase{8, 29, 30, 30, {"UP", "PLEASE"}},
        WordCase{8, 44, 30, 30, {"UP"}}, WordCase{9, 24, 70, 70, {"DRINK"}},
        WordCase{9, 25, 70, 70, {"DRINK", "PLEASE"}}, WordCase{9, 36, 70, 70, {"DRINK"}},
        WordCase{10, 10, 50, 50, {"BALL"}}, WordCase{11, 11, 50, 50, {"NOSE"}},
        WordCase{12, 12, 50, 50, {"GOOD"}}, WordCase{13, 13, 20, 20, {"A"}},
        WordCase{14, 14, 40, 40, {"HUG"}}, WordCase{15, 15, 50, 50, {"ABCD"}},
        WordCase{16, 16, 70, 70, {"HAPPY"}}, WordCase{17, 17, 65, 60, {"GREAT"}}));

using BangerWordEdges = letters_test::LettersFixture;

TEST_P(BangerWord, ShowsTheWordOnItsBarAndSaysItsClips) {
  const WordCase c = GetParam();
  const auto &st = owl::state();
  const int cx = st.centreX, cy = st.centreY;
  owl::openSoundLibrary("banger.slb");
  bgi::setfillstyle(bgi::SOLID_FILL, 5);
  bgi::bar(0, 0, st.maxX, st.maxY);
  owl::bangerTurn() = {c.turn, c.figure};
  owl::showBangerWord();
  EXPECT_EQ(clips(), c.clips);
  // The bar's corners are (cx - a, cy - 15) and (cx + b, cy + 10).
  EXPECT_EQ(pixel(cx - c.a, cy - 15), 0);
  EXPECT_EQ(pixel(cx - c.a - 1, cy - 15), 5);
  EXPECT_EQ(pixel(cx + c.b, cy - 15), 0);
  EXPECT_EQ(pixel(cx + c.b + 1, cy - 15), 5);
  EXPECT_EQ(pixel(cx - c.a, cy + 10), 0);
  EXPECT_EQ(pixel(cx - c.a, cy + 11), 5);
  EXPECT_EQ(pixel(cx, cy - 16), 5);
  int white = 0;
  for (int y = cy - 12; y < cy + 12; ++y)
    for (int x = cx - c.a; x <= cx + c.b; ++x) white += pixel(x, y) == 15;
  EXPECT_GT(white, 50);
}

TEST_F(BangerWordEdges, Figure18ShowsAndSaysNothing) {
  owl::openSoundLibrary("banger.slb");
  bgi::setfillstyle(bgi::SOLID_FILL, 5);
  bgi::bar(0, 0, 639, 349);
  owl::bangerTurn() = {40, 18};
  owl::showBangerWord();
  EXPECT_TRUE(clips().empty());
  for (int y = 150; y < 200; ++y)
    for (int x = 180; x < 460; ++x) ASSERT_EQ(pixel(x, y), 5);
}

TEST_F(BangerWordEdges, WithTheVoiceOffIsOnlyShown) {
  owl::state().voiceFlag = false;
  owl::bangerTurn() = {3, 3};
  owl::showBangerWord();  // no library is open: a clip would end the program
  EXPECT_TRUE(clips().empty());
  int white = 0;
  for (int y = 174 - 15; y <= 174 + 10; ++y)
    for (int x = 319 - 50; x <= 319 + 50; ++x) white += pixel(x, y) == 15;
  EXPECT_GT(white, 50) << "'MAMA' is drawn";
}

// The white word stays readable on every turn's background: the bar is the
// background (black here) where white shows on it at 3:1 or more, and blue
// on a light one (light cyan and yellow).
TEST_F(BangerWordEdges, OnALightBackgroundTheBarIsBlue) {
  owl::state().voiceFlag = false;
  for (const auto &[background, bar] : {std::pair{0, 0}, {4, 0}, {11, 1}, {14, 1}}) {
    SCOPED_TRACE(background);
    bgi::setbkcolor(background);
    owl::bangerTurn() = {3, 3};
    owl::showBangerWord();
    EXPECT_EQ(pixel(319 - 50, 174 - 15), bar);
  }
}

}  // namespace
