// The keyboard banger's turn state, shared by its routines (and its tests).
#pragma once

#include "letters/toolkit.h"

namespace owl {

struct BangerTurn {
  int turn = 0;    // turn number, counted from 1
  int figure = 0;  // figure index, 0..18
};

BangerTurn &bangerTurn();

// Whether a key waiting at this step of the pattern is swallowed (read, and
// the rest of the burst dropped) rather than ending it: the first point's
// steps 0 to 100, so the key that ended the last turn does not end this one.
bool swallowsKeyAt(const MirrorRun &run);

}  // namespace owl
