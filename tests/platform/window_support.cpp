// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_support.h"

#include <cstdlib>
#include <string>

#include "platform/hosts/hosts.h"
#include "platform/keyboard.h"

namespace window_test {

void WindowHostFixture::SetUp() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  chooseDrawing();
  platform::typeAhead().clear();
  options.window = true;
  start();
}

void WindowHostFixture::start() {
  std::string error;
  host = sleptClock_ ? platform::makeWindowHostOnSleptClock(options, &error)
                     : platform::makeWindowHost(options, &error);
  ASSERT_TRUE(host) << error;
  platform::setHost(host.get());
  fb = &platform::screen();
  fb->width = 640;
  fb->height = 350;
  fb->colours = 16;
  fb->bkcolor = background;
  fb->pixels.assign(640 * 350, 0);
  ++fb->generation;
  if (!host->openScreen()) GTEST_SKIP() << "SDL offscreen video not available";
  opened();
}

void WindowHostFixture::restartOnSleptClock() {
  host->closeScreen();
  host->finish(0);
  sleptClock_ = true;
  start();
}

void WindowHostFixture::TearDown() {
  if (host) {
    host->closeScreen();
    host->finish(0);
  }
  platform::setHost(nullptr);
  platform::typeAhead().clear();
  fb->width = fb->height = 0;
  fb->pixels.clear();
}

void WindowHostFixture::chooseDrawing() {
  unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  setenv("SDL_RENDER_DRIVER", "software", 1);
}

SDL_Window *theWindow() {
  SDL_Window *window = SDL_GetKeyboardFocus();
  for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
  return window;
}

uint32_t windowPixel(int x, int y) {
  SDL_Window *window = theWindow();
  if (!window) return 0xDEADBEEF;
  if (SDL_Renderer *renderer = SDL_GetRenderer(window)) {
    const SDL_Rect r{x, y, 1, 1};
    uint32_t pixel = 0;
    if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0)
      return 0xDEADBEEF;
    return pixel & 0xFFFFFF;
  }
  SDL_Surface *s = SDL_GetWindowSurface(window);
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 4)
    return 0xDEADBEEF;
  const uint32_t v = *reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(s->pixels) +
                                                         size_t(y) * s->pitch + size_t(x) * 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

}  // namespace window_test
