// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/window_keys.h"

namespace platform {

namespace {

KeyStroke extended(uint8_t scanCode) {
  return KeyStroke{0, scanCode};
}

// Keys without a character, by keycode. The keypad's own arrows and editing
// keys count only with Num Lock off; with it on they type digits.
std::optional<uint8_t> navigationScan(SDL_Keycode sym, bool numLock) {
  switch (sym) {
    case SDLK_UP:
      return scan::kUp;
    case SDLK_DOWN:
      return scan::kDown;
    case SDLK_LEFT:
      return scan::kLeft;
    case SDLK_RIGHT:
      return scan::kRight;
    case SDLK_HOME:
      return scan::kHome;
    case SDLK_END:
      return scan::kEnd;
    case SDLK_PAGEUP:
      return scan::kPgUp;
    case SDLK_PAGEDOWN:
      return scan::kPgDn;
    case SDLK_INSERT:
      return scan::kInsert;
    case SDLK_DELETE:
      return scan::kDelete;
    case SDLK_F11:
      return scan::kF11;
    case SDLK_F12:
      return scan::kF12;
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return uint8_t(scan::kF1 + (sym - SDLK_F1));
  if (!numLock) {
    switch (sym) {
      case SDLK_KP_8:
        return scan::kUp;
      case SDLK_KP_2:
        return scan::kDown;
      case SDLK_KP_4:
        return scan::kLeft;
      case SDLK_KP_6:
        return scan::kRight;
      case SDLK_KP_7:
        return scan::kHome;
      case SDLK_KP_1:
        return scan::kEnd;
      case SDLK_KP_9:
        return scan::kPgUp;
      case SDLK_KP_3:
        return scan::kPgDn;
      case SDLK_KP_0:
        return scan::kInsert;
      case SDLK_KP_PERIOD:
        return scan::kDelete;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

namespace {
// Ctrl held as a chord. AltGr arrives as Ctrl+Right Alt on some systems; it
// types characters and is no chord.
bool ctrlChord(uint16_t mod) {
  return (mod & KMOD_CTRL) && !(mod & KMOD_RALT);
}
}  // namespace

std::optional<KeyStroke> KeyTranslator::keyDown(SDL_Keycode sym, uint16_t mod) {
  mod_ = mod;
  const bool ctrl = ctrlChord(mod);
  const bool shift = mod & KMOD_SHIFT;
  switch (sym) {
    case SDLK_ESCAPE:
      return KeyStroke{27, scan::kEsc};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyStroke{uint8_t(ctrl ? 10 : 13), scan::kEnter};
    case SDLK_BACKSPACE:
      return KeyStroke{uint8_t(ctrl ? 127 : 8), scan::kBackspace};
    case SDLK_TAB:
      return shift ? extended(scan::kTab) : KeyStroke{9, scan::kTab};
    default:
      break;
  }
  if (auto s = navigationScan(sym, mod & KMOD_NUM)) return extended(*s);
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    const char letter = char('a' + (sym - SDLK_a));
    return KeyStroke{uint8_t(sym - SDLK_a + 1), usScanCode(letter)};
  }
  return std::nullopt;
}

std::vector<KeyStroke> KeyTranslator::text(const char *utf8) const {
  std::vector<KeyStroke> keys;
  if (ctrlChord(mod_)) return keys;
  for (const char *p = utf8; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) continue;  // multi-byte characters are all >= 0x80
    keys.push_back(KeyStroke{c, usScanCode(char(c))});
  }
  return keys;
}

}  // namespace platform
