// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: start-up, the menu loop and the exit.
#pragma once

namespace owl {

// Runs the whole program on the current host; returns the exit status.
int runProgram();

}  // namespace owl
