// The small drawing routines that give every screen its look.
#pragma once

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

}  // namespace owl
