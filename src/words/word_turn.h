// What the two word activities do alike in a turn.
#pragma once

namespace owl {

// Logs the entry a turn asks: {"ev":"word","index":N,"text":"..."}.
void logWordTurn();
// Draws text (a word or one letter) centred on (x, y) at size in colour.
void drawWordText(int x, int y, int size, int colour, const char *text);

}  // namespace owl
