// The activity toolkit shared by the letter and word activities.
#pragma once

#include <functional>

namespace owl {

// (r * n) / 32767 for the next random r: 0..n, n only when r is 32767.
int scaledRandom(int n);
// Says currentLetter if it is 'A'..'Z' (callers test the voice flag).
void sayLetter();
// One animation step of a big letter at (x, y).
void flashLetter(int x, int y, int size, int colour, int toneIndex, int firstWaitMs,
                 int secondWaitMs, bool keepLetter);
// The ten-step zoom-in of currentLetter.
void zoomLetterIn(int colour, bool pollKeys);
void drawActivityFrame(const char *title, int ruleColour, int lowerRightColour,
                       int upperLeftColour, int titleColour);
void discardKeys();

}  // namespace owl
