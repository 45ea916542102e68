// SPDX-License-Identifier: GPL-3.0-or-later
// The word activities, menu items F and G. Each is entered from the main menu
// and returns to it when the child presses Esc.
#pragma once

namespace owl {

void seeAndSayTheWord();  // F
void spellTheWordGame();  // G

}  // namespace owl
