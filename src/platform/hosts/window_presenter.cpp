// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/window_presenter.h"

#include <algorithm>
#include <climits>

#include "platform/hosts/window_video.h"
#include "platform/mouse.h"

namespace platform {

namespace {

constexpr const char *kTitle = "Happy Owl";
// The on-screen keys: the smallest a key may be, in window coordinates (which
// are about CSS pixels).
constexpr int kMinTouchKey = 48;
constexpr int kPictureW = 640, kPictureH = 480;

}  // namespace

bool WindowPresenter::open() {
  if (window_) close();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      problem_ = noVideoReason(SDL_GetError());
      return false;
    }
    if (!showsOnAScreen()) {
      problem_ = noVideoReason("SDL found no video driver that shows a picture");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    eventWaitWorks_ = hasEventWait(SDL_GetCurrentVideoDriver());
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // crisp pixels
  const bool fullScreen = !options_.window;
  if (fullScreen) SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");

  int w = kPictureW * 2, h = kPictureH * 2;
  SDL_DisplayMode desktop;
  if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    // Created at the desktop's size, so the window covers the screen even
    // where no window manager carries out the full-screen request.
    w = desktop.w;
    h = desktop.h;
  }
  SDL_Rect usable;
  if (!fullScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // Twice the picture if it fits (leaving room for the title bar), else
    // the largest 4:3 window that does.
    if (w > usable.w || h > usable.h - 64) {
      const PictureRect r = pictureRect(usable.w, std::max(usable.h - 64, 240));
      w = std::max(r.w, 320);
      h = std::max(r.h, 240);
    }
  }
  // Full screen is asked for after the first picture is shown: on X11 SDL
  // then waits up to 100 ms for a window manager to answer, which would
  // otherwise keep the first picture back. The window stays hidden until
  // then, so that it appears with its picture rather than blank.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                       (fullScreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
  fullScreenPending_ = fullScreen;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    problem_ = std::string("SDL could not create a window: ") + SDL_GetError();
    return false;
  }
  // The GPU's renderer where there is one (or where a renderer is asked
  // for by name); where drawing would happen on the CPU anyway (or where
  // the window surface is asked for), the window's own surface, with no
  // OpenGL loaded at all.
  const bool rendererAsked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  const bool surfaceAsked = !SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE);
  if (rendererAsked || (!surfaceAsked && !noGpuDevice())) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && !rendererAsked && drawsInSoftware(renderer_)) {
      // The window was made for OpenGL; a new one is drawn without it.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_DestroyWindow(window_);
      window_ =
          SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
      if (!window_) {
        problem_ = std::string("SDL could not create a window: ") + SDL_GetError();
        return false;
      }
    }
    if (!renderer_ && rendererAsked) {
      problem_ = std::string("SDL could not draw into the window: ") + SDL_GetError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
  }
  if (!renderer_) {
    // Made now, while the window is hidden, so that the first present
    // only scales and shows.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_)) {
      problem_ = std::string("SDL could not draw into the window: ") + SDL_GetError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
  }
  if (fullScreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_DisplayMode mode;
  frameUs_ = 1000000 / 60;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    frameUs_ = 1000000 / mode.refresh_rate;
  SDL_StartTextInput();
  exposed_ = true;
  visible_ = true;
  shown_ = false;
  surfaceStale_ = true;
  lastPresentUs_ = INT64_MIN / 2;
  return true;
}

void WindowPresenter::close() {
  if (!window_) return;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shownSurface_ = nullptr;
  shownPixels_.clear();
  shownPointerAt_.reset();
  if (!options_.window) SDL_ShowCursor(SDL_ENABLE);
}

void WindowPresenter::exposed() {
  exposed_ = true;
  visible_ = true;
}

// SDL makes the window's surface again at the new size.
void WindowPresenter::resized() {
  exposed_ = true;
  surfaceStale_ = true;
}

// Some renderers lose their textures' contents (or the textures themselves)
// when the display changes: they are made again.
void WindowPresenter::renderTargetsLost() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  exposed_ = true;
}

bool WindowPresenter::wanted(const TouchKeysLook &keys) const {
  // A window not yet shown is presented whatever was reported about it:
  // its first present is what shows it.
  return window_ && (visible_ || !shown_) &&
         (exposed_ || screen().generation != shownGeneration_ ||
          mouseDriver().pointerGeneration() != shownPointer_ || touchKeysState(keys) != shownKeys_);
}

TouchLayout WindowPresenter::touchLayout(int outW, int outH, int winW, TouchKeysShown shown) const {
  TouchLayoutRequest r;
  r.viewW = outW;
  r.viewH = outH;
  // A high-density screen has more output pixels than window coordinates.
  r.minKey = winW > 0 && outW > winW ? kMinTouchKey * outW / winW : kMinTouchKey;
  r.shown = shown;
  return layoutTouchKeys(r);
}

WindowPresenter::KeysState WindowPresenter::touchKeysState(const TouchKeysLook &keys) const {
  TouchLayout layout;
  const WindowView v = view(keys, &layout);
  return KeysState{v.picture, layout.keys.size(), keys.pressed, v.outW, v.outH};
}

void WindowPresenter::drawTouchKeys(SDL_Renderer *renderer, const TouchLayout &layout,
                                    int pressed) {
  for (const TouchPaint &p : paintTouchKeys(layout, pressed)) {
    SDL_SetRenderDrawColor(renderer, Uint8(p.rgb >> 16), Uint8(p.rgb >> 8), Uint8(p.rgb), 255);
    const SDL_Rect r{p.rect.x, p.rect.y, p.rect.w, p.rect.h};
    SDL_RenderFillRect(renderer, &r);
  }
}

void WindowPresenter::drawTouchKeys(SDL_Surface *surface, const TouchLayout &layout, int pressed) {
  for (const TouchPaint &p : paintTouchKeys(layout, pressed)) {
    const SDL_Rect r{p.rect.x, p.rect.y, p.rect.w, p.rect.h};
    SDL_FillRect(surface, &r,
                 SDL_MapRGB(surface->format, Uint8(p.rgb >> 16), Uint8(p.rgb >> 8), Uint8(p.rgb)));
  }
}

// Where the picture is: the largest 4:3 rectangle of the output, beside the on-screen keys when
// they show.
WindowView WindowPresenter::view(const TouchKeysLook &keys, TouchLayout *layout) const {
  WindowView v;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &v.outW, &v.outH);
  } else if (SDL_Surface *s = SDL_GetWindowSurface(window_)) {
    v.outW = s->w;
    v.outH = s->h;
  }
  SDL_GetWindowSize(window_, &v.winW, &v.winH);
  TouchLayout own;
  if (!layout) layout = &own;
  *layout = touchLayout(v.outW, v.outH, v.winW, keys.shown);
  v.picture = layout->picture;
  v.fbW = screen().width;
  v.fbH = screen().height;
  return v;
}

void WindowPresenter::present(const TouchKeysLook &keys) {
  const Framebuffer &fb = screen();
  const bool hasPicture =
      fb.width > 0 && fb.height > 0 && fb.pixels.size() >= size_t(fb.width) * fb.height;
  if (renderer_)
    presentThroughRenderer(fb, hasPicture, keys);
  else
    presentIntoSurface(fb, hasPicture, keys);
  // In a window the system's cursor stands in for the pointer while the
  // program shows none.
  const bool systemCursor = options_.window && !mouseDriver().pointerVisible();
  if (SDL_ShowCursor(SDL_QUERY) != (systemCursor ? SDL_ENABLE : SDL_DISABLE))
    SDL_ShowCursor(systemCursor ? SDL_ENABLE : SDL_DISABLE);
  shownPointer_ = mouseDriver().pointerGeneration();
  shownGeneration_ = fb.generation;
  shownKeys_ = touchKeysState(keys);
  exposed_ = false;
  if (fullScreenPending_) {
    fullScreenPending_ = false;
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // A child's key-mashing must not switch away from the program.
    SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  }
  lastPresentUs_ = clock_.nowUs();
}

// Shows the window the first time, just before its first picture goes out.
void WindowPresenter::showWindow() {
  if (shown_) return;
  shown_ = true;
  SDL_ShowWindow(window_);
}

void WindowPresenter::presentThroughRenderer(const Framebuffer &fb, bool hasPicture,
                                             const TouchKeysLook &keys) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  TouchLayout layout;
  const WindowView v = view(keys, &layout);
  if (hasPicture) {
    if (updateTexture(fb, v.picture)) {
      const SDL_Rect dst{v.picture.x, v.picture.y, v.picture.w, v.picture.h};
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
      const MouseDriver &mouse = mouseDriver();
      if (mouse.pointerVisible()) drawPointer(renderer_, v, mouse.x(), mouse.y());
    }
  }
  drawTouchKeys(renderer_, layout, keys.pressed);
  showWindow();
  SDL_RenderPresent(renderer_);
}

// Scales the framebuffer straight into the window's surface: all of it
// when the surface is new or the colours changed, otherwise only the part
// that changed since the last present (with the pointer's old and new
// places), and sends only that part to the screen.
void WindowPresenter::presentIntoSurface(const Framebuffer &fb, bool hasPicture,
                                         const TouchKeysLook &keys) {
  SDL_Surface *surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (surface != shownSurface_ || surface->w != shownSurfaceW_ || surface->h != shownSurfaceH_) {
    surfaceStale_ = true;
    shownSurface_ = surface;
    shownSurfaceW_ = surface->w;
    shownSurfaceH_ = surface->h;
  }
  TouchLayout layout;
  const WindowView v = view(keys, &layout);
  const PictureRect &r = v.picture;
  const MouseDriver &mouse = mouseDriver();
  const bool pointer = hasPicture && mouse.pointerVisible();
  // The on-screen keys: drawn again when one lights or goes out, and all
  // of the window when they come, go or move the picture.
  const KeysState keysNow = touchKeysState(keys);
  const bool keysChanged = keysNow != shownKeys_;
  KeysState unlit = keysNow;
  unlit.pressed = shownKeys_.pressed;
  if (unlit != shownKeys_) surfaceStale_ = true;

  // Which framebuffer pixels to scale again: [x0, x1) x [y0, y1).
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  auto include = [&](int ax, int ay, int bx, int by) {
    x0 = std::min(x0, ax);
    y0 = std::min(y0, ay);
    x1 = std::max(x1, bx);
    y1 = std::max(y1, by);
  };
  bool all = surfaceStale_ || !hasPicture;
  if (hasPicture) {
    uint32_t lut[256];
    colourTable(fb, lut);
    if (!std::equal(lut, lut + 256, shownLut_) || shownPixels_.size() != fb.pixels.size() ||
        fb.width != shownFbW_) {
      all = true;
      std::copy(lut, lut + 256, shownLut_);
    }
    if (all) {
      include(0, 0, fb.width, fb.height);
    } else {
      for (int y = 0; y < fb.height; ++y) {
        const uint8_t *now = fb.pixels.data() + size_t(y) * fb.width;
        const uint8_t *was = shownPixels_.data() + size_t(y) * fb.width;
        if (std::equal(now, now + fb.width, was)) continue;
        int a = 0, b = fb.width;
        while (now[a] == was[a]) ++a;
        while (now[b - 1] == was[b - 1]) --b;
        include(a, y, b, y + 1);
      }
    }
    if (shownPointerAt_) {
      const auto [px, py] = *shownPointerAt_;
      include(px, py, px + kPointerW, py + kPointerH);
    }
    if (pointer) include(mouse.x(), mouse.y(), mouse.x() + kPointerW, mouse.y() + kPointerH);
  }

  SDL_Rect sent{0, 0, surface->w, surface->h};
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (!hasPicture)
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  else if (all)
    fillBars(surface, r);
  if (hasPicture && x0 < x1 && y0 < y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, fb.width);
    y1 = std::min(y1, fb.height);
    const PictureRect part = scaler_.covered(fb.width, fb.height, r.w, r.h, x0, y0, x1, y1);
    if (part.w > 0 && part.h > 0) {
      colourPixels_.resize(size_t(fb.width) * fb.height);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const size_t i = size_t(y) * fb.width + size_t(x);
          colourPixels_[i] = shownLut_[fb.pixels[i]];
        }
      scaleInto(surface, r, part);
      if (!all) sent = SDL_Rect{r.x + part.x, r.y + part.y, part.w, part.h};
    }
    shownPixels_ = fb.pixels;
    shownFbW_ = fb.width;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  shownPointerAt_.reset();
  if (pointer) {
    drawPointer(surface, v, mouse.x(), mouse.y());
    shownPointerAt_ = std::pair{mouse.x(), mouse.y()};
  }
  if (all || keysChanged) drawTouchKeys(surface, layout, keys.pressed);
  surfaceStale_ = false;
  showWindow();
  if (exposed_ || all || keysChanged)
    SDL_UpdateWindowSurface(window_);
  else if (sent.w > 0 && sent.h > 0)
    SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
}

// Blackens the surface around the picture r (the picture itself is
// scaled over whole, so it is not filled first).
void WindowPresenter::fillBars(SDL_Surface *surface, const PictureRect &r) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[] = {{0, 0, surface->w, r.y},
                           {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
                           {0, r.y, r.x, r.h},
                           {r.x + r.w, r.y, surface->w - r.x - r.w, r.h}};
  for (const SDL_Rect &bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
}

// The part of the picture r (in the surface at r.x, r.y) from colourPixels_.
// Straight into the surface where it holds 32-bit RGB; otherwise through a
// buffer that SDL converts into the surface's format.
void WindowPresenter::scaleInto(SDL_Surface *surface, const PictureRect &r,
                                const PictureRect &part) {
  const Framebuffer &fb = screen();
  const Uint32 format = surface->format->format;
  auto *base = static_cast<uint8_t *>(surface->pixels) + size_t(r.y + part.y) * surface->pitch;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    auto *out = reinterpret_cast<uint32_t *>(base) + (r.x + part.x);
    scaler_.scalePart(colourPixels_.data(), fb.width, fb.height, r.w, r.h, part, out,
                      size_t(surface->pitch) / 4);
    return;
  }
  partPixels_.resize(size_t(part.w) * part.h);
  scaler_.scalePart(colourPixels_.data(), fb.width, fb.height, r.w, r.h, part, partPixels_.data(),
                    size_t(part.w));
  SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_ARGB8888, partPixels_.data(), part.w * 4,
                    format, base + size_t(r.x + part.x) * surface->format->BytesPerPixel,
                    surface->pitch);
}

// The 0xFFRRGGBB colour of every stored value.
void WindowPresenter::colourTable(const Framebuffer &fb, uint32_t lut[256]) {
  const int colours = std::clamp(fb.colours, 1, 256);
  for (int i = 0; i < colours; ++i) lut[i] = 0xFF000000u | displayedRgb(fb, uint8_t(i));
  for (int i = colours; i < 256; ++i) lut[i] = lut[i % colours];  // never stored; kept harmless
}

// Makes the texture the picture at its size on the screen: the stored
// colour indices in their colours, scaled sharply (window_scaler.h); once
// per change of the screen or of the picture's size. The renderer then
// only copies it.
bool WindowPresenter::updateTexture(const Framebuffer &fb, const PictureRect &r) {
  if (r.w <= 0 || r.h <= 0) return false;
  if (!texture_ || textureW_ != r.w || textureH_ != r.h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 r.w, r.h);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureW_ = r.w;
    textureH_ = r.h;
    textureGeneration_ = fb.generation - 1;
  }
  if (textureGeneration_ == fb.generation) return true;

  uint32_t lut[256];
  colourTable(fb, lut);
  colourPixels_.resize(size_t(fb.width) * fb.height);
  for (size_t i = 0; i < colourPixels_.size(); ++i) colourPixels_[i] = lut[fb.pixels[i]];

  void *pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  scaler_.scale(colourPixels_.data(), fb.width, fb.height, static_cast<uint32_t *>(pixels), r.w,
                r.h, size_t(pitch) / 4);
  SDL_UnlockTexture(texture_);
  textureGeneration_ = fb.generation;
  return true;
}

}  // namespace platform
