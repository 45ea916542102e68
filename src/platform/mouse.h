// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse as a DOS mouse driver offers it: reset and detect, a pointer that
// the driver draws and that shows and hides with nesting, the position and
// buttons, ranges that keep the pointer inside a rectangle, and an event
// handler that the driver calls with each report.
//
// The hosts stand in for the hardware: they tell the driver where the mouse
// is (in framebuffer coordinates) and which buttons are down, and the driver
// turns each change into one report. The pointer is never drawn into the
// framebuffer: the window host draws it over the picture it shows, so nothing
// the program reads back or saves contains it.
//
// Reports reach the handler only inside the host's waits (the window host
// pumps its events there, the headless host types its script there), which is
// where an interrupt-time handler could have run too. Reports are not queued:
// each handler call replaces what the one before stored.
#pragma once

#include <cstdint>

namespace platform {

// Condition bits of a report (the handler's event mask uses the same bits).
namespace mouse_event {
constexpr int kMoved = 1, kLeftPressed = 2, kLeftReleased = 4, kRightPressed = 8,
              kRightReleased = 16, kMiddlePressed = 32, kMiddleReleased = 64;
}
// Button state bits.
namespace mouse_button {
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;
}

// The mouse state the program reads: the position last reported, the button
// state, and the conditions of the latest handler call (0 until one comes;
// the program sets it back to 0 before it waits for the next).
struct MouseState {
  int16_t x = 0;
  int16_t y = 0;
  int16_t buttons = 0;
  int16_t lastEvent = 0;
};
MouseState &mouseState();

// The handler the program installs: stores the report's conditions, buttons
// and position into mouseState() and nothing else (the run's event log gets
// {"ev":"mouse","event":N,"buttons":B,"x":X,"y":Y}).
void storeMouseReport(int conditions, int buttons, int x, int y);

using MouseHandler = void (*)(int conditions, int buttons, int x, int y);

// --- operations of the driver, for the program ---------------------------

// Resets the driver: pointer hidden (one show makes it visible), pointer at
// the screen centre, ranges the whole screen, buttons up, no handler.
// Returns 0 when there is no mouse, otherwise its number of buttons.
int resetMouse();
// Show and hide nest: each hide needs a show before the pointer is visible
// again; a show while it is visible changes nothing.
void showPointer();
void hidePointer();
// Copies the driver's buttons and position into mouseState(). Costs a little
// time (the host looks at its input meanwhile), so a loop on it never spins.
void readMouse();
// Keep the pointer within lo..hi (given the other way round, they are swapped).
void setMouseXRange(int lo, int hi);
void setMouseYRange(int lo, int hi);
// Installs handler for the conditions in mask (0 or a null handler: none).
void installMouseHandler(int mask, MouseHandler handler);

// Blocks until a key is waiting or mouseState().lastEvent is not 0: one host
// wait that wakes on a key or on a report reaching the handler.
void waitForMouseEventOrKey();

// --- the driver, for the hosts --------------------------------------------

class MouseDriver {
 public:
  // Whether a mouse is there; without one, resetMouse answers 0 and reports
  // from the host are dropped.
  void setPresent(bool present) { present_ = present; }
  bool present() const { return present_; }

  // The host's news: the mouse is at (x, y) with these buttons down. moved
  // says whether the mouse itself moved. The conditions are found from what
  // changed (a move and a press together give one report with both bits);
  // the position is kept inside the ranges. Returns true when the handler was
  // called.
  bool update(int x, int y, int buttons, bool moved);

  // What the host draws: the pointer's tip, and whether it is visible.
  bool pointerVisible() const { return present_ && showCount_ == 0; }
  int x() const { return x_; }
  int y() const { return y_; }
  int buttons() const { return buttons_; }
  // Changes whenever the pointer must be drawn anew (moved while visible,
  // shown or hidden).
  uint64_t pointerGeneration() const { return pointerGeneration_; }
  // Counts the handler calls, so a wait can tell that one came.
  uint64_t handlerCalls() const { return handlerCalls_; }
  // Whether the program has a handler installed (it wants the mouse now).
  bool handlerInstalled() const { return handler_ != nullptr; }

  // The driver side of the program's operations.
  int reset();
  void show();
  void hide();
  void setXRange(int lo, int hi);
  void setYRange(int lo, int hi);
  void install(int mask, MouseHandler handler);
  int xMin() const { return xMin_; }
  int xMax() const { return xMax_; }
  int yMin() const { return yMin_; }
  int yMax() const { return yMax_; }

 private:
  void clampPosition();

  bool present_ = false;
  int showCount_ = -1;  // 0: visible
  int x_ = 0, y_ = 0, buttons_ = 0;
  int xMin_ = 0, xMax_ = 639, yMin_ = 0, yMax_ = 349;
  int mask_ = 0;
  MouseHandler handler_ = nullptr;
  uint64_t pointerGeneration_ = 0;
  uint64_t handlerCalls_ = 0;
};

MouseDriver &mouseDriver();

}  // namespace platform
