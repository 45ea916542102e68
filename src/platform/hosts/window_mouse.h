// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's mouse: SDL's mouse and touch events turned into
// framebuffer coordinates through the letterboxed picture and on to the
// shared gestures (pointer_gestures.h), and the pointer drawn over the shown
// picture (never into the framebuffer, so nothing the program reads back or
// saves contains it). SDL's own mouse events made from touches are left out,
// so a touch is not seen twice, and so are a touchpad's fingers (the system
// moves the mouse for those).
#pragma once

#include <SDL.h>

#include <iterator>
#include <vector>

#include "platform/hosts/pointer_gestures.h"
#include "platform/hosts/window_picture.h"

namespace platform {

// Where the framebuffer is on the screen.
struct WindowView {
  PictureRect picture;     // the framebuffer's picture, in output pixels
  int outW = 0, outH = 0;  // output (renderer or window surface) size in pixels
  int winW = 0, winH = 0;  // window size in SDL's window coordinates
  int fbW = 0, fbH = 0;    // framebuffer size
};

class WindowMouse {
 public:
  // Handles a mouse or touch event (others are ignored) and tells the mouse
  // driver what changed.
  void handle(const SDL_Event &e, const WindowView &view);
  // What taps on the picture type (Host::setTapAreas).
  void setTapAreas(const std::vector<TapArea> &areas) { gestures_.setTapAreas(areas); }

 private:
  bool toFramebuffer(double outX, double outY, const WindowView &view, int *x, int *y) const;

  PointerGestures gestures_;
};

// The pointer covers framebuffer pixels [x, x + kPointerW) x [y, y + kPointerH)
// with its tip at (x, y).
constexpr int kPointerW = 10, kPointerH = int(std::size(kPointerArrow));

// The pointer with its tip at framebuffer (x, y), in output pixels: a white
// arrow with a black outline, in framebuffer pixels, so it has the display's
// pixel shape; clipped to the picture.
struct PointerShape {
  std::vector<SDL_Rect> outline, fill;
};
PointerShape pointerShape(const WindowView &view, int x, int y);

// Draws the pointer over the shown picture, through a renderer or straight
// into the window's surface.
void drawPointer(SDL_Renderer *renderer, const WindowView &view, int x, int y);
void drawPointer(SDL_Surface *surface, const WindowView &view, int x, int y);

}  // namespace platform
