// SPDX-License-Identifier: GPL-3.0-or-later
// The wait of the hosts that show a screen (the window and the browser): one
// loop for how a wait keeps time, with each host's own steps in it.
//
// Each round takes in what came (events, input) and keeps the sound fed;
// shows the screen if it changed, at most once a display frame; returns once
// the deadline has come or input woke a wait for it; and otherwise sleeps
// until the earliest of the deadline, the next frame when a present waits for
// it, and whatever the host itself must wake for.
//
// Steps is the host's side, with these members:
//   int64_t tend()                takes in events and feeds the sound; returns
//                                 the host clock afterwards
//   int64_t nowUs()               the host clock
//   bool presentWanted()          the screen to show has changed
//   int64_t nextFrameUs()         when the next present may go out
//   void present()
//   bool yieldWhenDue(int64_t now)  the wait is over: true when the host let
//                                 others run first and goes round once more
//   int64_t wakeUs(int64_t now, int64_t wakeUs)  wakeUs, or sooner for a
//                                 timer of the host's own
//   void sleep(int64_t now, int64_t wakeUs, bool inputOnly)  sleeps until
//                                 wakeUs or an event; inputOnly: the wait has
//                                 no end but input (wakeUs is INT64_MAX)
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/host.h"

namespace platform {

template <class Steps>
void waitFramePaced(Steps &steps, int64_t deadlineUs, bool wakeOnKey) {
  const InputWake input(wakeOnKey);
  for (;;) {
    int64_t now = steps.tend();
    bool wanted = steps.presentWanted();
    if (wanted && now >= steps.nextFrameUs()) {
      steps.present();
      wanted = false;
      now = steps.nowUs();
    }
    if (now >= deadlineUs || input.woken()) {
      if (steps.yieldWhenDue(now)) continue;
      return;
    }
    int64_t wakeUs = deadlineUs;
    if (wanted) wakeUs = std::min(wakeUs, steps.nextFrameUs());
    wakeUs = steps.wakeUs(now, wakeUs);
    steps.sleep(now, wakeUs, wakeOnKey && wakeUs == INT64_MAX);
  }
}

}  // namespace platform
