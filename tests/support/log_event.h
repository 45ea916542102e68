// SPDX-License-Identifier: GPL-3.0-or-later
// One event of the program's event log, as the headless host writes it to
// --log (a JSON line) and as the tests' fake host records it in memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct LogEvent {
  double t = -1;  // virtual time in ms
  std::string ev;
  std::map<std::string, std::string> fields;  // the other keys, raw values, strings unquoted
  std::string written;                        // the other keys as the log wrote them
  bool has(const std::string &key) const { return fields.count(key) != 0; }
  // An integer field; fails the current test (and gives -1) when it is missing.
  long num(const std::string &key) const;
  // A field's text ("" when missing).
  std::string str(const std::string &key) const;
  // "ev" and the other keys as written, e.g. `tone "hz":440` or `nosound`.
  std::string line() const { return written.empty() ? ev : ev + " " + written; }
};

// Parses one line: a flat JSON object whose first two keys are "t" (a
// number) and "ev" (a string), every value a number, a string, true or
// false. A malformed line fails the current test and gives nullopt.
std::optional<LogEvent> parseLogLine(const std::string &line);
// Every line of a log (each must end with a newline).
std::vector<LogEvent> parseLog(const std::string &text);

// The events of one kind, in order.
std::vector<LogEvent> eventsOf(const std::vector<LogEvent> &log, const std::string &ev);

}  // namespace testing_support
