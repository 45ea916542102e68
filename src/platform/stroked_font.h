// SPDX-License-Identifier: GPL-3.0-or-later
// The stroked fonts: Hershey glyph data (the ".jhf" text form) read by our
// own reader, and each glyph turned into pixels with a round pen.
//
// A glyph is a list of strokes in Hershey units: x grows to the right, y
// downwards; capitals stand from y = -12 to the baseline at y = 9. Each glyph
// carries its own left and right edge, which give its advance.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct StrokePoint {
  int x, y;
};

struct StrokeGlyph {
  int left = 0, right = 0;                        // advance = right - left
  std::vector<std::vector<StrokePoint>> strokes;  // pen down along each
};

// The glyphs of one ".jhf" text in file order. Records may run over several
// lines (the classic files wrap at 72 columns). Returns false, with the
// glyphs read so far, at the first record that cannot be read.
bool parseJhf(std::string_view text, std::vector<StrokeGlyph> *glyphs);

// Where the stroked faces put things at character size s (1..10), so that a
// stroked letter fills the place an 8x8 letter of the same size fills: the
// text is 8s pixels high, capitals are 7s pixels from their top to the
// baseline, pen width included.
struct StrokeScale {
  double penPx;      // diameter of the round pen
  double pxPerUnit;  // Hershey units to pixels
  static StrokeScale forSize(int s);
};

// One glyph's pixels as runs: each run covers x0..x1 on row y, relative to
// the glyph's origin (its left edge, the top of the capitals).
struct GlyphRun {
  int16_t y, x0, x1;
};
std::vector<GlyphRun> rasterizeGlyph(const StrokeGlyph &glyph, const StrokeScale &scale);

// The two stroked faces built into the program, indexed by character code
// 32..127; nullptr for codes they do not hold.
enum class StrokedFace { Roman, Script };
const StrokeGlyph *strokedGlyph(StrokedFace face, unsigned char code);
// The runs of that glyph at character size s (1..10), made on first use and
// kept for the run; nullptr for a code the face does not hold.
const std::vector<GlyphRun> *strokedGlyphRuns(StrokedFace face, unsigned char code, int s);

}  // namespace platform
