// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log_fields.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// text (Latin-1 bytes) as a JSON string literal, quotes included.
std::string jsonText(const char *text) {
  std::string utf8;
  for (const char *p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      utf8 += char(c);
    } else {
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return nlohmann::json(utf8).dump(-1, ' ', true);
}

}  // namespace

LogFields::Field::Field(const char *name, const char *text) : name_(name), value_(jsonText(text)) {}

LogFields::LogFields(std::initializer_list<Field> fields) {
  for (const Field &f : fields) {
    if (!json_.empty()) json_ += ',';
    json_ += jsonText(f.name_) + ':' + f.value_;
  }
}

}  // namespace platform
