// SPDX-License-Identifier: GPL-3.0-or-later
// A screen of plain text for messages a parent must read as the program
// ends (a full-screen window shows nothing written to the output streams).
#pragma once

#include <string>

namespace platform {

// Fills the open screen with black and draws text on it in the brightest
// colour in the 8x8 font: twice the size where every line fits so, each line
// of the text broken at spaces to fit the width, a margin of one character.
// Nothing happens when no screen is open.
void drawMessageScreen(const std::string &text);

}  // namespace platform
