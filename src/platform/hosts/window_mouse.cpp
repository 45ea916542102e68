// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/window_mouse.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/mouse.h"

namespace platform {

namespace {

int buttonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return mouse_button::kLeft;
    case SDL_BUTTON_RIGHT:
      return mouse_button::kRight;
    case SDL_BUTTON_MIDDLE:
      return mouse_button::kMiddle;
    default:
      return 0;
  }
}

}  // namespace

bool WindowMouse::toFramebuffer(double outX, double outY, const WindowView &v, int *x,
                                int *y) const {
  const PictureRect &r = v.picture;
  if (r.w <= 0 || r.h <= 0 || v.fbW <= 0 || v.fbH <= 0) return false;
  const double fx = std::floor((outX - r.x) * v.fbW / r.w);
  const double fy = std::floor((outY - r.y) * v.fbH / r.h);
  *x = static_cast<int>(std::clamp(fx, 0.0, double(v.fbW - 1)));
  *y = static_cast<int>(std::clamp(fy, 0.0, double(v.fbH - 1)));
  return true;
}

void WindowMouse::handle(const SDL_Event &e, const WindowView &v) {
  // Mouse coordinates are window coordinates; touch ones run 0..1 across the
  // window. Both become renderer output pixels, then framebuffer pixels.
  const double outPerWinX = v.winW > 0 ? double(v.outW) / v.winW : 1.0;
  const double outPerWinY = v.winH > 0 ? double(v.outH) / v.winH : 1.0;
  int x = 0, y = 0;
  const bool touch =
      e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP;
  if (touch && SDL_WasInit(SDL_INIT_VIDEO)) {
    // A touchpad's fingers are relative, not places on the screen: the
    // system moves the mouse for them.
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.tfinger.touchId);
    if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE)
      return;
  }
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      if (toFramebuffer(e.motion.x * outPerWinX, e.motion.y * outPerWinY, v, &x, &y))
        gestures_.mouse(x, y, gestures_.mouseButtons());
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = buttonOf(e.button.button);
      if (!b || !toFramebuffer(e.button.x * outPerWinX, e.button.y * outPerWinY, v, &x, &y)) return;
      const int held = gestures_.mouseButtons();
      gestures_.mouse(x, y, e.type == SDL_MOUSEBUTTONDOWN ? held | b : held & ~b);
      return;
    }
    case SDL_FINGERDOWN:
      if (toFramebuffer(e.tfinger.x * v.outW, e.tfinger.y * v.outH, v, &x, &y))
        gestures_.fingerDown(e.tfinger.fingerId, x, y);
      return;
    case SDL_FINGERMOTION:
      if (toFramebuffer(e.tfinger.x * v.outW, e.tfinger.y * v.outH, v, &x, &y))
        gestures_.fingerMove(e.tfinger.fingerId, x, y);
      return;
    case SDL_FINGERUP: {
      const bool placed = toFramebuffer(e.tfinger.x * v.outW, e.tfinger.y * v.outH, v, &x, &y);
      gestures_.fingerUp(e.tfinger.fingerId, placed, x, y);
      return;
    }
    default:
      return;
  }
}

PointerShape pointerShape(const WindowView &v, int x, int y) {
  PointerShape shape;
  const PictureRect &r = v.picture;
  if (r.w <= 0 || r.h <= 0 || v.fbW <= 0 || v.fbH <= 0) return shape;
  // Framebuffer column or row c starts at this output pixel.
  auto left = [&](int c) { return r.x + int(int64_t(c) * r.w / v.fbW); };
  auto top = [&](int c) { return r.y + int(int64_t(c) * r.h / v.fbH); };
  const SDL_Rect clip{r.x, r.y, r.w, r.h};
  for (const char shade : {'o', '#'}) {
    std::vector<SDL_Rect> &rects = shade == 'o' ? shape.outline : shape.fill;
    for (int row = 0; row < kPointerH; ++row) {
      for (int col = 0; kPointerArrow[row][col]; ++col) {
        if (kPointerArrow[row][col] != shade) continue;
        int end = col;
        while (kPointerArrow[row][end + 1] == shade) ++end;
        const int fx = x + col, fy = y + row;
        const SDL_Rect run{left(fx), top(fy), left(x + end + 1) - left(fx), top(fy + 1) - top(fy)};
        SDL_Rect shown;
        if (SDL_IntersectRect(&run, &clip, &shown)) rects.push_back(shown);
        col = end;
      }
    }
  }
  return shape;
}

void drawPointer(SDL_Renderer *renderer, const WindowView &v, int x, int y) {
  const PointerShape shape = pointerShape(v, x, y);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer, shape.outline.data(), int(shape.outline.size()));
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderFillRects(renderer, shape.fill.data(), int(shape.fill.size()));
}

void drawPointer(SDL_Surface *surface, const WindowView &v, int x, int y) {
  const PointerShape shape = pointerShape(v, x, y);
  SDL_FillRects(surface, shape.outline.data(), int(shape.outline.size()),
                SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_FillRects(surface, shape.fill.data(), int(shape.fill.size()),
                SDL_MapRGB(surface->format, 255, 255, 255));
}

}  // namespace platform
