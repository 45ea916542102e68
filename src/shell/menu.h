// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu screen.
#pragma once

namespace owl {

void drawMenu();
// Shows entry itemNumber (0..9) pressed; with the voice on says "THANKYOU"
// (not for the exit entry, 9).
void selectItem(int itemNumber);

struct MenuEntry {
  const char *text;
  int x = 0, y = 0;  // where the layout last drawn put the label
};
MenuEntry *menuTable();  // ten entries, then one without text

}  // namespace owl
