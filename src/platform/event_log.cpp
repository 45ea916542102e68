// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/event_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/whole_file.h"

namespace platform {

EventLog::~EventLog() {
  if (!file_) return;
  std::fclose(file_);
  commitWholeFile(path_, false);
}

bool EventLog::open(const std::string &path, std::string *error) {
  file_ = std::fopen(wholeFileTemp(path).c_str(), "w");
  if (!file_) {
    *error = "cannot write the log " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void EventLog::write(int64_t us, const char *ev, const std::string &fields) {
  if (!file_) return;
  const int64_t ms = us / 1000, frac = us % 1000;
  if (frac == 0)
    std::fprintf(file_, "{\"t\":%" PRId64 ",\"ev\":\"%s\"", ms, ev);
  else
    std::fprintf(file_, "{\"t\":%" PRId64 ".%03" PRId64 ",\"ev\":\"%s\"", ms, frac, ev);
  if (!fields.empty()) std::fprintf(file_, ",%s", fields.c_str());
  std::fputs("}\n", file_);
}

bool EventLog::close() {
  if (!file_) return true;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return commitWholeFile(path_, ok);
}

}  // namespace platform
