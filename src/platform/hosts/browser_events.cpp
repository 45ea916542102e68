// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/browser_events.h"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/hosts/touch_keys.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace platform {

namespace {

// (Kept as written: the C++ formatter would split JavaScript operators.)
// clang-format off

// Wakes a sleeping jsSleep (called from input handlers while it sleeps).
// The program no longer waits at a prompt from this moment, though it runs
// only once the browser resumes it: the page is told at once, so that a key
// or a pointer report that the program handles quickly is never taken for
// the prompt it came back to.
EM_JS(void, jsWake, (), {
  if (!Module.owlWake) return;
  if (Module.owlKeyWait) Module.owlKeyWait(false);
  Module.owlWake(true);
});

EM_JS(void, jsToggleFullScreen, (), {
  if (Module.owlToggleFullScreen) Module.owlToggleFullScreen();
});

// clang-format on

}  // namespace

BrowserEvents *BrowserEvents::current = nullptr;

BrowserEvents::BrowserEvents() {
  current = this;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 0, &BrowserEvents::onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 0, &BrowserEvents::onKey);
}

BrowserEvents::~BrowserEvents() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
  if (current == this) current = nullptr;
}

void BrowserEvents::pointer(int kind, int id, bool touch, double fx, double fy, int buttons) {
  const Framebuffer &fb = screen();
  pointer_.handle(BrowserPointer::Kind(kind), id, touch, fx, fy, buttons, fb.width, fb.height);
  jsWake();
}

EM_BOOL BrowserEvents::onKey(int type, const EmscriptenKeyboardEvent *e, void *self) {
  return static_cast<BrowserEvents *>(self)->key(type, *e);
}

// True when the page must not do what the browser would do with the key.
bool BrowserEvents::key(int type, const EmscriptenKeyboardEvent &e) {
  const std::string_view key = e.key;
  if (key == "F11") {
    // Full screen, as F11 does in a browser, but of the picture alone.
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e.repeat) jsToggleFullScreen();
    return true;
  }
  // The menu key, and Alt alone (which some browsers take to their menu
  // bar), type nothing here and would open a menu over the program.
  if (key == "ContextMenu" || key == "Alt") return true;
  const int mods = (e.ctrlKey ? dom_modifier::kCtrl : 0) | (e.shiftKey ? dom_modifier::kShift : 0) |
                   (e.altKey ? dom_modifier::kAlt : 0);
  if (e.metaKey) return false;  // the system's own chords
  const auto stroke = domKeyDown(key, e.code, mods);
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && stroke) {
    typeAhead().push(*stroke);
    jsWake();
  }
  // Keys the program takes, and Ctrl chords (which type nothing here), are
  // kept from the browser: no Backspace going back, no Tab moving the
  // focus, no space scrolling, no F-key actions, no Ctrl+letter shortcuts
  // where the browser lets a page keep them.
  return stroke.has_value() || e.ctrlKey;
}

}  // namespace platform

// Called by the page.
extern "C" {

// A pointer event on the canvas: kind 0 down, 1 move, 2 up, 3 cancel; the
// position as fractions across the picture; DOM buttons.
EMSCRIPTEN_KEEPALIVE void owl_pointer(int kind, int id, int touch, double fx, double fy,
                                      int buttons) {
  if (platform::BrowserEvents::current)
    platform::BrowserEvents::current->pointer(kind, id, touch != 0, fx, fy, buttons);
}

// A key of the on-screen keyboard (touch_keys.h): its stroke goes into the
// type-ahead buffer and wakes the program, as the physical key's does.
EMSCRIPTEN_KEEPALIVE void owl_touch_key(int ascii, int scan) {
  if (!platform::BrowserEvents::current) return;
  platform::typeAhead().push(platform::KeyStroke{uint8_t(ascii), uint8_t(scan)});
  platform::jsWake();
}

// Whether the program has the mouse (Easy Draw): the page then shows Esc alone.
EMSCRIPTEN_KEEPALIVE int owl_mouse_wanted() {
  return platform::mouseDriver().handlerInstalled() ? 1 : 0;
}

// Lays the page out (touch_keys.h), in CSS pixels: shown 0 no keys, 1 all,
// 2 Esc alone; spare: the Full screen button's size (0 x 0: not shown).
// Returns the number of keys; owl_touch_value reads the layout.
static platform::TouchLayout touchLayout;
EMSCRIPTEN_KEEPALIVE int owl_touch_layout(int viewW, int viewH, int minKey, int shown, int spareW,
                                          int spareH) {
  platform::TouchLayoutRequest r;
  r.viewW = viewW;
  r.viewH = viewH;
  r.minKey = minKey;
  r.shown = shown == 1   ? platform::TouchKeysShown::kAll
            : shown == 2 ? platform::TouchKeysShown::kEscOnly
                         : platform::TouchKeysShown::kNone;
  r.spareW = spareW;
  r.spareH = spareH;
  touchLayout = platform::layoutTouchKeys(r);
  return int(touchLayout.keys.size());
}

// item -1: the picture, -2: the spare control, 0..: a key; field 0..3: x, y,
// w, h; a key's 4: its character code, 5: its scan code, 6 on: its label's
// characters (0 past the end).
EMSCRIPTEN_KEEPALIVE int owl_touch_value(int item, int field) {
  const platform::TouchLayout &l = touchLayout;
  if (item < -2 || item >= int(l.keys.size())) return 0;
  const platform::PictureRect &r = item == -1   ? l.picture
                                   : item == -2 ? l.spare
                                                : l.keys[size_t(item)].rect;
  switch (field) {
    case 0:
      return r.x;
    case 1:
      return r.y;
    case 2:
      return r.w;
    case 3:
      return r.h;
    default:
      break;
  }
  if (item < 0) return 0;
  const platform::TouchKey &k = l.keys[size_t(item)];
  if (field == 4) return k.stroke.ascii;
  if (field == 5) return k.stroke.scan;
  const std::string_view label = k.label;
  const size_t i = size_t(field - 6);
  return i < label.size() ? label[i] : 0;
}

}  // extern "C"
