// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the run and the process.
#pragma once

#include <string>

namespace platform {

// Thrown to end the run on a fatal error (a speech failure, no display,
// memory short). Nothing below the program catches it: runProgram ends the
// run as a quit does (graphics closed, buffers released), lets the host show
// the message where the user can see it, prints it and returns the status.
struct FatalExit {
  int status = 1;
  std::string message;  // printed as it is, line ends included
};

// Lets the host finish its outputs, then ends the process with status.
[[noreturn]] void exitProgram(int status);

}  // namespace platform
