// SPDX-License-Identifier: GPL-3.0-or-later
// The letter activities, menu items A to E. Each is entered from the main
// menu and returns to it.
#pragma once

namespace owl {

void keyboardBanger();      // A
void abcSong();             // B
void sayTheAlphabet();      // C
void pressTheLetterGame();  // D
void findTheLetterGame();   // E

// Parts of the activities that can be run on their own.
// Shows and, with the voice on, speaks the keyboard banger's word for its
// current figure and turn.
void showBangerWord();
// The mirror pattern of currentLetter that closes each letter of item C;
// any key ends it.
void letterKaleidoscope();

}  // namespace owl
