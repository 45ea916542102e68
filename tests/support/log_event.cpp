// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/log_event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace testing_support {

namespace {

// A logged string back as the program's bytes: the log writes each byte from
// 0x7F up as \u00XX, which the JSON reader gives back as UTF-8.
std::string latin1(const std::string &utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      out += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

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
  auto bad = [&](const std::string &why) -> std::optional<LogEvent> {
    ADD_FAILURE() << "bad log line (" << why << "): " << line;
    return std::nullopt;
  };
  nlohmann::ordered_json object;
  try {
    object = nlohmann::ordered_json::parse(line);
  } catch (const nlohmann::json::parse_error &e) {
    return bad(e.what());
  }
  if (!object.is_object()) return bad("not an object");
  auto key = object.begin();
  if (object.size() < 2 || key.key() != "t" || !key->is_number() || std::next(key).key() != "ev" ||
      !std::next(key)->is_string())
    return bad("does not start with a number t and a string ev");

  LogEvent e;
  e.t = key->get<double>();
  e.ev = std::next(key)->get<std::string>();
  for (std::advance(key, 2); key != object.end(); ++key) {
    if (key->is_string())
      e.fields[key.key()] = latin1(key->get<std::string>());
    else if (key->is_number() || key->is_boolean())
      e.fields[key.key()] = key->dump();
    else
      return bad("value is neither number, string nor true/false");
  }
  if (object.size() > 2) {
    // The other keys as written: what follows the event's name.
    const std::string name = ",\"ev\":" + nlohmann::json(e.ev).dump(-1, ' ', true) + ",";
    const size_t at = line.find(name);
    if (at == std::string::npos) return bad("ev not written as a plain string");
    const size_t start = at + name.size(), end = line.rfind('}');
    e.written = line.substr(start, end - start);
  }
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
