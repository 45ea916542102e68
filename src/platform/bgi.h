// SPDX-License-Identifier: GPL-3.0-or-later
// Our BGI-compatible graphics library: the drawing operations the program
// uses, on an 8-bit indexed framebuffer (see framebuffer.h).
//
// Semantics kept from the classic library because the screens rely on them:
//  - all coordinates are relative to the current viewport and clipped to it
//    when clipping is on;
//  - colour 0 is the background colour: setbkcolor changes what colour 0
//    shows, never the stored pixels;
//  - colour numbers above the display's highest are taken modulo its number
//    of colours;
//  - lines include both end points; circles are corrected for the display's
//    pixel aspect ratio;
//  - text is the default 8x8 font, each glyph 8s x 8s pixels at size s, or
//    one of two stroked fonts (TRIPLEX_FONT, a serif roman face, and
//    SCRIPT_FONT, a joined script face) sized to fill the same text height
//    of 8s pixels; any other font number draws the 8x8 font.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bgi {

// Drivers and modes, with the numbers the program tests.
enum Driver : int {
  DETECT = 0,
  CGA = 1,
  MCGA = 2,
  EGA = 3,
  EGA64 = 4,
  EGAMONO = 5,
  IBM8514 = 6,
  HERCMONO = 7,
  ATT400 = 8,
  VGA = 9,
  PC3270 = 10,
};
enum Mode : int {
  CGAHI = 4,
  EGALO = 0,
  EGAHI = 1,
  EGA64LO = 0,
  EGA64HI = 1,
  HERCMONOHI = 0,
  VGAHI = 2,
  MCGAHI = 5,
};

// graphresult codes.
enum GraphResult : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

enum Colour : int {
  BLACK,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE,
};

enum FillPattern : int { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum TextJustify : int {
  LEFT_TEXT = 0,
  CENTER_TEXT = 1,
  RIGHT_TEXT = 2,
  BOTTOM_TEXT = 0,
  TOP_TEXT = 2
};
enum TextDirection : int { HORIZ_DIR = 0, VERT_DIR = 1 };
enum Font : int { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SCRIPT_FONT = 5 };
enum PutOp : int { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

struct viewporttype {
  int left = 0, top = 0, right = 0, bottom = 0;
  int clip = 1;
};

struct textsettingstype {
  int font = DEFAULT_FONT;
  int direction = HORIZ_DIR;
  int charsize = 1;
  int horiz = LEFT_TEXT;
  int vert = TOP_TEXT;
};

// Detection asks the host which display it has.
void detectgraph(int *driver, int *mode);
void initgraph(int *driver, int *mode, const char *path);
int graphresult();  // last result; reading it resets it to grOk
const char *grapherrormsg(int code);
void closegraph();

int getmaxx();
int getmaxy();
int getmaxcolor();

void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype *viewport);
void clearviewport();
void cleardevice();
void setbkcolor(int colour);
int getbkcolor();
void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
int getx();
int gety();
void circle(int x, int y, int radius);
void fillellipse(int x, int y, int xradius, int yradius);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);

void settextjustify(int horiz, int vert);
void settextstyle(int font, int direction, int charsize);
void gettextsettings(textsettingstype *settings);
int textwidth(const char *text);
int textheight(const char *text);
void outtextxy(int x, int y, const char *text);

// Images: imagesize gives the bytes getimage stores for the rectangle
// (a 4-byte head with width-1 and height-1, then one byte per pixel).
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void *bitmap);
void putimage(int left, int top, const void *bitmap, int op);

}  // namespace bgi
