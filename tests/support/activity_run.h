// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the black-box runs of the letter and word activities: the real
// program, headless, with scripted keys; the answers are read from its event log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace testing_support {

// Runs the program on a seed with the script (events joined by ';').
HeadlessRun runScript(const std::vector<std::string> &script,
                      const std::vector<std::string> &extra = {}, const std::string &dataDir = "");

// The script events for `count` keys, each after a wait of waitMs.
std::vector<std::string> spacedKeys(const std::string &key, int count, int waitMs);

// Clip names said, upper-cased, leaving out the welcome at start-up, from the first one after
// `from` (an index into the log) to the end or to `to`.
std::vector<std::string> clipsBetween(const HeadlessRun &run, size_t from = 0,
                                      size_t to = SIZE_MAX);
// Hz of the tones started between two log indices.
std::vector<int> tonesBetween(const HeadlessRun &run, size_t from, size_t to = SIZE_MAX);
// Tones of the first `steps` flash steps with tone index 1, 2, ...:
// (i + 60) i and (i + 80) i Hz each.
std::vector<int> risingTones(int steps);
// Key codes read.
std::vector<int> keysRead(const HeadlessRun &run);
// Log indices of the events of one kind.
std::vector<size_t> indicesOf(const HeadlessRun &run, const std::string &ev);
// Values of one integer field of the events of one kind.
std::vector<int> fieldOf(const HeadlessRun &run, const std::string &ev, const std::string &field);

// "open FILE" and "close" in order.
std::vector<std::string> libraryEvents(const HeadlessRun &run);

// Whether the frame shows text in the 8x8 font at size `size` with its top-left
// corner at (left, top): every pixel of a glyph's strokes is foreground (not 0)
// and every other pixel of the text's box is 0.
bool showsText(const IndexedFrame &frame, int left, int top, const std::string &text, int size = 1);

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b);

// WCAG's contrast ratio (1 to 21) of two 0xRRGGBB colours.
double contrastOfRgb(uint32_t a, uint32_t b);

// The colours a PNG screenshot shows in the rectangle x1..x2, y1..y2 other
// than `background`, and the background as the pixel at (bx, by) shows it.
struct ShownColours {
  uint32_t background = 0;
  std::vector<uint32_t> others;
};
ShownColours coloursShown(const std::string &png, int bx, int by, int x1, int y1, int x2, int y2);

}  // namespace testing_support
