// SPDX-License-Identifier: GPL-3.0-or-later
// Clock and waits, through the host's one waiting primitive.
#pragma once

#include <cstdint>

namespace platform {

void delayMs(int ms);  // waits ms milliseconds (0 or less: no wait)
int64_t nowMs();       // host clock in milliseconds
int64_t nowUs();
uint32_t calendarSeconds();  // wall-clock time in seconds, for the random seed

// The program's own clock, which keeps its pace on a real machine.
//
// Every paced step (a delay, drawing time, a clip, a look at the keyboard or
// the mouse) is measured from where the previous step ended on this clock,
// not from the moment the host got round to it. The time a real host spends
// drawing, presenting, scaling or oversleeping is so taken out of the next
// step instead of being added to the pace, and a stretch of the program takes
// as long as it does on the virtual clock of a headless run. A wait for input
// sets it to the moment the wait ended: the program goes on from the key. A
// host that has fallen far behind (stalled, or a browser tab in the
// background) is not made to rush: the clock lets go of the lost time.
//
// In a headless run the two clocks are one: every wait ends exactly at its
// deadline or at the input that ended it.

// Where the next paced step starts: the end of the previous one, or the host
// clock when nothing was paced since the run began or the host has fallen
// more than kMaxLagUs behind.
int64_t timelineUs();
// Waits until untilUs (a point on the program's clock, usually timelineUs()
// plus a step) and puts the clock there; a wait that wakeOnKey ended early
// puts it at the moment it ended.
void waitOnTimeline(int64_t untilUs, bool wakeOnKey);
// Moves the program's clock to us without waiting (a step the host has
// already waited for, or one that is already due).
void setTimeline(int64_t us);
// Waits for input only (a key, or a mouse report): the clock then goes on
// from the moment it came.
void waitForInput();
// Forgets the program's clock (a run or the graphics starting afresh).
void resetTimeline();

// How far the host may fall behind the program's clock before the clock lets
// go of the lost time.
constexpr int64_t kMaxLagUs = 250'000;

}  // namespace platform
