// SPDX-License-Identifier: GPL-3.0-or-later
// Where the picture goes in the window: the framebuffer fills a 4:3 picture
// whatever its own size, as on the period's monitors, and the picture is the
// largest 4:3 rectangle that fits the window, centred, with black bars around.
#pragma once

#include <cstdint>

namespace platform {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};

inline PictureRect pictureRect(int windowW, int windowH) {
  if (windowW <= 0 || windowH <= 0) return {};
  PictureRect r;
  if (int64_t(windowW) * 3 <= int64_t(windowH) * 4) {
    r.w = windowW;
    r.h = int(int64_t(windowW) * 3 / 4);
  } else {
    r.h = windowH;
    r.w = int(int64_t(windowH) * 4 / 3);
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

// The mouse pointer that the hosts draw over the shown picture, in
// framebuffer pixels with its tip at the top left: 'o' black outline,
// '#' white, '.' clear.
constexpr const char *kPointerArrow[] = {
    "o.........", "oo........", "o#o.......", "o##o......", "o###o.....", "o####o....",
    "o#####o...", "o######o..", "o#######o.", "o########o", "o#####oooo", "o##o##o...",
    "o#o.o##o..", "oo..o##o..", "o....o##o.", ".....o##o.", "......oo..",
};

}  // namespace platform
