// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/menu_items.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "draw/easy_draw.h"
#include "letters/activities.h"
#include "shell/adult_control.h"
#include "words/activities.h"

namespace owl {

namespace {

struct MenuItem {
  MenuLabel label;     // its line on the menu
  void (*activity)();  // runs until the child leaves it
};

// The one dispatch table: an activity joins the menu with its row here, and
// its letter, its line, the letters the menu takes and the exit entry below
// them follow from the row's place.
constexpr MenuItem kItems[] = {
    {{"KEYBOARD BANGER", "1 - 2 years"}, keyboardBanger},
    {{"ABC SONG", "all ages"}, abcSong},
    {{"SAY THE ALPHABET", "2 - 4 years"}, sayTheAlphabet},
    {{"PRESS THE LETTER GAME", "2 - 5 years"}, pressTheLetterGame},
    {{"FIND THE LETTER GAME", "3 - 6 years"}, findTheLetterGame},
    {{"SEE & SAY THE WORD", "3 - 7 years"}, seeAndSayTheWord},
    {{"SPELL THE WORD GAME", "4 - 7 years"}, spellTheWordGame},
    {{"EASY DRAW (mouse req.)", "all ages"}, easyDraw},
    {{"ADULT CONTROL and HELP", ""}, adultControl},
};
constexpr int kItemCount = static_cast<int>(std::size(kItems));

constexpr auto kLabels = [] {
  std::array<MenuLabel, std::size(kItems)> labels{};
  for (size_t i = 0; i < labels.size(); ++i) labels[i] = kItems[i].label;
  return labels;
}();

}  // namespace

std::span<const MenuLabel> menuLabels() {
  return kLabels;
}

bool isMenuLetter(char key) {
  return key >= 'A' && key < 'A' + kItemCount;
}

void runMenuItem(char key) {
  if (isMenuLetter(key)) kItems[key - 'A'].activity();
}

}  // namespace owl
