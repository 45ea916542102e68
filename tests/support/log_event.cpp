// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/log_event.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {

long LogEvent::num(const std::string &key) const {
  auto it = fields.find(key);
  if (it == fields.end()) {
    ADD_FAILURE() << "log event '" << ev << "' has no field " << key;
    return -1;
  }
  return std::strtol(it->second.c_str(), nullptr, 10);
}

std::string LogEvent::str(const std::string &key) const {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

std::optional<LogEvent> parseLogLine(const std::string &line) {
  LogEvent e;
  std::vector<std::string> keys;
  auto bad = [&](const char *why) -> std::optional<LogEvent> {
    ADD_FAILURE() << "bad log line (" << why << "): " << line;
    return std::nullopt;
  };
  if (line.size() < 2 || line.front() != '{' || line.back() != '}') return bad("not an object");
  size_t i = 1;
  while (i < line.size() - 1) {
    if (line[i] != '"') return bad("key not quoted");
    const size_t keyStart = i;
    const size_t keyEnd = line.find('"', i + 1);
    if (keyEnd == std::string::npos || keyEnd + 1 >= line.size() || line[keyEnd + 1] != ':')
      return bad("no colon");
    const std::string key = line.substr(i + 1, keyEnd - i - 1);
    i = keyEnd + 2;
    std::string value;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
      }
      if (i >= line.size()) return bad("string not closed");
      ++i;
    } else {
      const size_t stop = line.find_first_of(",}", i);
      value = line.substr(i, stop - i);
      char *end = nullptr;
      std::strtod(value.c_str(), &end);
      if (value != "true" && value != "false" && (value.empty() || *end != '\0'))
        return bad("value is neither number, string nor true/false");
      i = stop;
    }
    keys.push_back(key);
    if (keys.size() == 3) e.written = line.substr(keyStart, line.size() - 1 - keyStart);
    if (key == "t")
      e.t = std::strtod(value.c_str(), nullptr);
    else if (key == "ev")
      e.ev = value;
    else
      e.fields[key] = value;
    if (line[i] == ',')
      ++i;
    else if (i != line.size() - 1)
      return bad("junk after value");
  }
  if (keys.size() < 2 || keys[0] != "t" || keys[1] != "ev")
    return bad("does not start with t and ev");
  return e;
}

std::vector<LogEvent> parseLog(const std::string &text) {
  std::vector<LogEvent> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log does not end with a newline";
      end = text.size();
    }
    auto e = parseLogLine(text.substr(start, end - start));
    if (!e) break;
    out.push_back(*e);
    start = end + 1;
  }
  return out;
}

std::vector<LogEvent> eventsOf(const std::vector<LogEvent> &log, const std::string &ev) {
  std::vector<LogEvent> out;
  for (const auto &e : log)
    if (e.ev == ev) out.push_back(e);
  return out;
}

}  // namespace testing_support
