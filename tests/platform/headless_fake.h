// Runs a small fake program (a lambda calling the platform operations) on the
// headless host in-process, and reads back its event log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/options.h"

namespace headless_test {

struct LogLine {
  double t = -1;
  std::string ev;
  std::map<std::string, std::string> fields;  // other keys, raw values
  long num(const std::string &key) const;     // a numeric field (aborts the test when missing)
};

struct FakeRun {
  bool quit = false;  // the host ended the run (QuitRequest)
  std::string quitReason;
  int64_t endUs = 0;               // host clock when the program returned or was stopped
  std::vector<LogLine> log;        // parsed --log; every line checked for "t" and "ev"
  std::vector<long> keys() const;  // codes of the "key" events, in order
};

// A fresh directory for one test's output files.
std::string scratchDir();

// Parses JSON lines of flat objects; fails the current test on a malformed line.
std::vector<LogLine> parseLogLines(const std::string &text);

// Runs program on a headless host built from options (--headless and --log
// are filled in); the host finishes with status 0.
FakeRun runFake(platform::Options options, const std::function<void()> &program);
// Shortcut: --keys text.
FakeRun runFake(const std::string &keys, const std::function<void()> &program);

}  // namespace headless_test
