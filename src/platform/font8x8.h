// SPDX-License-Identifier: GPL-3.0-or-later
// The default 8x8 bitmap font: the PC character set as our own drawing.
#pragma once

#include <cstdint>

namespace platform {

// Eight rows of a glyph, top row first; in each row the most significant bit
// is the leftmost pixel. Codes without a drawing give a blank glyph.
const uint8_t *glyph8x8(unsigned char code);

}  // namespace platform
