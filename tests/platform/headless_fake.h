// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a small fake program (a lambda calling the platform operations) on the
// headless host in-process, and reads back its event log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/options.h"
#include "support/log_event.h"
#include "support/scratch.h"

namespace headless_test {

struct FakeRun {
  bool quit = false;  // the host ended the run (QuitRequest)
  std::string quitReason;
  int64_t endUs = 0;  // host clock when the program returned or was stopped
  std::vector<testing_support::LogEvent> log;  // parsed --log; every line checked
  std::vector<long> keys() const;              // codes of the "key" events, in order
};

// Runs program on a headless host built from options (--headless and --log
// are filled in); the host finishes with status 0.
FakeRun runFake(platform::Options options, const std::function<void()> &program);
// Shortcut: --keys text.
FakeRun runFake(const std::string &keys, const std::function<void()> &program);

}  // namespace headless_test
