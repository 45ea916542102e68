// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's input: SDL's event queue read empty, with keys going
// into the type-ahead buffer (window_keys.h), the mouse and fingers to the
// mouse driver (window_mouse.h), taps and clicks on the on-screen keys
// (touch_keys.h) typed as keys, and what the window system and the audio
// system report passed on to the screen and the speaker.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/touch_keys.h"
#include "platform/hosts/window_audio.h"
#include "platform/hosts/window_clock.h"
#include "platform/hosts/window_keys.h"
#include "platform/hosts/window_mouse.h"
#include "platform/hosts/window_presenter.h"
#include "platform/options.h"

namespace platform {

class WindowEvents {
 public:
  WindowEvents(const Options &options, const WindowClock &clock)
      : options_(options), clock_(clock) {}

  // Handles every event waiting. Throws QuitRequest when the window is
  // closed or the program is asked to quit.
  void pump(WindowPresenter &presenter, WindowAudio &audio);

  // What taps on the picture type (Host::setTapAreas).
  void setTapAreas(const std::vector<TapArea> &areas) { mouse_.setTapAreas(areas); }

  // The on-screen keys: which show, and the one lit.
  TouchKeysLook keysLook() const { return {touchKeysShown(), pressedKey_}; }
  // A key lit by a tap stays lit a moment at least; flashEndsUs is when a
  // key whose finger has lifted goes out (INT64_MAX: none is waiting to),
  // and endFlash puts it out once that time has come.
  int64_t flashEndsUs() const;
  void endFlash(int64_t nowUs);

 private:
  TouchKeysShown touchKeysShown() const;
  bool touchKeyFinger(const SDL_Event &e, const WindowView &v, const TouchLayout &layout);
  bool touchKeyClick(const SDL_Event &e, const WindowView &v, const TouchLayout &layout);
  void pressKey(const TouchLayout &layout, int key);

  const Options &options_;
  const WindowClock &clock_;
  KeyTranslator keys_;
  WindowMouse mouse_;
  // The on-screen keyboard: whether a finger or a key came yet, whether the
  // first was a finger and no key came since, the fingers kept from the
  // mouse (down on a key or between keys), and the key lit (and whether its
  // finger is still down).
  bool inputSeen_ = false;
  bool touchSeen_ = false;
  std::vector<int64_t> keyFingers_;
  int pressedKey_ = -1;
  bool pressedHeld_ = false;
  bool pressedByMouse_ = false;  // lit by a click, not a finger
  bool clickOnKeys_ = false;     // the left button went down on the keys
  int64_t pressedFinger_ = 0;
  int64_t pressedUntilUs_ = 0;
};

}  // namespace platform
