// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/clip_catalog.h"

namespace owl {

const std::vector<LibraryCatalog> &clipCatalog() {
  static const std::vector<LibraryCatalog> catalog = {
      {"banger.slb",
       {// start-up welcome, the menu's prompt and thank-you
        "TTWELCOME", "MENULETTER", "THANKYOU",
        // the keyboard banger's typed words
        "HI", "MAMA", "DADA", "BYE", "ILOVEU", "PLEASE", "UP", "DRINK", "BALL", "NOSE", "GOOD", "A",
        "HUG", "ABCD", "HAPPY", "GREAT",
        // praise, and the adult control screen's confirmation
        "WAYTOGO", "ON", "OFF"}},
      {"abcsong.slb", {"ABCSONG"}},
      {"alphabet.slb",
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
        "S", "T", "U", "V", "W", "X", "Y", "Z",
        // prompts of the letter games
        "TOUCH", "FIND",
        // praise
        "GOOD", "GREAT", "WAYTOGO", "THATIT", "YOUGOTIT", "EXCELLENT", "SUPER", "CORRECT",
        "PERFECT", "ALRIGHT",
        // retry prompts
        "TRYAGAIN", "ALMOST", "OOPS", "NEXTTIME",
        // the spoken words (those not already above)
        "HI", "BYE", "ON", "OFF", "UP", "HUG", "CUP", "LOVE", "YOU", "DADA", "MAMA", "BALL", "EAR",
        "NOSE", "HAND", "FOOT", "HELP", "DRINK", "HAPPY",
        // the spelling game's prompts
        "PLEASE", "SPELL", "THECORRECT"}},
  };
  return catalog;
}

}  // namespace owl
