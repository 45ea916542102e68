#include "platform/timing.h"

#include <ctime>
#include <string>

#include "platform/host.h"
#include "platform/pace.h"

namespace platform {

void delayMs(int ms) {
  // Drawing owed is paid first, so the wait starts with the screen up to date.
  settleDrawing();
  if (ms <= 0) return;
  Host &h = host();
  h.logEvent("wait", "\"ms\":" + std::to_string(ms));
  h.waitUntil(h.nowUs() + static_cast<int64_t>(ms) * 1000, false);
}

int64_t nowMs() {
  return host().nowUs() / 1000;
}

int64_t nowUs() {
  return host().nowUs();
}

uint32_t calendarSeconds() {
  return static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace platform
