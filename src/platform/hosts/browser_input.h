// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host's input, as plain code that the native tests can drive:
// DOM keyboard events turned into keys as the PC's BIOS buffers them (the
// same keys the window host gives), and DOM pointer events (mouse, pen and
// touch) turned into the mouse driver's news in framebuffer coordinates.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/hosts/pointer_gestures.h"
#include "platform/keyboard.h"

namespace platform {

// Modifier bits of a DOM keyboard event.
namespace dom_modifier {
constexpr int kCtrl = 1, kShift = 2, kAlt = 4, kAltGraph = 8;
}

// The key a DOM keydown gives (KeyboardEvent.key and .code), or none:
// printable ASCII characters with the US scan code of their key; Esc, Enter,
// Backspace and Tab as their control codes (Shift+Tab extended); Ctrl+letter
// as 1..26; arrows, F1..F12, Home, End, PgUp, PgDn, Insert and Delete as
// character 0 with their scan code. Modifier keys alone, dead keys and
// characters outside ASCII give none.
std::optional<KeyStroke> domKeyDown(std::string_view key, std::string_view code, int modifiers);

// DOM pointer events (pointerdown, move, up, cancel), positions as fractions
// (0..1) across the picture, to the shared gestures (pointer_gestures.h).
// A mouse or pen reports its buttons as the DOM does (1 left, 2 right,
// 4 middle: the mouse driver's bits too); touches are fingers.
class BrowserPointer {
 public:
  enum Kind { Down, Move, Up, Cancel };
  void handle(Kind kind, int pointerId, bool touch, double fx, double fy, int buttons,
              int framebufferW, int framebufferH);
  // What taps on the picture type (Host::setTapAreas).
  void setTapAreas(const std::vector<TapArea> &areas) { gestures_.setTapAreas(areas); }

 private:
  PointerGestures gestures_;
};

}  // namespace platform
