// SPDX-License-Identifier: GPL-3.0-or-later
// The screen as the graphics library stores it: one byte per pixel holding
// the colour index, at the display's own size, with the palette kept apart.
// Hosts read it to present, capture and dump frames.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

enum class Display { Ega, Vga, Cga, Mcga, Herc, None };

struct Framebuffer {
  int width = 0;
  int height = 0;
  int colours = 16;             // 16 on EGA, 2 on CGA and Hercules
  bool monochrome = false;      // Hercules: no colour at all, background stays black
  int bkcolor = 0;              // standard colour that index 0 shows
  std::vector<uint8_t> pixels;  // width * height stored indices, 0 .. colours-1
  uint64_t generation = 0;      // bumped on every change, so hosts present only when needed
};

// The one screen, valid between initgraph and closegraph (width 0 otherwise).
Framebuffer &screen();

// 0xRRGGBB that a stored pixel value shows on the screen's display.
uint32_t displayedRgb(const Framebuffer &fb, uint8_t index);

// The standard 16-colour palette as 0xRRGGBB.
uint32_t standardRgb(int colour);

// Pixel aspect of the display: height of a pixel over its width, as the
// display shows its framebuffer on a 4:3 picture.
double pixelAspect(const Framebuffer &fb);

}  // namespace platform
