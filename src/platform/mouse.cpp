// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mouse.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/timing.h"

namespace platform {

namespace {

MouseDriver driver;
MouseState state;

// A read of the driver costs this much host time; the host pumps its input
// meanwhile, so a loop waiting for a button to come up sees it come up.
constexpr int64_t kReadCostUs = 1000;

constexpr int kButtonCount = 2;

int16_t word(int v) {
  return static_cast<int16_t>(v);
}

}  // namespace

MouseState &mouseState() {
  return state;
}

MouseDriver &mouseDriver() {
  return driver;
}

void storeMouseReport(int conditions, int buttons, int x, int y) {
  state.lastEvent = word(conditions);
  state.buttons = word(buttons);
  state.x = word(x);
  state.y = word(y);
  host().logEvent("mouse", {{"event", conditions}, {"buttons", buttons}, {"x", x}, {"y", y}});
}

bool MouseDriver::update(int x, int y, int buttons, bool moved) {
  if (!present_) return false;
  const int oldX = x_, oldY = y_, was = buttons_;
  x_ = x;
  y_ = y;
  clampPosition();
  buttons_ = buttons & (mouse_button::kLeft | mouse_button::kRight | mouse_button::kMiddle);
  if (pointerVisible() && (x_ != oldX || y_ != oldY)) ++pointerGeneration_;

  const int pressed = buttons_ & ~was, released = was & ~buttons_;
  int conditions = moved ? mouse_event::kMoved : 0;
  if (pressed & mouse_button::kLeft) conditions |= mouse_event::kLeftPressed;
  if (released & mouse_button::kLeft) conditions |= mouse_event::kLeftReleased;
  if (pressed & mouse_button::kRight) conditions |= mouse_event::kRightPressed;
  if (released & mouse_button::kRight) conditions |= mouse_event::kRightReleased;
  if (pressed & mouse_button::kMiddle) conditions |= mouse_event::kMiddlePressed;
  if (released & mouse_button::kMiddle) conditions |= mouse_event::kMiddleReleased;

  const int reported = conditions & mask_;
  if (!handler_ || reported == 0) return false;
  ++handlerCalls_;
  handler_(reported, buttons_, x_, y_);
  return true;
}

int MouseDriver::reset() {
  if (!present_) return 0;
  const bool wasVisible = pointerVisible();
  showCount_ = -1;
  const Framebuffer &fb = screen();
  const int w = fb.width > 0 ? fb.width : 640, h = fb.height > 0 ? fb.height : 350;
  xMin_ = 0;
  xMax_ = w - 1;
  yMin_ = 0;
  yMax_ = h - 1;
  x_ = w / 2;
  y_ = h / 2;
  mask_ = 0;  // the buttons stay as the hand holds them
  handler_ = nullptr;
  if (wasVisible) ++pointerGeneration_;
  return kButtonCount;
}

void MouseDriver::show() {
  if (showCount_ < 0 && ++showCount_ == 0) ++pointerGeneration_;
}

void MouseDriver::hide() {
  if (showCount_ == 0) ++pointerGeneration_;
  if (showCount_ > INT_MIN) --showCount_;
}

void MouseDriver::setXRange(int lo, int hi) {
  xMin_ = std::min(lo, hi);
  xMax_ = std::max(lo, hi);
  const int oldX = x_, oldY = y_;
  clampPosition();
  if (pointerVisible() && (x_ != oldX || y_ != oldY)) ++pointerGeneration_;
}

void MouseDriver::setYRange(int lo, int hi) {
  yMin_ = std::min(lo, hi);
  yMax_ = std::max(lo, hi);
  const int oldX = x_, oldY = y_;
  clampPosition();
  if (pointerVisible() && (x_ != oldX || y_ != oldY)) ++pointerGeneration_;
}

void MouseDriver::install(int mask, MouseHandler handler) {
  mask_ = handler ? mask : 0;
  handler_ = mask ? handler : nullptr;
}

void MouseDriver::clampPosition() {
  x_ = std::clamp(x_, xMin_, xMax_);
  y_ = std::clamp(y_, yMin_, yMax_);
}

int resetMouse() {
  return driver.reset();
}

void showPointer() {
  driver.show();
}

void hidePointer() {
  driver.hide();
}

void readMouse() {
  waitOnTimeline(timelineUs() + kReadCostUs, false);
  state.buttons = word(driver.buttons());
  state.x = word(driver.x());
  state.y = word(driver.y());
}

void setMouseXRange(int lo, int hi) {
  driver.setXRange(lo, hi);
}

void setMouseYRange(int lo, int hi) {
  driver.setYRange(lo, hi);
}

void installMouseHandler(int mask, MouseHandler handler) {
  driver.install(mask, handler);
}

void waitForMouseEventOrKey() {
  settleDrawing();
  while (state.lastEvent == 0 && !keyWaiting()) waitForInput();
}

}  // namespace platform
