// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of one logged event (Host::logEvent): names with typed values,
// written as JSON in the order given, e.g. {{"hz", 440}} or
// {{"file", name}, {"result", 0}}. No caller writes JSON text itself.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>

namespace platform {

class LogFields {
 public:
  // One name and its value: a whole number, true or false, or text.
  class Field {
   public:
    template <std::integral T>
    Field(const char *name, T value) : name_(name) {
      if constexpr (std::same_as<T, bool>)
        value_ = value ? "true" : "false";
      else
        value_ = std::to_string(value);
    }
    // Text is taken byte by byte as Latin-1, so that any bytes give a valid
    // string (a clip or word name comes from a file and need not be UTF-8).
    Field(const char *name, const char *text);
    Field(const char *name, const std::string &text) : Field(name, text.c_str()) {}

   private:
    friend class LogFields;
    const char *name_;
    std::string value_;  // as JSON
  };

  LogFields() = default;
  LogFields(std::initializer_list<Field> fields);

  // The fields as the JSON text that follows "t" and "ev" on a log line,
  // without braces: "hz":440 ("" for none). Written ASCII only, by
  // nlohmann::json: quote and backslash escaped, control characters as \b,
  // \t, \n, \f, \r or \u00XX, and bytes from 0x7F up as \u00XX.
  const std::string &json() const { return json_; }

 private:
  std::string json_;
};

}  // namespace platform
