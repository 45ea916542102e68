// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/message_screen.h"

#include <vector>

#include "platform/font8x8.h"
#include "platform/framebuffer.h"

namespace platform {

namespace {

// The text's lines, each broken at spaces into pieces of at most `columns`
// characters (a word longer than that is cut); empty lines are kept.
std::vector<std::string> wrap(const std::string &text, size_t columns) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (line.size() > columns) {
      size_t cut = line.rfind(' ', columns);
      if (cut == std::string::npos || cut == 0) cut = columns;
      out.push_back(line.substr(0, cut));
      line = line.substr(cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  while (!out.empty() && out.front().empty()) out.erase(out.begin());
  return out;
}

}  // namespace

void drawMessageScreen(const std::string &text) {
  Framebuffer &fb = screen();
  if (fb.width <= 0 || fb.height <= 0) return;
  const uint8_t ink = static_cast<uint8_t>(fb.colours > 1 ? fb.colours - 1 : 1);
  int size = 2;
  std::vector<std::string> lines;
  for (; size >= 1; --size) {
    const int cell = 8 * size;
    lines = wrap(text, static_cast<size_t>(fb.width / cell - 2));
    if (static_cast<int>(lines.size()) * (cell + size * 4) <= fb.height - 2 * cell) break;
  }
  if (size < 1) size = 1;
  const int cell = 8 * size, pitch = cell + size * 4;
  fb.bkcolor = 0;
  fb.pixels.assign(static_cast<size_t>(fb.width) * fb.height, 0);
  for (size_t row = 0; row < lines.size(); ++row) {
    const int top = cell + static_cast<int>(row) * pitch;
    for (size_t col = 0; col < lines[row].size(); ++col) {
      const uint8_t *glyph = glyph8x8(static_cast<unsigned char>(lines[row][col]));
      const int left = cell + static_cast<int>(col) * cell;
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
          if (!(glyph[gy] & (0x80 >> gx))) continue;
          for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) {
              const int x = left + gx * size + dx, y = top + gy * size + dy;
              if (x < fb.width && y < fb.height)
                fb.pixels[static_cast<size_t>(y) * fb.width + x] = ink;
            }
        }
    }
  }
  ++fb.generation;
}

}  // namespace platform
