// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's items: their lines on the menu and the activity each runs. The
// items are lettered A, B, ... in the order of the table; the exit entry
// comes after the last.
#pragma once

#include <span>

#include "shell/menu.h"

namespace owl {

// The items' lines, in menu order: what drawMenu shows.
std::span<const MenuLabel> menuLabels();

// Whether key (upper case) is an item's menu letter.
bool isMenuLetter(char key);

// Runs the activity of menu letter key until the child leaves it.
void runMenuItem(char key);

}  // namespace owl
