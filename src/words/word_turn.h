// SPDX-License-Identifier: GPL-3.0-or-later
// What the two word activities do alike in a turn.
#pragma once

namespace owl {

// The start of either activity: the alphabet library opened (with the voice
// on), the screen cleared, the keys reset, and the word list loaded afresh
// with its first entry current.
void startWordActivity();

// Logs the entry a turn asks: {"ev":"word","index":N,"text":"..."}.
void logWordTurn();
// Draws a word centred on (x, y) at size in colour, in the letter style (in
// lower case in the script face).
void drawWordText(int x, int y, int size, int colour, const char *text);
// Draws one letter of a word the same way: in the script face it is the
// lower-case letter the word shows.
void drawWordLetter(int x, int y, int size, int colour, char letter);

// The largest size up to `wanted` at which text in the letter style is at
// most `room` pixels wide (1 if none is).
int sizeToFit(const char *text, int wanted, int room);
// The room inside an activity's frame: the width of its viewport less a
// margin of four pixels on each side.
int roomInFrame();
// x moved the least so that text centred on it at the current text style
// stands inside the frame's viewport, four pixels from each side.
int centreInFrame(int x, const char *text);
// The same for anything `width` pixels wide centred on x.
int centreInFrame(int x, int width);

}  // namespace owl
