// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/browser_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

namespace {

KeyStroke extended(uint8_t scanCode) {
  return KeyStroke{0, scanCode};
}

// Keys without a character, by their DOM key value. The keypad's keys give
// these same values with Num Lock off and digits with it on.
std::optional<uint8_t> navigationScan(std::string_view key) {
  struct Named {
    const char *key;
    uint8_t scan;
  };
  static constexpr Named kKeys[] = {
      {"ArrowUp", scan::kUp},       {"ArrowDown", scan::kDown}, {"ArrowLeft", scan::kLeft},
      {"ArrowRight", scan::kRight}, {"Home", scan::kHome},      {"End", scan::kEnd},
      {"PageUp", scan::kPgUp},      {"PageDown", scan::kPgDn},  {"Insert", scan::kInsert},
      {"Delete", scan::kDelete},    {"F11", scan::kF11},        {"F12", scan::kF12},
  };
  for (const Named &k : kKeys)
    if (key == k.key) return k.scan;
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10) return uint8_t(scan::kF1 + n - 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> domKeyDown(std::string_view key, std::string_view code, int modifiers) {
  // AltGr arrives as Ctrl+Alt on some systems; it types characters and is no chord.
  const bool altGraph = (modifiers & dom_modifier::kAltGraph) ||
                        ((modifiers & dom_modifier::kCtrl) && (modifiers & dom_modifier::kAlt));
  const bool ctrl = (modifiers & dom_modifier::kCtrl) && !altGraph;
  const bool shift = modifiers & dom_modifier::kShift;
  if (key == "Escape") return KeyStroke{27, scan::kEsc};
  if (key == "Enter") return KeyStroke{uint8_t(ctrl ? 10 : 13), scan::kEnter};
  if (key == "Backspace") return KeyStroke{uint8_t(ctrl ? 127 : 8), scan::kBackspace};
  if (key == "Tab") return shift ? extended(scan::kTab) : KeyStroke{9, scan::kTab};
  if (auto s = navigationScan(key)) return extended(*s);
  if (ctrl) {
    // The letter the layout puts on the key, as the window host takes it; on
    // layouts without Latin letters, the letter of the key's US place.
    char letter = 0;
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
      letter = char(std::tolower(static_cast<unsigned char>(key[0])));
    else if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
      letter = char(code[3] - 'A' + 'a');
    if (!letter) return std::nullopt;  // other chords type nothing
    return KeyStroke{uint8_t(letter - 'a' + 1), usScanCode(letter)};
  }
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    if (c >= 0x20 && c <= 0x7E) return KeyStroke{c, usScanCode(char(c))};
  }
  return std::nullopt;
}

void BrowserPointer::handle(Kind kind, int id, bool touch, double fx, double fy, int buttons,
                            int fbW, int fbH) {
  if (fbW <= 0 || fbH <= 0) return;
  const int x = int(std::clamp(std::floor(fx * fbW), 0.0, double(fbW - 1)));
  const int y = int(std::clamp(std::floor(fy * fbH), 0.0, double(fbH - 1)));
  if (!touch) {
    gestures_.mouse(x, y, kind == Cancel ? 0 : buttons);
    return;
  }
  switch (kind) {
    case Down:
      gestures_.fingerDown(id, x, y);
      break;
    case Move:
      gestures_.fingerMove(id, x, y);
      break;
    case Up:
    case Cancel:
      gestures_.fingerUp(id, kind == Up, x, y);
      break;
  }
}

}  // namespace platform
