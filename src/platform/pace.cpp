// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pace.h"

#include <algorithm>
#include <cstdint>

#include "platform/draw_cost.h"
#include "platform/host.h"
#include "platform/timing.h"

namespace platform {

namespace {

// The cost model: a PC/AT-class machine (286 at 8-12 MHz) drawing on a
// planar EGA through the graphics library, in microseconds.
//
// How the figures were set: each primitive pays for its call (argument
// checks, clipping, driver dispatch) and for the pixels it touches. Lines and
// outlines go pixel by pixel through the EGA's read-modify-write latches, a
// couple of microseconds each, so a putpixel comes to about 10 us and a
// sunburst of ~780 lines to the screen centre (~200,000 pixels) to about half
// a second. Solid fills write whole bytes, eight pixels per plane write: a bar
// over the whole 640x350 screen is a few milliseconds. The filled ellipse
// goes through the general span filler, which pays a set-up for every row
// and a masked write per pixel; with these figures the reward burst of 51
// ellipses (radii 9n x 5n, n = 50..0) takes about 1.3 seconds. Text walks
// every cell of each scaled glyph: a size-3 character is about 0.3 ms, so a
// kaleidoscope step of four of them is about 1.4 ms.
constexpr double kCallUs = 8.0;       // entering any primitive
constexpr double kPlotUs = 2.0;       // one pixel by read-modify-write
constexpr double kLineCallUs = 20.0;  // line set-up and clipping
constexpr double kLinePixelUs = 2.5;  // one step of a line or outline
constexpr double kFillCallUs = 25.0;
constexpr double kFillRowUs = 4.0;        // start and end masks of one row
constexpr double kFillPixelUs = 0.01;     // byte-wide writes, eight pixels a go
constexpr double kEllipseCallUs = 150.0;  // computing the outline table
constexpr double kEllipseRowUs = 12.0;    // span set-up in the general filler
constexpr double kEllipseFillPixelUs = 0.2;
constexpr double kTextCallUs = 30.0;
constexpr double kGlyphUs = 40.0;     // fetching and positioning a glyph
constexpr double kGlyphCellUs = 0.5;  // one cell of the scaled glyph
constexpr double kImageCallUs = 30.0;
constexpr double kImagePixelUs = 0.05;  // four planes read or written per byte

// The pace only talks to the host when this much drawing time is owed, so
// most primitives cost a few arithmetic operations.
constexpr double kBatchUs = 2000.0;

double speed = 1.0;
double owedUs = 0.0;  // charged, not yet put on the program's clock

// Puts what is owed on the program's clock (timing.h) and waits when that
// clock is ahead of the host's. Real time the host spent meanwhile (drawing
// into the framebuffer, presenting) has moved the host clock on and is so
// counted against the drawing time, not added to it.
void catchUp() {
  const auto whole = static_cast<int64_t>(owedUs);
  owedUs -= static_cast<double>(whole);  // keep the fraction for later
  const int64_t due = timelineUs() + whole;
  if (due > host().nowUs())
    waitOnTimeline(due, false);
  else
    setTimeline(due);  // the host is behind: the next step makes it up
}

}  // namespace

void chargeDrawing(double costUs) {
  if (speed <= 0.0 || !(costUs > 0.0)) return;
  owedUs += costUs / speed;
  if (owedUs >= kBatchUs) catchUp();
}

void setDrawingSpeed(double newSpeed) {
  speed = newSpeed > 0.0 ? newSpeed : 0.0;
}

double drawingSpeed() {
  return speed;
}

void resetDrawingPace() {
  owedUs = 0.0;
  resetTimeline();
}

void settleDrawing() {
  if (owedUs >= 1.0) catchUp();
}

double pixelCostUs() {
  return kCallUs + kPlotUs;
}
double lineCostUs(long pixels) {
  return kCallUs + kLineCallUs + kLinePixelUs * pixels;
}
double fillCostUs(long rows, long pixels) {
  return kCallUs + kFillCallUs + kFillRowUs * rows + kFillPixelUs * pixels;
}
double ellipseCostUs(long rows, long fillPixels, long outlinePixels) {
  return kCallUs + kEllipseCallUs + kEllipseRowUs * rows + kEllipseFillPixelUs * fillPixels +
         kLinePixelUs * outlinePixels;
}
double textCostUs(long glyphs, long cells) {
  return kCallUs + kTextCallUs + kGlyphUs * glyphs + kGlyphCellUs * cells;
}
double imageCostUs(long pixels) {
  return kCallUs + kImageCallUs + kImagePixelUs * pixels;
}

void chargePixel() {
  chargeDrawing(pixelCostUs());
}
void chargeLine(long pixels) {
  chargeDrawing(lineCostUs(pixels));
}
void chargeFill(long rows, long pixels) {
  chargeDrawing(fillCostUs(rows, pixels));
}
void chargeEllipse(long rows, long fillPixels, long outlinePixels) {
  chargeDrawing(ellipseCostUs(rows, fillPixels, outlinePixels));
}
void chargeText(long glyphs, long cells) {
  chargeDrawing(textCostUs(glyphs, cells));
}
void chargeImage(long pixels) {
  chargeDrawing(imageCostUs(pixels));
}

}  // namespace platform
