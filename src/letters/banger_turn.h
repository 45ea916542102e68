// The keyboard banger's turn state, shared by its routines (and its tests).
#pragma once

namespace owl {

struct BangerTurn {
  int turn = 0;    // turn number R, counted from 1
  int figure = 0;  // figure index P, 0..18
};

BangerTurn &bangerTurn();

}  // namespace owl
