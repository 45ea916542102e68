// SPDX-License-Identifier: GPL-3.0-or-later
// The stroked-font reader: Hershey ".jhf" text, each glyph then turned into
// pixels at the smallest size (the pen's cost grows with the size, not the
// reading).
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/stroked_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<platform::StrokeGlyph> glyphs;
  (void)platform::parseJhf(std::string_view(reinterpret_cast<const char *>(data), size), &glyphs);
  const platform::StrokeScale scale = platform::StrokeScale::forSize(1);
  for (const auto &g : glyphs) (void)platform::rasterizeGlyph(g, scale);
  return 0;
}
