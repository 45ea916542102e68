// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/menu_items.h"

#include "draw/easy_draw.h"
#include "letters/activities.h"
#include "shell/adult_control.h"
#include "words/activities.h"

namespace owl {

namespace {

// The one dispatch table. The menu screen draws its own labels (shell/menu);
// a new activity plugs in here and nowhere else. Items without an activity
// yet are acknowledged ("THANKYOU") and the menu comes back.
const MenuItem kItems[] = {
    {'A', "Keyboard banger", keyboardBanger},
    {'B', "ABC song", abcSong},
    {'C', "Say the alphabet", sayTheAlphabet},
    {'D', "Press the letter game", pressTheLetterGame},
    {'E', "Find the letter game", findTheLetterGame},
    {'F', "See and say the word", seeAndSayTheWord},
    {'G', "Spell the word game", spellTheWordGame},
    {'H', "Easy Draw", easyDraw},
    {'I', "Adult control and help", adultControl},
    {0, nullptr, nullptr},
};

}  // namespace

const MenuItem *menuItems() {
  return kItems;
}

void runMenuItem(char key) {
  for (const MenuItem *item = kItems; item->key; ++item)
    if (item->key == key && item->activity) item->activity();
}

}  // namespace owl
