// SPDX-License-Identifier: GPL-3.0-or-later
// Taps on the picture turned into keys, the same for every host that takes
// them (window, browser, headless): the areas the program set (keyboard.h's
// setTapAreas) say which key a tap at a framebuffer position types, and the
// key goes into the type-ahead buffer as a real key's would.
#pragma once

#include <optional>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

class PictureTaps {
 public:
  void setAreas(const std::vector<TapArea> &areas) { areas_ = areas; }

  // The key a tap at framebuffer (x, y) types: that of the first area that
  // holds the point, or none. A random letter takes the program's next
  // random number, so a seeded run stays repeatable.
  std::optional<KeyStroke> keyAt(int x, int y) const;

  // A tap at (x, y): types its key (a full buffer drops it, as it drops a
  // key), unless the program has a mouse handler installed: then the
  // picture is the mouse's. True when a key was typed.
  bool tap(int x, int y) const;

 private:
  std::vector<TapArea> areas_;
};

}  // namespace platform
