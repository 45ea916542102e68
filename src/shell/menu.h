// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu screen. It knows no games: the program gives it the items'
// lines, and letters them A, B, ... in that order.
#pragma once

#include <span>
#include <string>

namespace owl {

// One item's line on the menu: what it is and the ages it is for ("" for none).
struct MenuLabel {
  const char *name;
  const char *ages;
};

// Draws the menu: the items lettered from A in order, the exit entry below
// them, and a prompt that names the letters the items take.
void drawMenu(std::span<const MenuLabel> items);
// Shows entry itemNumber of the menu last drawn pressed (0 for item A; the
// number of items for the exit entry); with the voice on says "THANKYOU",
// not for the exit entry.
void selectItem(int itemNumber);

struct MenuEntry {
  std::string text;
  int x = 0, y = 0;  // where the layout last drawn put the label
};
// The entries of the menu last drawn: the items, then the exit entry.
std::span<const MenuEntry> menuTable();

}  // namespace owl
