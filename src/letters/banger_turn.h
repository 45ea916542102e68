// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard banger's turn state, shared by its routines (and its tests).
#pragma once

#include <array>

#include "letters/toolkit.h"

namespace owl {

struct BangerTurn {
  int turn = 0;    // turn number, counted from 1
  int figure = 0;  // figure index, 0..18
};

BangerTurn &bangerTurn();

// The banger's figures by figure index: what the kaleidoscope draws at each
// mirrored point, and the word shown and said after it.
enum class BangerShape {
  Symbol,        // text in the 8x8 font (a picture character)
  Letters,       // text in the letter style
  CornerLetter,  // D, B, C or A by the mirrored corner, in the letter style
  Dot,           // a pixel; the pattern then runs 200 points
  LineToCentre,
  BoxToCentre,
  LineToCorner,  // a line to the top-left corner
  Ellipse,       // filled, 30 x 15
  Circle,        // radius 15
  None,
};

// A clip said after (or, if first, before) the figure's own, only strictly
// between two turn numbers.
struct BangerExtraClip {
  const char *clip = nullptr;
  int afterTurn = 0, beforeTurn = 0;
  bool first = false;
};

struct BangerFigure {
  BangerShape shape;
  const char *text;       // Symbol and Letters
  int size;               // text size
  int stepLimit;          // steps per point once drawn (0: as it was)
  int barLeft, barRight;  // the word's black bar, from the screen centre
  const char *word;       // null: no word
  const char *clip;
  std::array<BangerExtraClip, 2> extras;
};

constexpr int kBangerFigureCount = 19;
// Figures 0..18.
const BangerFigure *bangerFigures();

// Whether a key waiting at this step of the pattern is swallowed (read, and
// the rest of the burst dropped) rather than ending it: the first point's
// steps 0 to 100, so the key that ended the last turn does not end this one.
bool swallowsKeyAt(const MirrorRun &run);

}  // namespace owl
