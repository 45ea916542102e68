// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/event_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/whole_file.h"

namespace platform {

EventLog::~EventLog() = default;  // WholeFile removes an unfinished log

bool EventLog::open(const std::string &path, std::string *error) {
  if (!out_.open(path)) {
    *error = "cannot write the log " + path + ": " + writeErrorText(errno);
    return false;
  }
  file_ = out_.file();
  return true;
}

void EventLog::write(int64_t us, const char *ev, const std::string &fields) {
  if (!file_) return;
  // "t" in whole milliseconds, or with the microseconds as three fixed
  // decimals (12.500), written here as nlohmann::json would shorten it (12.5).
  // Then the event's name as a JSON string, and the fields as the caller wrote them.
  const int64_t ms = us / 1000, frac = us % 1000;
  if (frac == 0)
    std::fprintf(file_, "{\"t\":%" PRId64, ms);
  else
    std::fprintf(file_, "{\"t\":%" PRId64 ".%03" PRId64, ms, frac);
  const std::string name = nlohmann::json(ev).dump();
  std::fprintf(file_, ",\"ev\":%s", name.c_str());
  if (!fields.empty()) std::fprintf(file_, ",%s", fields.c_str());
  std::fputs("}\n", file_);
}

bool EventLog::close() {
  if (!file_) return true;
  errno = 0;
  const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  const int error = errno;
  file_ = nullptr;
  const bool placed = out_.commit(ok);
  if (!ok && error != 0) errno = error;  // why the log failed, not that it was abandoned
  return placed;
}

}  // namespace platform
