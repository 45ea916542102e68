// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse and touch turned into the mouse driver's news, the same for every
// host with a pointer (the window host and the browser host), from
// positions the host has already turned into framebuffer pixels.
//
// The mouse: a move within one framebuffer pixel is no news; a button
// pressed or released away from the last position moves there in the same
// report.
//
// Touch: the first finger down on an untouched screen is the pen and acts as
// the left button (it moves there, then goes down: two reports, as a hand
// moves the mouse and then clicks). A further finger going down while one is
// on the screen presses the right button until the last such finger lifts,
// so a tap with a second finger while the first draws, or a tap with two
// fingers together, steps Easy Draw's colour as a right click does.
//
// Taps on the picture: while the program has no mouse handler, every finger
// going down, and the left button going down, is a tap at its place, which
// types the key the program's tap areas give it (picture_taps.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/hosts/picture_taps.h"

namespace platform {

class PointerGestures {
 public:
  // The mouse is at (x, y) with these buttons held (mouse_button bits).
  void mouse(int x, int y, int buttons);
  int mouseButtons() const { return mouseButtons_; }

  // A finger (by an id the host keeps for it) goes down, moves or lifts at
  // (x, y). A lift with placed false (a cancelled touch, or one whose place
  // is unknown) lets go where the pen last was.
  void fingerDown(int64_t id, int x, int y);
  void fingerMove(int64_t id, int x, int y);
  void fingerUp(int64_t id, bool placed, int x, int y);

  // What taps on the picture type (Host::setTapAreas).
  void setTapAreas(const std::vector<TapArea> &areas) { taps_.setAreas(areas); }

 private:
  // Tells the driver the mouse is at (x, y) with the buttons held now.
  void tell(int x, int y, bool moved);
  // Tells the driver the buttons held now, where the pointer is.
  void tellButtons();
  bool elsewhere(int x, int y) const { return x != lastX_ || y != lastY_; }

  int mouseButtons_ = 0;  // buttons of the real mouse
  int touchButtons_ = 0;  // buttons the fingers hold
  bool havePen_ = false;
  int64_t pen_ = 0;
  std::vector<int64_t> others_;  // fingers down besides the pen (the right button)
  int lastX_ = -1, lastY_ = -1;  // the last position told
  PictureTaps taps_;
};

}  // namespace platform
