// SPDX-License-Identifier: GPL-3.0-or-later
// The letter games' rules on turn numbers, without their screens and sounds.
#include <gtest/gtest.h>

#include <string>

#include "letters/turn_rules.h"

namespace {

// Turns 1 to 17 show figures 1 to 17; from turn 18 on every turn draws its
// figure at random, and only those turns draw.
TEST(TurnRules, BangerFiguresInOrderThenAtRandom) {
  int figure = 0, draws = 0;
  for (int turn = 1; turn <= 40; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    const int drawsBefore = draws;
    figure = owl::bangerFigureForTurn(turn, figure, [&draws] { return 100 + ++draws; });
    if (turn <= 17) {
      EXPECT_EQ(figure, turn);
      EXPECT_EQ(draws, 0);
    } else {
      EXPECT_EQ(draws, drawsBefore + 1);
      EXPECT_EQ(figure, 100 + draws);
    }
  }
}

// Praise on the banger's turns 18, 36 and 56 and Press the letter's 30 and
// 60, and never again (a praise every 18th or 30th turn would come at 54,
// 72 or 90).
TEST(TurnRules, PraiseOnItsTurnsOnly) {
  for (int turn = 1; turn <= 200; ++turn) {
    EXPECT_EQ(owl::bangerPraiseOnTurn(turn), turn == 18 || turn == 36 || turn == 56) << turn;
    EXPECT_EQ(owl::pressPraiseAfterTurn(turn), turn == 30 || turn == 60) << turn;
  }
}

}  // namespace
