// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/timing.h"

#include <climits>
#include <ctime>
#include <string>

#include "platform/host.h"
#include "platform/pace.h"

namespace platform {

namespace {
bool anchored = false;  // the clock has a place: something was paced since the reset
int64_t timeline = 0;
}  // namespace

int64_t timelineUs() {
  const int64_t now = host().nowUs();
  if (!anchored || now - timeline > kMaxLagUs) {
    timeline = now;
    anchored = true;
  }
  return timeline;
}

void waitOnTimeline(int64_t untilUs, bool wakeOnKey) {
  Host &h = host();
  h.waitUntil(untilUs, wakeOnKey);
  const int64_t now = h.nowUs();
  // A host that overslept is taken back to the deadline; a wait that input
  // ended early goes on from the input.
  timeline = (wakeOnKey && now < untilUs) ? now : untilUs;
  anchored = true;
}

void setTimeline(int64_t us) {
  timeline = us;
  anchored = true;
}

void waitForInput() {
  Host &h = host();
  h.waitUntil(INT64_MAX, true);
  timeline = h.nowUs();
  anchored = true;
}

void resetTimeline() {
  anchored = false;
  timeline = 0;
}

void delayMs(int ms) {
  // Drawing owed is paid first, so the wait starts with the screen up to date.
  settleDrawing();
  if (ms <= 0) return;
  host().logEvent("wait", {{"ms", ms}});
  waitOnTimeline(timelineUs() + static_cast<int64_t>(ms) * 1000, false);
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
