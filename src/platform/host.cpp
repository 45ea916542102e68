// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/draw_cost.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"

namespace platform {

namespace {
Host *current = nullptr;
}

Host &host() {
  if (!current) std::abort();  // a host is installed before the program runs
  return *current;
}

void setHost(Host *h) {
  current = h;
  clearKeyboard();
  resetDrawingPace();
}

InputWake::InputWake(bool wakeOnKey)
    : wakeOnKey_(wakeOnKey), mouseReports_(mouseDriver().handlerCalls()) {}

bool InputWake::woken() const {
  return wakeOnKey_ && (!typeAhead().empty() || mouseDriver().handlerCalls() != mouseReports_);
}

std::string jsonString(const char *text) {
  // The bytes are taken as Latin-1, so that any byte gives a valid string
  // (a clip or word name comes from a file and need not be UTF-8); written
  // ASCII only, every byte from 0x7F up comes out as \u00XX.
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

void exitProgram(int status) {
  if (current) status = current->finish(status);
  std::exit(status);
}

}  // namespace platform
