// SPDX-License-Identifier: GPL-3.0-or-later
// The letter games' rules on turn numbers, apart from their screens and
// sounds: the keyboard banger's figure for a turn and the turns it praises,
// and the turns after which Press the letter praises.
#pragma once

#include <functional>

namespace owl {

// Turns 1 to 17 of the keyboard banger show figures 1 to 17 in order; from
// this turn on the figure comes at random.
constexpr int kFirstRandomBangerTurn = 18;

// The figure a banger turn (1, 2, ...) shows: the one after previousFigure,
// or from turn 18 on randomFigure(), which is called only then (it draws
// from the game's random numbers).
int bangerFigureForTurn(int turn, int previousFigure, const std::function<int()> &randomFigure);
// Whether praise opens a banger turn: turns 18, 36 and 56 only.
bool bangerPraiseOnTurn(int turn);
// Whether praise follows a turn of Press the letter: turns 30 and 60 only.
bool pressPraiseAfterTurn(int turn);

}  // namespace owl
