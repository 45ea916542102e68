// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real program headless, as a child process, and reads back what it
// left: exit status, standard output, the event log and the indexed frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/log_event.h"

namespace testing_support {

struct IndexedFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct HeadlessRun {
  int status = -1;
  std::string output;  // standard output
  std::vector<LogEvent> log;
  IndexedFrame frame;
  // Events of one kind, in order.
  std::vector<LogEvent> events(const std::string &ev) const;
  // Names of the clips said, in order.
  std::vector<std::string> clips() const;
};

// args are passed after --headless; --log and --dump-indexed are added. A
// run that does not end within five minutes is killed and fails the test.
// dataDir "" uses a folder of quiet stand-in libraries holding every clip the
// program says (see quietDataDir).
HeadlessRun runHeadless(const std::vector<std::string> &args, const std::string &dataDir = "");

// A folder with banger.slb, abcsong.slb and alphabet.slb in which every clip
// the program says is a short, silent stand-in (made once per test process).
const std::string &quietDataDir();

IndexedFrame readPgm(const std::string &path);

}  // namespace testing_support
