// SPDX-License-Identifier: GPL-3.0-or-later
// Easy Draw, menu item H: a scribble pad for the mouse (or a finger on a
// touch screen). Returns when the child presses Esc, or at once when there is
// no mouse.
#pragma once

namespace owl {

void easyDraw();

}  // namespace owl
