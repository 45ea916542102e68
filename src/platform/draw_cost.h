// SPDX-License-Identifier: GPL-3.0-or-later
// What each graphics primitive costs on the drawing pace (pace.h). The
// graphics library reports what a call did; pace.cpp turns it into time.
#pragma once

namespace platform {

void chargePixel();                       // putpixel
void chargeLine(long pixels);             // line, lineto, rectangle, circle
void chargeFill(long rows, long pixels);  // bar, clearviewport, cleardevice
void chargeEllipse(long rows, long fillPixels, long outlinePixels);  // fillellipse
void chargeText(long glyphs, long cells);  // outtextxy: glyphs and their 8s x 8s cells
void chargeImage(long pixels);             // getimage, putimage

// Forgets the pace clock and anything owed (graphics or a run starting afresh).
void resetDrawingPace();

// The cost model itself, in microseconds at speed 1, for tests and tuning.
double lineCostUs(long pixels);
double fillCostUs(long rows, long pixels);
double ellipseCostUs(long rows, long fillPixels, long outlinePixels);
double textCostUs(long glyphs, long cells);
double imageCostUs(long pixels);
double pixelCostUs();

}  // namespace platform
