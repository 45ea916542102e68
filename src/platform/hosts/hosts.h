// SPDX-License-Identifier: GPL-3.0-or-later
// The hosts. Only the window host sees SDL; the browser host exists only in
// the Emscripten build.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/options.h"

namespace platform {

// Null with *error set when the host cannot start (e.g. an unreadable input file).
std::unique_ptr<Host> makeWindowHost(const Options &options, std::string *error);
// The window host on a clock that moves only by what its waits ask to sleep
// (window_clock.h): for tests that judge how long a wait holds the caller.
std::unique_ptr<Host> makeWindowHostOnSleptClock(const Options &options, std::string *error);
std::unique_ptr<Host> makeHeadlessHost(const Options &options, std::string *error);
std::unique_ptr<Host> makeBrowserHost(const Options &options, std::string *error);

}  // namespace platform
