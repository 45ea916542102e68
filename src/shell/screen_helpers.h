// SPDX-License-Identifier: GPL-3.0-or-later
// The small drawing routines that give every screen its look.
#pragma once

#include <string>

namespace owl {

// Bevelled frames 3 and 5 pixels deep (raised: lower-right darker).
void bevel3(int x1, int y1, int x2, int y2, int lowerRightColour, int upperLeftColour);
void bevel5(int x1, int y1, int x2, int y2, int lowerRightColour, int upperLeftColour);
// A filled, bevelled text label with its top-left corner at (x, y).
void framedLabel(int x, int y, const char *text, int fillColour, int textColour,
                 int lowerRightColour, int upperLeftColour);
// Formats into a 140-character buffer and draws it at (x, y); returns the
// number of characters produced.
int printAt(int x, int y, const char *format, ...);

// The contrast ratio (1 to 21, as WCAG reckons it) between two colour numbers
// as the display shows them now: colour 0 shows the background colour, and
// on the two-colour displays every other number shows white.
double contrastRatio(int colourA, int colourB);
// The lowest contrast a letter or word a child reads may have against what
// is behind it (WCAG's figure for large text).
constexpr double kReadableContrast = 3.0;
// The colour to clear behind text in textColour: 0 (the background) where
// it shows the text at kReadableContrast or more, else 0 or 1 (blue, or the
// foreground of a two-colour display), whichever shows it better.
int clearingColourFor(int textColour);

// A word as the current font shows it: the joined script face writes a word
// in lower case, as a child meets it in books; a single letter keeps its
// capital, and the other faces keep the text as it is.
std::string shownText(const char *text);
// outtextxy of shownText(text), and its width.
void outShownText(int x, int y, const char *text);
int shownTextWidth(const char *text);

}  // namespace owl
