// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's screen: the SDL window, and the framebuffer shown in it
// as a sharply scaled 4:3 picture between black bars (window_scaler.h), with
// the pointer and the on-screen keys over it.
//
// Two ways to the screen: with a GPU, a renderer that copies a texture of
// the scaled picture; without one, the picture scaled straight into the
// window's own surface, only where the screen changed, and no OpenGL loaded.
// The window is shown by the first present, with its picture already in it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/hosts/touch_keys.h"
#include "platform/hosts/window_clock.h"
#include "platform/hosts/window_mouse.h"
#include "platform/hosts/window_scaler.h"
#include "platform/options.h"

namespace platform {

// The on-screen keys as the input side has them: which show, and the one lit
// (-1: none).
struct TouchKeysLook {
  TouchKeysShown shown = TouchKeysShown::kNone;
  int pressed = -1;
};

class WindowPresenter {
 public:
  WindowPresenter(const Options &options, const WindowClock &clock)
      : options_(options), clock_(clock) {}
  WindowPresenter(const WindowPresenter &) = delete;
  WindowPresenter &operator=(const WindowPresenter &) = delete;
  ~WindowPresenter() { close(); }

  // Makes the window (hidden until its first present); false with problem()
  // saying why when there is no display or no window.
  bool open();
  void close();
  bool isOpen() const { return window_ != nullptr; }
  const std::string &problem() const { return problem_; }
  // Whether SDL's event wait sleeps until an event comes with this video
  // driver (on the others it polls every millisecond).
  bool eventWaitWorks() const { return eventWaitWorks_; }

  // Whether the window shows something other than it should (the screen,
  // the pointer or the keys changed, or the window was uncovered), and when
  // the next present may go out: at most one a display frame.
  bool wanted(const TouchKeysLook &keys) const;
  int64_t nextFrameUs() const { return lastPresentUs_ + frameUs_; }
  void present(const TouchKeysLook &keys);

  // Where the picture and the keys are in the window now.
  WindowView view(const TouchKeysLook &keys, TouchLayout *layout = nullptr) const;

  // What the window system reported: the window uncovered or shown again;
  // minimised or hidden (nothing is presented until it shows again); a new
  // size; the renderer's textures lost.
  void exposed();
  void hidden() { visible_ = false; }
  void resized();
  void renderTargetsLost();

 private:
  // What the keys on the screen look like: the picture's place, the keys
  // shown and the one lit.
  struct KeysState {
    PictureRect picture;
    size_t keys = 0;
    int pressed = -1;
    int outW = 0, outH = 0;
    bool operator==(const KeysState &o) const {
      return picture.x == o.picture.x && picture.y == o.picture.y && picture.w == o.picture.w &&
             picture.h == o.picture.h && keys == o.keys && pressed == o.pressed && outW == o.outW &&
             outH == o.outH;
    }
    bool operator!=(const KeysState &o) const { return !(*this == o); }
  };

  TouchLayout touchLayout(int outW, int outH, int winW, TouchKeysShown shown) const;
  KeysState touchKeysState(const TouchKeysLook &keys) const;
  void drawTouchKeys(SDL_Renderer *renderer, const TouchLayout &layout, int pressed);
  void drawTouchKeys(SDL_Surface *surface, const TouchLayout &layout, int pressed);
  void showWindow();
  void presentThroughRenderer(const Framebuffer &fb, bool hasPicture, const TouchKeysLook &keys);
  void presentIntoSurface(const Framebuffer &fb, bool hasPicture, const TouchKeysLook &keys);
  static void fillBars(SDL_Surface *surface, const PictureRect &r);
  void scaleInto(SDL_Surface *surface, const PictureRect &r, const PictureRect &part);
  static void colourTable(const Framebuffer &fb, uint32_t lut[256]);
  bool updateTexture(const Framebuffer &fb, const PictureRect &r);

  const Options &options_;
  const WindowClock &clock_;
  std::string problem_;
  KeysState shownKeys_;

  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  SDL_Texture *texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  uint64_t textureGeneration_ = 0;
  std::vector<uint32_t> colourPixels_;  // the framebuffer in its colours
  SharpScaler scaler_;
  bool shown_ = false;   // the window has been shown (by its first present)
  bool visible_ = true;  // not minimised or hidden since
  // The window surface as last presented into: the surface, its size, the
  // stored values and colours it shows, where the pointer was drawn.
  SDL_Surface *shownSurface_ = nullptr;
  int shownSurfaceW_ = 0, shownSurfaceH_ = 0;
  bool surfaceStale_ = true;  // new or resized: everything is drawn again
  std::vector<uint8_t> shownPixels_;
  int shownFbW_ = 0;
  uint32_t shownLut_[256] = {};
  std::optional<std::pair<int, int>> shownPointerAt_;
  std::vector<uint32_t> partPixels_;  // a part scaled for a surface of another format
  uint64_t shownGeneration_ = 0;
  uint64_t shownPointer_ = 0;  // the mouse driver's pointer generation last shown
  bool exposed_ = false;
  bool fullScreenPending_ = false;
  bool eventWaitWorks_ = false;
  int64_t lastPresentUs_ = 0;
  int64_t frameUs_ = 1000000 / 60;
};

}  // namespace platform
