// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/framebuffer.h"

namespace platform {

Framebuffer &screen() {
  static Framebuffer fb;
  return fb;
}

uint32_t standardRgb(int colour) {
  static constexpr uint32_t kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return kPalette[colour & 15];
}

uint32_t displayedRgb(const Framebuffer &fb, uint8_t index) {
  if (fb.colours <= 2) {
    // Two-colour displays: 1 is the foreground (white); 0 shows the background
    // colour on CGA but stays black on a monochrome display.
    if (index & 1) return 0xFFFFFF;
    return fb.monochrome ? 0x000000 : standardRgb(fb.bkcolor);
  }
  if (index == 0) return standardRgb(fb.bkcolor);
  return standardRgb(index);
}

double pixelAspect(const Framebuffer &fb) {
  if (fb.width <= 0 || fb.height <= 0) return 1.0;
  // The whole framebuffer fills a 4:3 picture, so a pixel is
  // (3 / height) / (4 / width) as tall as it is wide.
  return (static_cast<double>(fb.width) / fb.height) * 3.0 / 4.0;
}

}  // namespace platform
