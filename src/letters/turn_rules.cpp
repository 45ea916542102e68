// SPDX-License-Identifier: GPL-3.0-or-later
#include "letters/turn_rules.h"

namespace owl {

int bangerFigureForTurn(int turn, int previousFigure, const std::function<int()> &randomFigure) {
  if (turn >= kFirstRandomBangerTurn) return randomFigure();
  return previousFigure + 1;
}

bool bangerPraiseOnTurn(int turn) {
  return turn == 18 || turn == 36 || turn == 56;
}

bool pressPraiseAfterTurn(int turn) {
  return turn == 30 || turn == 60;
}

}  // namespace owl
