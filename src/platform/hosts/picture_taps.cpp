// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/picture_taps.h"

#include "platform/mouse.h"
#include "platform/random.h"

namespace platform {

std::optional<KeyStroke> PictureTaps::keyAt(int x, int y) const {
  for (const TapArea &a : areas_) {
    if (x < a.left || x > a.right || y < a.top || y > a.bottom) continue;
    if (!a.randomLetter) return a.key;
    // 0..32767 spread evenly over the 26 letters.
    const char letter = char('a' + nextRandom() * 26 / 32768);
    return KeyStroke{uint8_t(letter), usScanCode(letter)};
  }
  return std::nullopt;
}

bool PictureTaps::tap(int x, int y) const {
  // While the program has the mouse (Easy Draw), the picture is for drawing.
  if (mouseDriver().handlerInstalled()) return false;
  const std::optional<KeyStroke> k = keyAt(x, y);
  if (!k) return false;
  typeAhead().push(*k);
  return true;
}

}  // namespace platform
