// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing pace. Each graphics primitive costs a little time, as drawing did
// on a PC of the period, so loops that draw without waiting (bursts,
// kaleidoscopes, sunbursts) move at a pace a child can follow. The cost is
// charged to the host clock: the window host lets real time catch up with
// it, the headless host adds it to its virtual clock.
#pragma once

namespace platform {

// Adds costUs microseconds of drawing time (scaled by the speed setting).
void chargeDrawing(double costUs);
// Speed: drawing is `speed` times as fast; 0 means unpaced. Default 1.
void setDrawingSpeed(double speed);
double drawingSpeed();
// Waits for any drawing time owed (called before reads and waits, so the
// screen is up to date when the program stops for a key).
void settleDrawing();

}  // namespace platform
