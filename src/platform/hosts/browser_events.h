// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host's input: keys from the whole page into the type-ahead
// buffer (browser_input.h translates them), pointer events on the canvas to
// the mouse driver, the on-screen keys (touch_keys.h) typed as keys, each
// waking a program that sleeps. The page calls the owl_* functions here.
#pragma once

#include <emscripten/html5.h>

#include <vector>

#include "platform/hosts/browser_input.h"

namespace platform {

class BrowserEvents {
 public:
  BrowserEvents();
  ~BrowserEvents();
  BrowserEvents(const BrowserEvents &) = delete;
  BrowserEvents &operator=(const BrowserEvents &) = delete;

  // A pointer event from the page (see owl_pointer).
  void pointer(int kind, int id, bool touch, double fx, double fy, int buttons);
  // What a tap on the picture types (keyboard.h's tap areas).
  void setTapAreas(const std::vector<TapArea> &areas) { pointer_.setTapAreas(areas); }

  // The one that takes the page's input (null when no host runs).
  static BrowserEvents *current;

 private:
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent *e, void *self);
  bool key(int type, const EmscriptenKeyboardEvent &e);

  BrowserPointer pointer_;
};

}  // namespace platform
