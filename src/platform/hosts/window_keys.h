// SPDX-License-Identifier: GPL-3.0-or-later
// SDL keyboard events turned into keys as a PC's BIOS buffers them: printable
// characters with the US scan code of their key, Esc, Enter, Backspace and Tab
// as their control codes, Ctrl+letter as 1..26, and the keys without a
// character (arrows, F1..F12, Home, End, PgUp, PgDn, Insert, Delete) as
// character 0 with their scan code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

class KeyTranslator {
 public:
  // A key going down, or repeating while held. Gives the key for keys that
  // have no text of their own; printable keys come through text() instead.
  std::optional<KeyStroke> keyDown(SDL_Keycode sym, uint16_t mod);
  void keyUp(uint16_t mod) { mod_ = mod; }
  // The window lost the keyboard: modifiers let go meanwhile are never
  // reported, so none counts as held until a key event says so again.
  void releaseModifiers() { mod_ = 0; }
  // Text typed (UTF-8). Characters outside printable ASCII have no key on the
  // PC's US keyboard and are dropped, as is text typed with Ctrl held (the
  // chord already gave its control code).
  std::vector<KeyStroke> text(const char *utf8) const;

 private:
  uint16_t mod_ = 0;  // modifiers as of the last key event
};

}  // namespace platform
