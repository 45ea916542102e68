// SPDX-License-Identifier: GPL-3.0-or-later
// The activity toolkit shared by the letter and word activities.
#pragma once

#include <cstdint>
#include <functional>

namespace owl {

// Sets the text style for a letter or word the child is shown to read, at
// size 1..10, in the letter style chosen on the parents' screen (titles,
// prompts and menus keep the 8x8 font of their own).
void useLetterFont(int size);
// Draws a row of letters laid out for the 8x8 font (left justified, one
// letter to a cell of 8 x size pixels) in the letter font: each letter is
// centred in its cell, so the row lines up with what stands around it in
// every style.
void drawLetterRow(int x, int y, const char *text);

// True on the two-colour displays (CGA and Hercules), where the kaleidoscopes
// draw fewer points and leave out the high colours.
bool twoColourDisplay();

// (r * n) / 32767 for the next random r: 0..n, n only when r is 32767.
int scaledRandom(int n);
// A random colour for letters, from lowest..highest, among those that show
// at a contrast of at least 3:1 against the background as it shows now (or,
// where none of them does, among all colours 1..15 that do); one random
// number drawn, as scaledRandom is.
int readableLetterColour(int lowest, int highest);
// Says currentLetter if it is 'A'..'Z' (callers test the voice flag).
void sayLetter();
// The two rising tones of one animation step (voice on only), each followed by
// its wait. The second tone keeps sounding; the caller silences the speaker
// once the whole animation is over.
void stepTones(int toneIndex, int firstWaitMs, int secondWaitMs);
// One animation step of a big letter at (x, y).
void flashLetter(int x, int y, int size, int colour, int toneIndex, int firstWaitMs,
                 int secondWaitMs, bool keepLetter);
// The ten-step zoom-in of currentLetter.
void zoomLetterIn(int colour, bool pollKeys);
// Draws currentLetter again at size 10 in colour 0 where the last big-letter
// step put it, which removes it.
void eraseBigLetter();
// "PRESS ANY KEY TO CONTINUE" below the screen centre, drawn in colour (0
// erases it) in the 8x8 font.
void drawContinuePrompt(int colour);
void drawActivityFrame(const char *title, int ruleColour, int lowerRightColour, int upperLeftColour,
                       int titleColour);

// The mirror pattern: points wander about the screen centre and a figure is
// drawn at the four mirror images of each position.

// The counters of a running pattern. A figure may change pointCount and
// stepLimit; the loops test them again at every turn round.
struct MirrorRun {
  int rule = 0;        // movement rule, 0..5
  int pointCount = 0;  // points in the run
  int stepLimit = 0;   // steps per point
  float point = 0;     // point and step: whole numbers held in single precision
  float step = 0;
  int colour = 0;  // the colour chosen for the current point
};

struct MirrorPatternParams {
  std::function<int()> choosePointCount;   // drawn right after the rule
  std::function<int()> choosePointColour;  // once per point, before its start position
  int firstStepLimit = 100;                // stepLimit at each point's start
  // Asked at every step before drawing; true ends the run once this step has
  // been drawn and moved.
  std::function<bool(const MirrorRun &)> keyRule;
};

// Draws at one mirrored point (viewport coordinates); corner is 0..3 in the
// order (+dx,+dy), (+dx,-dy), (-dx,+dy), (-dx,-dy).
using MirrorFigure = std::function<void(int x, int y, int corner, MirrorRun &run)>;

void runMirrorPattern(const MirrorPatternParams &params, const MirrorFigure &figure);

// The settings of the kaleidoscope that closes a letter or a word:
// scaledRandom(countRange) + countBase points (scaledRandom(20) + 15 on a
// two-colour display); colours 1..16, those above twoColourCeiling drawn in
// colour 0 on a two-colour display; the first key typed ends it and is kept
// as the activity key (with dropLaterKeys, keys typed behind it are dropped).
MirrorPatternParams kaleidoscopeParams(int countRange, int countBase, int twoColourCeiling,
                                       int firstStepLimit, bool dropLaterKeys);

// One move of a mirror point by rule 0..5, in 16-bit unsigned arithmetic.
void moveMirrorPoint(int rule, uint16_t &x, uint16_t &y);

}  // namespace owl
