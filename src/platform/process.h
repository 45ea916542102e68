// Ending the process.
#pragma once

namespace platform {

// Lets the host finish its outputs, then ends the process with status.
[[noreturn]] void exitProgram(int status);

}  // namespace platform
