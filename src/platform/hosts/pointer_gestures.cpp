// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/pointer_gestures.h"

#include <algorithm>

#include "platform/mouse.h"

namespace platform {

void PointerGestures::tell(int x, int y, bool moved) {
  lastX_ = x;
  lastY_ = y;
  mouseDriver().update(x, y, mouseButtons_ | touchButtons_, moved);
}

void PointerGestures::tellButtons() {
  const MouseDriver &d = mouseDriver();
  mouseDriver().update(d.x(), d.y(), mouseButtons_ | touchButtons_, false);
}

void PointerGestures::mouse(int x, int y, int buttons) {
  buttons &= mouse_button::kLeft | mouse_button::kRight | mouse_button::kMiddle;
  if ((buttons & ~mouseButtons_) & mouse_button::kLeft) taps_.tap(x, y);
  if (buttons != mouseButtons_) {
    mouseButtons_ = buttons;
    tell(x, y, elsewhere(x, y));
  } else if (elsewhere(x, y)) {
    tell(x, y, true);
  }
}

void PointerGestures::fingerDown(int64_t id, int x, int y) {
  taps_.tap(x, y);
  if (!havePen_ && others_.empty()) {
    havePen_ = true;
    pen_ = id;
    if (elsewhere(x, y)) tell(x, y, true);
    touchButtons_ |= mouse_button::kLeft;
    tell(x, y, false);
  } else if ((!havePen_ || id != pen_) &&
             std::find(others_.begin(), others_.end(), id) == others_.end()) {
    others_.push_back(id);
    touchButtons_ |= mouse_button::kRight;
    tellButtons();
  }
}

void PointerGestures::fingerMove(int64_t id, int x, int y) {
  if (havePen_ && id == pen_ && elsewhere(x, y)) tell(x, y, true);
}

void PointerGestures::fingerUp(int64_t id, bool placed, int x, int y) {
  if (havePen_ && id == pen_) {
    havePen_ = false;
    if (placed && elsewhere(x, y)) tell(x, y, true);
    touchButtons_ &= ~mouse_button::kLeft;
    tellButtons();
    return;
  }
  auto it = std::find(others_.begin(), others_.end(), id);
  if (it == others_.end()) return;
  others_.erase(it);
  if (others_.empty()) {
    touchButtons_ &= ~mouse_button::kRight;
    tellButtons();
  }
}

}  // namespace platform
