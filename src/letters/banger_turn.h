// The keyboard banger's turn state, shared by its routines (and its tests).
#pragma once

namespace owl {

struct BangerTurn {
  int turn = 0;    // turn number, counted from 1
  int figure = 0;  // figure index, 0..18
};

BangerTurn &bangerTurn();

}  // namespace owl
