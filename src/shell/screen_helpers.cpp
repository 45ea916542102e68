// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/screen_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/bgi.h"
#include "platform/framebuffer.h"

namespace owl {

namespace {

// Rings counted from the outside in. Every lower-right line of every ring is
// drawn before any upper-left line, so the upper-left colour wins the
// top-right corners and the bottom-left corner of each ring stays untouched.
void bevel(int rings, int x1, int y1, int x2, int y2, int lowerRightColour, int upperLeftColour) {
  bgi::setcolor(lowerRightColour);
  for (int i = 0; i < rings; ++i) {
    bgi::moveto(x1 + i + 1, y2 - i);
    bgi::lineto(x2 - i, y2 - i);
    bgi::lineto(x2 - i, y1 + i + 1);
  }
  bgi::setcolor(upperLeftColour);
  for (int i = 0; i < rings; ++i) {
    bgi::moveto(x1 + i, y2 - i - 1);
    bgi::lineto(x1 + i, y1 + i);
    bgi::lineto(x2 - i, y1 + i);
  }
}

}  // namespace

void bevel3(int x1, int y1, int x2, int y2, int lowerRightColour, int upperLeftColour) {
  bevel(3, x1, y1, x2, y2, lowerRightColour, upperLeftColour);
}

void bevel5(int x1, int y1, int x2, int y2, int lowerRightColour, int upperLeftColour) {
  bevel(5, x1, y1, x2, y2, lowerRightColour, upperLeftColour);
}

void framedLabel(int x, int y, const char *text, int fillColour, int textColour,
                 int lowerRightColour, int upperLeftColour) {
  const int right = x + bgi::textwidth(text) + 10;
  const int bottom = y + bgi::textheight(text) + 10;
  bgi::setfillstyle(bgi::SOLID_FILL, fillColour);
  bgi::bar(x, y, right, bottom);
  bevel3(x, y, right, bottom, lowerRightColour, upperLeftColour);
  bgi::setcolor(textColour);
  bgi::outtextxy(x + 6, y + 6, text);
}

int printAt(int x, int y, const char *format, ...) {
  // The buffer holds 139 characters; a longer result is cut there rather
  // than written past the end.
  char buffer[140];
  va_list args;
  va_start(args, format);
  int produced = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (produced < 0) return 0;
  if (produced > 139) produced = 139;
  bgi::outtextxy(x, y, buffer);
  return produced;
}

namespace {

// Relative luminance of 0xRRGGBB (sRGB, as WCAG defines it).
double luminance(uint32_t rgb) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
    sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

}  // namespace

double contrastRatio(int colourA, int colourB) {
  const platform::Framebuffer &fb = platform::screen();
  const auto stored = [&fb](int colour) {
    return static_cast<uint8_t>(fb.colours <= 2 ? colour != 0 : colour & 15);
  };
  const double a = luminance(platform::displayedRgb(fb, stored(colourA)));
  const double b = luminance(platform::displayedRgb(fb, stored(colourB)));
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

int clearingColourFor(int textColour) {
  const double onBackground = contrastRatio(0, textColour);
  if (onBackground >= kReadableContrast) return 0;
  return contrastRatio(1, textColour) > onBackground ? 1 : 0;
}

std::string shownText(const char *text) {
  std::string shown = text ? text : "";
  bgi::textsettingstype t;
  bgi::gettextsettings(&t);
  const auto letters = std::count_if(shown.begin(), shown.end(),
                                     [](unsigned char c) { return std::isalpha(c) != 0; });
  if (t.font == bgi::SCRIPT_FONT && letters > 1)
    for (char &c : shown) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return shown;
}

void outShownText(int x, int y, const char *text) {
  bgi::outtextxy(x, y, shownText(text).c_str());
}

int shownTextWidth(const char *text) {
  return bgi::textwidth(shownText(text).c_str());
}

}  // namespace owl
