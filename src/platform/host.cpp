// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host.h"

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

void exitProgram(int status) {
  if (current) status = current->finish(status);
  std::exit(status);
}

}  // namespace platform
