// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host.h"

#include <cstdio>
#include <cstdlib>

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
  std::string out = "\"";
  for (const char *p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

void exitProgram(int status) {
  if (current) status = current->finish(status);
  std::exit(status);
}

}  // namespace platform
