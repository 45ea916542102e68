// SPDX-License-Identifier: GPL-3.0-or-later
// The run's event log as JSON lines, one event a line with the host clock's
// time in milliseconds: {"t":12.500,"ev":"tone","hz":440}. Written as the run
// goes under a temporary name, and given its own name only when the run ends
// in order (whole_file.h): a run that never finished leaves no log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/whole_file.h"

namespace platform {

class EventLog {
 public:
  EventLog() = default;
  EventLog(const EventLog &) = delete;
  EventLog &operator=(const EventLog &) = delete;
  ~EventLog();  // an open log is abandoned

  // Starts the log for path; false with *error set when it cannot be written.
  bool open(const std::string &path, std::string *error);
  bool isOpen() const { return file_ != nullptr; }
  // The name the log is written under until close() (whole_file.h).
  const std::string &tempPath() const { return out_.tempPath(); }
  // fields: the JSON text that follows "t" and "ev" ("" for none).
  void write(int64_t us, const char *ev, const std::string &fields);
  // Ends the log; true once it is in place under its name (or none was open).
  bool close();

 private:
  WholeFile out_;
  std::FILE *file_ = nullptr;
};

}  // namespace platform
