// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's items: which activity each menu letter runs.
#pragma once

namespace owl {

struct MenuItem {
  char key;            // the menu letter, upper case
  const char *title;   // what the item is, for readers of the code and the log
  void (*activity)();  // runs until the child leaves it; null: acknowledged only
};

// The items A..I in menu order, then one with key 0.
const MenuItem *menuItems();

// Runs the activity of menu letter key ('A'..'I'), if it has one.
void runMenuItem(char key);

}  // namespace owl
