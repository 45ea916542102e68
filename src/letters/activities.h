// The letter activities, menu items A to E. Each is entered from the main
// menu and returns to it.
#pragma once

namespace owl {

void keyboardBanger();      // A
void abcSong();             // B
void sayTheAlphabet();      // C
void pressTheLetterGame();  // D
void findTheLetterGame();   // E

}  // namespace owl
