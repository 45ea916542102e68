// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics library through its public calls, on the indexed framebuffer,
// with a fake host whose clock moves only when waited on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/pace.h"
#include "support/fake_host.h"

namespace {

using namespace bgi;
using platform::Display;
using platform::screen;
using testing_support::ScopedFakeHost;

// Stored value of a screen pixel (screen coordinates, not the viewport's).
int at(int x, int y) {
  return screen().pixels[static_cast<size_t>(y) * screen().width + x];
}

int countColour(int colour, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = screen().width - 1;
  if (y1 < 0) y1 = screen().height - 1;
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += at(x, y) == colour ? 1 : 0;
  return n;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool operator==(const Box &o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

std::ostream &operator<<(std::ostream &os, const Box &b) {
  return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// Bounding box of every pixel that is not 0.
Box inkBox() {
  Box b;
  for (int y = 0; y < screen().height; ++y)
    for (int x = 0; x < screen().width; ++x)
      if (at(x, y) != 0) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDrawingSpeed(0);  // these tests look at pixels, not at time
    start(EGA, EGAHI);
  }
  void TearDown() override {
    closegraph();
    platform::setDrawingSpeed(1);
  }
  void start(int driver, int mode) {
    int d = driver, m = mode;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  ScopedFakeHost host;
};

// ---------------------------------------------------------------- lines

struct LineCase {
  int x1, y1, x2, y2;
};

class LineEnds : public Graphics, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineEnds, BothEndsDrawnOnePixelPerStepOfTheLongerAxis) {
  const LineCase c = GetParam();
  setcolor(RED);
  line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(at(c.x1, c.y1), RED);
  EXPECT_EQ(at(c.x2, c.y2), RED);
  const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
  EXPECT_EQ(countColour(RED), std::max(dx, dy) + 1);
  // Exactly one pixel in every column (x-major) or every row (y-major).
  for (int i = 0; i <= std::max(dx, dy); ++i) {
    const int n = dx >= dy
                      ? countColour(RED, std::min(c.x1, c.x2) + i, 0, std::min(c.x1, c.x2) + i, -1)
                      : countColour(RED, 0, std::min(c.y1, c.y2) + i, -1, std::min(c.y1, c.y2) + i);
    EXPECT_EQ(n, 1) << "step " << i;
  }
  const Box b = inkBox();
  EXPECT_EQ(b, (Box{std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2),
                    std::max(c.y1, c.y2)}));
}

INSTANTIATE_TEST_SUITE_P(Directions, LineEnds,
                         ::testing::Values(LineCase{10, 10, 20, 10}, LineCase{20, 10, 10, 10},
                                           LineCase{30, 5, 30, 40}, LineCase{0, 0, 5, 5},
                                           LineCase{100, 200, 3, 150}, LineCase{3, 3, 5, 12},
                                           LineCase{639, 0, 320, 174}, LineCase{7, 7, 7, 7}));

TEST_F(Graphics, LineToMovesTheCurrentPositionLineAndTextDoNot) {
  moveto(10, 20);
  EXPECT_EQ(getx(), 10);
  EXPECT_EQ(gety(), 20);
  line(0, 0, 50, 50);
  outtextxy(100, 100, "HI");
  EXPECT_EQ(getx(), 10);
  EXPECT_EQ(gety(), 20);
  setcolor(GREEN);
  lineto(30, 20);
  EXPECT_EQ(getx(), 30);
  EXPECT_EQ(gety(), 20);
  EXPECT_EQ(countColour(GREEN), 21);  // from (10,20) to (30,20)
  lineto(30, 25);
  EXPECT_EQ(countColour(GREEN), 26);  // (30,20) is shared
}

TEST_F(Graphics, RectangleIncludesAllFourCornersAndLeavesTheInside) {
  setcolor(WHITE);
  rectangle(20, 12, 5, 5);  // corners given in either order
  for (auto [x, y] : {std::pair{5, 5}, {20, 5}, {5, 12}, {20, 12}}) EXPECT_EQ(at(x, y), WHITE);
  EXPECT_EQ(countColour(WHITE), 2 * 16 + 2 * 6);
  EXPECT_EQ(countColour(WHITE, 6, 6, 19, 11), 0);
  // A rectangle of one row is a line.
  setcolor(BLUE);
  rectangle(30, 30, 40, 30);
  EXPECT_EQ(countColour(BLUE), 11);
}

TEST_F(Graphics, BarIsASolidFillInTheFillColourWithoutOutline) {
  setcolor(WHITE);
  setfillstyle(SOLID_FILL, MAGENTA);
  bar(10, 20, 19, 24);
  EXPECT_EQ(countColour(MAGENTA, 10, 20, 19, 24), 50);
  EXPECT_EQ(countColour(MAGENTA), 50);
  EXPECT_EQ(countColour(WHITE), 0);
  setfillstyle(EMPTY_FILL, MAGENTA);  // the empty fill paints the background
  bar(10, 20, 14, 24);
  EXPECT_EQ(countColour(MAGENTA), 25);
}

// ---------------------------------------------------------------- viewport

TEST_F(Graphics, ViewportMovesTheOriginAndClipsEveryPrimitive) {
  setviewport(100, 50, 199, 149, 1);
  setcolor(YELLOW);
  line(-50, 20, 300, 20);  // crosses both side edges
  EXPECT_EQ(countColour(YELLOW), 100);
  EXPECT_EQ(countColour(YELLOW, 100, 70, 199, 70), 100);

  setfillstyle(SOLID_FILL, RED);
  bar(-10, -10, 10, 10);
  EXPECT_EQ(countColour(RED), 11 * 11);
  EXPECT_EQ(countColour(RED, 100, 50, 110, 60), 121);

  putpixel(100, 100, CYAN);  // outside the viewport's 100 x 100
  putpixel(99, 99, CYAN);    // its last pixel, screen (199, 149)
  EXPECT_EQ(countColour(CYAN), 1);
  EXPECT_EQ(at(199, 149), CYAN);
  EXPECT_EQ(getpixel(99, 99), static_cast<unsigned>(CYAN));

  setcolor(GREEN);
  outtextxy(96, 0, "\xDB");  // half of the glyph hangs over the right edge
  EXPECT_EQ(countColour(GREEN), 4 * 8);
}

TEST_F(Graphics, WithClippingOffDrawingReachesTheWholeScreenButNotBeyond) {
  setviewport(100, 50, 199, 149, 0);
  setfillstyle(SOLID_FILL, RED);
  bar(-10, -10, 10, 10);
  EXPECT_EQ(countColour(RED, 90, 40, 110, 60), 21 * 21);

  setviewport(0, 0, getmaxx(), getmaxy(), 0);
  setcolor(WHITE);
  line(-100, 5, 800, 5);  // runs off both sides of the screen
  EXPECT_EQ(countColour(WHITE), 640);
  EXPECT_EQ(countColour(WHITE, 0, 5, 639, 5), 640);
  setcolor(BLUE);
  line(630, 348, 700, 400);  // off the bottom-right corner: nothing wraps
  EXPECT_EQ(countColour(BLUE, 0, 0, 639, 10), 0);
  EXPECT_EQ(at(630, 348), BLUE);
  fillellipse(320, 175, 2000, 2000);
  EXPECT_EQ(screen().pixels.size(), 640u * 350u);
}

TEST_F(Graphics, FarOffEndPointsDrawJustTheVisiblePart) {
  setcolor(WHITE);
  line(-1000000, -1000000, 1000000, 1000000);  // the diagonal through the origin
  EXPECT_EQ(countColour(WHITE), 350);
  for (int i = 0; i < 350; ++i) ASSERT_EQ(at(i, i), WHITE) << i;
  cleardevice();
  line(2000000000, 100, -2000000000, 100);
  EXPECT_EQ(countColour(WHITE, 0, 100, 639, 100), 640);
  EXPECT_EQ(countColour(WHITE), 640);
  cleardevice();
  rectangle(-2000000000, 10, 2000000000, 2000000000);  // only the top side shows
  EXPECT_EQ(countColour(WHITE), 640);
  cleardevice();
  rectangle(5, -2000000000, 2000000000, 2000000000);  // only the left side shows
  EXPECT_EQ(countColour(WHITE, 5, 0, 5, 349), 350);
  EXPECT_EQ(countColour(WHITE), 350);
}

TEST_F(Graphics, ClearViewportBlanksOnlyTheViewportAndHomesThePosition) {
  setfillstyle(SOLID_FILL, BROWN);
  bar(0, 0, getmaxx(), getmaxy());
  setviewport(15, 26, 624, 339, 1);
  moveto(40, 40);
  clearviewport();
  EXPECT_EQ(countColour(0), 610 * 314);
  EXPECT_EQ(countColour(0, 15, 26, 624, 339), 610 * 314);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
}

TEST_F(Graphics, ABadViewportIsRefusedAndTheOldOneKept) {
  setviewport(10, 10, 20, 20, 1);
  graphresult();
  setviewport(0, 0, 640, 349, 1);  // one column too wide
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(graphresult(), grOk);  // reading resets it
  putpixel(0, 0, RED);
  EXPECT_EQ(at(10, 10), RED);
}

TEST_F(Graphics, GetpixelOutsideTheScreenIsZeroNeverANeighbouringRow) {
  putpixel(0, 1, WHITE);    // first pixel of the row after (640, 0)
  putpixel(639, 4, WHITE);  // last pixel of the row before (-1, 5)
  putpixel(639, 349, YELLOW);
  putpixel(0, 0, RED);
  EXPECT_EQ(getpixel(0, 0), static_cast<unsigned>(RED));
  EXPECT_EQ(getpixel(639, 349), static_cast<unsigned>(YELLOW));
  EXPECT_EQ(getpixel(640, 0), 0u);
  EXPECT_EQ(getpixel(-1, 5), 0u);
  EXPECT_EQ(getpixel(0, 350), 0u);
  EXPECT_EQ(getpixel(0, -1), 0u);
  EXPECT_EQ(getpixel(100000, 100000), 0u);
}

// ---------------------------------------------------------------- colours

TEST_F(Graphics, BackgroundColourChangesWhatZeroShowsNotTheStoredPixels) {
  setfillstyle(SOLID_FILL, MAGENTA);
  bar(0, 0, 9, 9);
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 4, 4);  // erase part of it with colour 0
  const std::vector<uint8_t> before = screen().pixels;
  const uint64_t generation = screen().generation;
  setbkcolor(BLUE);
  EXPECT_EQ(screen().pixels, before);
  EXPECT_GT(screen().generation, generation);  // the host must present again
  EXPECT_EQ(getbkcolor(), BLUE);
  EXPECT_EQ(platform::displayedRgb(screen(), 0), 0x0000AAu);
  EXPECT_EQ(platform::displayedRgb(screen(), MAGENTA), 0xAA00AAu);
  setbkcolor(17);  // background colours wrap at 16 on every display
  EXPECT_EQ(getbkcolor(), BLUE);
}

TEST(Palette, StandardSixteenColours) {
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(platform::standardRgb(c), expected[c]) << c;
}

TEST(Palette, TwoColourDisplays) {
  platform::Framebuffer cga;
  cga.colours = 2;
  cga.bkcolor = GREEN;
  EXPECT_EQ(platform::displayedRgb(cga, 1), 0xFFFFFFu);
  EXPECT_EQ(platform::displayedRgb(cga, 0), 0x00AA00u);
  platform::Framebuffer herc = cga;
  herc.monochrome = true;
  EXPECT_EQ(platform::displayedRgb(herc, 1), 0xFFFFFFu);
  EXPECT_EQ(platform::displayedRgb(herc, 0), 0x000000u);  // no colour at all
}

TEST(Palette, PixelAspectOfAFourByThreePicture) {
  platform::Framebuffer fb;
  for (auto [w, h, aspect] : {std::tuple{640, 350, 640.0 / 350 * 0.75},
                              {640, 200, 2.4},
                              {720, 348, 720.0 / 348 * 0.75},
                              {640, 480, 1.0}}) {
    fb.width = w;
    fb.height = h;
    EXPECT_NEAR(platform::pixelAspect(fb), aspect, 1e-9) << w << "x" << h;
  }
}

// On a two-colour display colour 0 is the background and every other colour
// number, even or odd, above the highest or not, is the foreground.
TEST_F(Graphics, EveryColourButZeroIsTheForegroundOnTwoColourDisplays) {
  for (auto [driver, mode] : {std::pair{CGA, CGAHI}, {HERCMONO, HERCMONOHI}}) {
    closegraph();
    start(driver, mode);
    EXPECT_EQ(getmaxcolor(), 1);
    for (int colour : {1, 2, 8, 14, 15, 16, 50, -1}) {
      setcolor(colour);
      EXPECT_EQ(getcolor(), 1) << colour;
    }
    setcolor(0);
    EXPECT_EQ(getcolor(), 0);
    putpixel(0, 0, 3);
    putpixel(1, 0, 16);
    putpixel(2, 0, 14);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(1, 0), 1);
    EXPECT_EQ(at(2, 0), 1);
    putpixel(0, 0, 0);
    EXPECT_EQ(at(0, 0), 0);
    setfillstyle(SOLID_FILL, 12);
    bar(10, 10, 11, 11);
    EXPECT_EQ(countColour(1, 10, 10, 11, 11), 4);
    setfillstyle(SOLID_FILL, 0);
    bar(10, 10, 10, 11);
    EXPECT_EQ(countColour(1, 10, 10, 11, 11), 2);
  }
  setbkcolor(18);  // the background colour still wraps at 16
  EXPECT_EQ(getbkcolor(), 2);
}

TEST_F(Graphics, ColoursAboveFifteenWrapOnEga) {
  setfillstyle(SOLID_FILL, 50);  // praise's fills run up to 50
  bar(0, 0, 0, 0);
  putpixel(1, 0, 16);
  setcolor(31);
  putpixel(2, 0, getcolor());
  EXPECT_EQ(at(0, 0), 2);
  EXPECT_EQ(at(1, 0), 0);
  EXPECT_EQ(at(2, 0), 15);
}

// ---------------------------------------------------------------- text

class GlyphSize : public Graphics, public ::testing::WithParamInterface<int> {};

TEST_P(GlyphSize, AFullBlockCoversExactlyEightSByEightS) {
  const int s = GetParam();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, s);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(LIGHTGREEN);
  outtextxy(100, 60, "\xDB");
  EXPECT_EQ(countColour(LIGHTGREEN), 64 * s * s);
  EXPECT_EQ(inkBox(), (Box{100, 60, 100 + 8 * s - 1, 60 + 8 * s - 1}));
  EXPECT_EQ(textwidth("ABC"), 24 * s);
  EXPECT_EQ(textheight("ABC"), 8 * s);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GlyphSize, ::testing::Values(1, 2, 3, 7, 10));

TEST_F(Graphics, EveryGlyphStaysInsideItsCellAndOnlySetBitsAreDrawn) {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setfillstyle(SOLID_FILL, DARKGRAY);
  for (int code : {1, 3, 16, 24, int{'A'}, int{'M'}, int{'g'}, int{'W'}, int{'@'}}) {
    bar(0, 0, getmaxx(), getmaxy());
    setcolor(YELLOW);
    const char text[2] = {static_cast<char>(code), 0};
    outtextxy(200, 100, text);
    const int ink = countColour(YELLOW);
    EXPECT_GT(ink, 0) << code;
    EXPECT_EQ(ink % 9, 0) << code;  // whole 3 x 3 blocks
    EXPECT_EQ(countColour(YELLOW, 200, 100, 223, 123), ink) << code;
    EXPECT_EQ(countColour(DARKGRAY) + ink, 640 * 350)
        << code;  // the clear bits keep what was there
  }
}

TEST_F(Graphics, PrintableCharactersAllHaveADrawingAndTheSpaceIsBlank) {
  setcolor(WHITE);
  for (int code = 33; code <= 126; ++code) {
    cleardevice();
    const char text[2] = {static_cast<char>(code), 0};
    outtextxy(0, 0, text);
    EXPECT_GT(countColour(WHITE), 0) << "code " << code;
  }
  cleardevice();
  outtextxy(0, 0, " ");
  EXPECT_EQ(countColour(WHITE), 0);
}

// The picture characters: the point of the up arrow is on top, the
// triangle points right, the heart ends in a point at the bottom.
TEST_F(Graphics, PictureCharactersHaveTheirShapes) {
  setcolor(WHITE);
  auto rowInk = [](int y) { return countColour(WHITE, 0, y, 7, y); };
  auto colInk = [](int x) { return countColour(WHITE, x, 0, x, 7); };

  outtextxy(0, 0, "\x18");  // up arrow: narrow tip, then the widest row, then the shaft
  const Box arrow = inkBox();
  int widest = arrow.top;
  for (int y = arrow.top; y <= arrow.bottom; ++y)
    if (rowInk(y) > rowInk(widest)) widest = y;
  EXPECT_LT(rowInk(arrow.top), rowInk(widest));
  EXPECT_LT(widest, 4);
  EXPECT_LT(rowInk(arrow.bottom), rowInk(widest));

  cleardevice();
  outtextxy(0, 0, "\x10");  // right-pointing triangle: columns shrink to the right
  const Box tri = inkBox();
  for (int x = tri.left; x < tri.right; ++x) EXPECT_GE(colInk(x), colInk(x + 1)) << x;
  EXPECT_GT(colInk(tri.left), colInk(tri.right));

  cleardevice();
  outtextxy(0, 0, "\x03");  // heart: two lobes on top, one pixel at the bottom
  const Box heart = inkBox();
  EXPECT_EQ(rowInk(heart.bottom), 1);
  int topRuns = 0;
  for (int x = 0; x < 8; ++x)
    if (at(x, heart.top) && (x == 0 || !at(x - 1, heart.top))) ++topRuns;
  EXPECT_EQ(topRuns, 2);

  cleardevice();
  outtextxy(0, 0, "\x01");  // smiling face: an outlined face with eyes inside
  const Box face = inkBox();
  EXPECT_GE(face.right - face.left, 6);
  EXPECT_GE(face.bottom - face.top, 6);
  EXPECT_GT(countColour(WHITE, face.left + 1, face.top + 1, face.right - 1, face.bottom - 1), 0);
}

struct JustifyCase {
  int horiz, vert;
  int dx, dy;  // expected box offset from the point, for a 32 x 16 text
};

class Justification : public Graphics, public ::testing::WithParamInterface<JustifyCase> {};

TEST_P(Justification, PlacesTheTextBoxAroundThePoint) {
  const JustifyCase c = GetParam();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  settextjustify(c.horiz, c.vert);
  setcolor(WHITE);
  setviewport(20, 10, 619, 339, 1);  // justification works in viewport coordinates
  outtextxy(300, 150, "\xDB\xDB");   // 2 full blocks at size 2: 32 x 16
  const int left = 20 + 300 + c.dx, top = 10 + 150 + c.dy;
  EXPECT_EQ(inkBox(), (Box{left, top, left + 31, top + 15}));
  textsettingstype t;
  gettextsettings(&t);
  EXPECT_EQ(t.horiz, c.horiz);
  EXPECT_EQ(t.vert, c.vert);
  EXPECT_EQ(t.charsize, 2);
  EXPECT_EQ(t.font, DEFAULT_FONT);
}

INSTANTIATE_TEST_SUITE_P(AllNine, Justification,
                         ::testing::Values(JustifyCase{LEFT_TEXT, TOP_TEXT, 0, 0},
                                           JustifyCase{CENTER_TEXT, TOP_TEXT, -16, 0},
                                           JustifyCase{RIGHT_TEXT, TOP_TEXT, -32, 0},
                                           JustifyCase{LEFT_TEXT, CENTER_TEXT, 0, -8},
                                           JustifyCase{CENTER_TEXT, CENTER_TEXT, -16, -8},
                                           JustifyCase{RIGHT_TEXT, CENTER_TEXT, -32, -8},
                                           JustifyCase{LEFT_TEXT, BOTTOM_TEXT, 0, -16},
                                           JustifyCase{CENTER_TEXT, BOTTOM_TEXT, -16, -16},
                                           JustifyCase{RIGHT_TEXT, BOTTOM_TEXT, -32, -16}));

TEST_F(Graphics, VerticalTextReadsUpwards) {
  settextstyle(DEFAULT_FONT, VERT_DIR, 2);
  setcolor(WHITE);
  outtextxy(100, 50, "\xDB\xDB");  // one cell wide, two cells tall
  EXPECT_EQ(inkBox(), (Box{100, 50, 115, 81}));
  EXPECT_EQ(countColour(WHITE), 16 * 32);
  cleardevice();
  outtextxy(100, 50, "-");  // the dash turns into an upright bar
  const Box dash = inkBox();
  EXPECT_GT(dash.bottom - dash.top, dash.right - dash.left);
}

TEST_F(Graphics, HostsSeeEveryChangeThroughTheGeneration) {
  uint64_t last = screen().generation;
  auto changed = [&last] {
    const bool c = screen().generation != last;
    last = screen().generation;
    return c;
  };
  putpixel(5, 5, RED);
  EXPECT_TRUE(changed());
  line(0, 0, 10, 10);
  EXPECT_TRUE(changed());
  outtextxy(50, 50, "A");
  EXPECT_TRUE(changed());
  clearviewport();
  EXPECT_TRUE(changed());
  setviewport(10, 10, 20, 20, 1);
  line(30, 30, 40, 40);  // wholly clipped: nothing to present
  EXPECT_FALSE(changed());
}

TEST_F(Graphics, TextStyleKeepsTheBitmapFontForFontsItLacksAndClampsTheSize) {
  settextstyle(2, HORIZ_DIR, 4);  // the small font is not built in
  textsettingstype t;
  gettextsettings(&t);
  EXPECT_EQ(t.font, DEFAULT_FONT);
  EXPECT_EQ(textheight("X"), 32);
  for (int font : {int{TRIPLEX_FONT}, int{SCRIPT_FONT}}) {
    settextstyle(font, HORIZ_DIR, 4);
    gettextsettings(&t);
    EXPECT_EQ(t.font, font);
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 25);
  EXPECT_EQ(textheight("X"), 80);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  EXPECT_EQ(textheight("X"), 8);
}

// ---------------------------------------------------------------- stroked text

// Ink box of a text drawn left and top justified at (x, y) in colour 15 on a
// clear screen.
Box strokedInk(int font, int size, const char *text, int x = 100, int y = 100) {
  cleardevice();
  settextstyle(font, HORIZ_DIR, size);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(WHITE);
  outtextxy(x, y, text);
  return inkBox();
}

struct StrokedCase {
  int font, size;
};

void PrintTo(const StrokedCase &c, std::ostream *os) {
  *os << (c.font == TRIPLEX_FONT ? "triplex" : "script") << "_size_" << c.size;
}

class StrokedText : public Graphics, public ::testing::WithParamInterface<StrokedCase> {};

// The text is 8s high like the 8x8 font; capitals (pen included) fill 7s
// rows from the top of the box; the width is what textwidth says, within the
// pen's overhang; a longer text is as long as its parts.
TEST_P(StrokedText, MetricsMatchTheInk) {
  const StrokedCase c = GetParam();
  const int s = c.size;
  settextstyle(c.font, HORIZ_DIR, s);
  EXPECT_EQ(textheight("HI"), 8 * s);
  const int w = textwidth("HIM");
  EXPECT_NEAR(textwidth("HI") + textwidth("M"), w, 1);
  EXPECT_GT(w, 3 * 4 * s);  // neither squeezed nor stretched: 4s..10s a capital
  EXPECT_LT(w, 3 * 10 * s);
  const Box b = strokedInk(c.font, s, "HIM");
  EXPECT_GE(b.top, 100 - 1);  // script capitals may reach a pen's width higher
  EXPECT_LE(b.top, 100 + s / 2);
  if (c.font == TRIPLEX_FONT) {  // serifs lie flat on the top and the baseline
    EXPECT_EQ(b.top, 100);
    EXPECT_EQ(b.bottom, 100 + 7 * s - 1);
  }
  EXPECT_GE(b.left, 100 - s);
  EXPECT_LE(b.right, 100 + w + s);
  EXPECT_GT(b.right - b.left, w / 2);
}

// Justification moves the same ink by the box's width and height (8s).
TEST_P(StrokedText, NineJustificationsMoveTheBox) {
  const StrokedCase c = GetParam();
  const int s = c.size;
  const Box ref = strokedInk(c.font, s, "Ab");
  const int w = textwidth("Ab"), h = 8 * s;
  for (int horiz : {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT})
    for (int vert : {TOP_TEXT, CENTER_TEXT, BOTTOM_TEXT}) {
      cleardevice();
      settextjustify(horiz, vert);
      outtextxy(300, 200, "Ab");
      const int dx = 200 - (horiz == CENTER_TEXT ? w / 2 : horiz == RIGHT_TEXT ? w : 0);
      const int dy = 100 - (vert == CENTER_TEXT ? h / 2 : vert == BOTTOM_TEXT ? h : 0);
      EXPECT_EQ(inkBox(), (Box{ref.left + dx, ref.top + dy, ref.right + dx, ref.bottom + dy}))
          << horiz << "," << vert;
    }
}

// The viewport clips a stroked letter to exactly the part inside it.
TEST_P(StrokedText, ClipsAtTheViewportEdge) {
  const StrokedCase c = GetParam();
  strokedInk(c.font, c.size, "W", 180, 150);
  const std::vector<uint8_t> whole = screen().pixels;
  cleardevice();
  setviewport(100, 100, 199, 199, 1);
  outtextxy(80, 50, "W");  // the same screen point, hanging over the right edge
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 100 && x <= 199 && y >= 100 && y <= 199;
      ASSERT_EQ(at(x, y), inside ? whole[size_t(y) * 640 + x] : 0) << x << "," << y;
    }
  EXPECT_GT(countColour(WHITE), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, StrokedText,
    ::testing::Values(StrokedCase{TRIPLEX_FONT, 1}, StrokedCase{TRIPLEX_FONT, 3},
                      StrokedCase{TRIPLEX_FONT, 10}, StrokedCase{SCRIPT_FONT, 1},
                      StrokedCase{SCRIPT_FONT, 3}, StrokedCase{SCRIPT_FONT, 10}),
    [](const auto &info) {
      return std::string(info.param.font == TRIPLEX_FONT ? "Triplex" : "Script") +
             std::to_string(info.param.size);
    });

// A big letter reads from afar: on its middle row each stem is crossed by a
// run of at least the pen's width (0.9 s), and the capital is 7s high.
TEST_F(Graphics, BigStrokedLettersHaveThickStrokes) {
  for (int font : {int{TRIPLEX_FONT}, int{SCRIPT_FONT}})
    for (int size : {5, 10}) {
      SCOPED_TRACE(std::to_string(font) + " size " + std::to_string(size));
      const Box b = strokedInk(font, size, "A");
      const int y = (b.top + b.bottom) / 2;
      int runs = 0, run = 0, thinnest = 1000;
      for (int x = b.left - 1; x <= b.right + 1; ++x) {
        if (at(x, y) == WHITE) {
          ++run;
        } else if (run > 0) {
          ++runs;
          thinnest = std::min(thinnest, run);
          run = 0;
        }
      }
      EXPECT_GE(runs, 1);
      EXPECT_GE(thinnest, (9 * size) / 10 - 1);
      EXPECT_GE(b.bottom - b.top + 1, 7 * size - 1);
    }
}

TEST_F(Graphics, StrokedFontsDrawPictureCodesFromThe8x8Font) {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
  setcolor(WHITE);
  outtextxy(200, 100, "\x03");
  const std::vector<uint8_t> bitmap = screen().pixels;
  for (int font : {int{TRIPLEX_FONT}, int{SCRIPT_FONT}}) {
    cleardevice();
    settextstyle(font, HORIZ_DIR, 3);
    EXPECT_EQ(textwidth("\x03"), 24);
    outtextxy(200, 100, "\x03");
    EXPECT_EQ(screen().pixels, bitmap) << font;
  }
}

TEST_F(Graphics, VerticalStrokedTextReadsUpwards) {
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  const int w = textwidth("LI");
  settextstyle(TRIPLEX_FONT, VERT_DIR, 4);
  setcolor(WHITE);
  outtextxy(100, 50, "LI");
  const Box b = inkBox();
  EXPECT_GE(b.left, 100);
  EXPECT_LE(b.right, 100 + 28);  // the capitals' 7s turned across
  EXPECT_GE(b.top, 50 - 4);
  EXPECT_LE(b.bottom, 50 + w + 4);
  EXPECT_GT(b.bottom - b.top, b.right - b.left);
  // The L's foot, turned a quarter left, points up from the bottom of the text.
  EXPECT_GT(countColour(WHITE, 100, b.bottom - w / 4, 105, b.bottom), 0);
}

// ---------------------------------------------------------------- images

TEST_F(Graphics, GetimagePutimageRestoresARegionExactly) {
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) putpixel(x, y, (x * 7 + y * 3) % 16);
  const std::vector<uint8_t> original = screen().pixels;

  setviewport(100, 50, 500, 300, 1);
  const unsigned size = imagesize(20, 10, 320, 50);
  ASSERT_GE(size, 4u + 301u * 41u);
  std::vector<uint8_t> saved(size, 0xEE);
  getimage(20, 10, 320, 50, saved.data());
  EXPECT_EQ(saved[0] | (saved[1] << 8), 300);  // width - 1
  EXPECT_EQ(saved[2] | (saved[3] << 8), 40);   // height - 1

  setfillstyle(SOLID_FILL, GREEN);
  bar(0, 0, 400, 250);
  setcolor(WHITE);
  outtextxy(30, 20, "WOULD YOU LIKE TO EXIT ? Y/N");
  putimage(20, 10, saved.data(), COPY_PUT);
  // Only the saved rectangle is restored: screen (120, 60) - (420, 100).
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 120 && x <= 420 && y >= 60 && y <= 100;
      const bool inViewport = x >= 100 && x <= 500 && y >= 50 && y <= 300;
      const int expected = inside || !inViewport ? int{original[y * 640 + x]} : int{GREEN};
      if (inside || !inViewport || at(x, y) == GREEN) {
        ASSERT_EQ(at(x, y), expected) << x << "," << y;
      }
    }
}

TEST_F(Graphics, XorPutTwiceLeavesTheScreenAsItWas) {
  setfillstyle(SOLID_FILL, LIGHTRED);
  bar(0, 0, 15, 15);
  std::vector<uint8_t> image(imagesize(0, 0, 15, 15));
  getimage(0, 0, 15, 15, image.data());
  setfillstyle(SOLID_FILL, CYAN);
  bar(40, 40, 55, 55);
  const std::vector<uint8_t> before = screen().pixels;
  putimage(40, 40, image.data(), XOR_PUT);
  EXPECT_EQ(at(40, 40), LIGHTRED ^ CYAN);
  putimage(40, 40, image.data(), XOR_PUT);
  EXPECT_EQ(screen().pixels, before);
}

TEST_F(Graphics, ImagesTooBigForTheirHeadAreRefusedNotOverrun) {
  EXPECT_EQ(imagesize(0, 0, 65535, 0), 4u + 65536u);
  EXPECT_EQ(imagesize(0, 0, 65536, 0), 0u);      // width - 1 no longer fits 16 bits
  EXPECT_EQ(imagesize(0, 0, 65535, 65535), 0u);  // more bytes than the size can count
  uint8_t guard[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  getimage(0, 0, 65536, 0, guard);
  EXPECT_EQ(guard[0], 1);
  EXPECT_EQ(guard[7], 8);
  graphresult();
}

// ---------------------------------------------------------------- ellipses

TEST_F(Graphics, FillellipseFillsFirstThenOutlinesInTheDrawingColour) {
  const int cx = 320, cy = 175, rx = 90, ry = 50;
  setfillstyle(SOLID_FILL, LIGHTBLUE);
  setcolor(YELLOW);
  fillellipse(cx, cy, rx, ry);
  EXPECT_EQ(at(cx, cy), LIGHTBLUE);
  for (auto [x, y] : {std::pair{cx + rx, cy}, {cx - rx, cy}, {cx, cy - ry}, {cx, cy + ry}})
    EXPECT_EQ(at(x, y), YELLOW) << x << "," << y;
  EXPECT_EQ(inkBox(), (Box{cx - rx, cy - ry, cx + rx, cy + ry}));
  // The outline is closed: no inside pixel touches the background.
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      if (at(x, y) != LIGHTBLUE) continue;
      for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
        ASSERT_NE(at(nx, ny), 0) << "fill leaks at " << x << "," << y;
    }
  // Symmetric about both axes.
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      ASSERT_EQ(at(x, y), at(2 * cx - x, y));
      ASSERT_EQ(at(x, y), at(x, 2 * cy - y));
    }
}

// The top and bottom rows of a filled ellipse are short flat runs, as a
// midpoint-drawn ellipse has, not lone pixels: on the row ry from the centre
// the run reaches as far as the ellipse through the pixel's outer edge,
// x = rx sqrt(1 - (ry / (ry + 1/2))^2), rounded; the rows beyond stay empty.
TEST_F(Graphics, FillellipseTopAndBottomRowsAreFlatRuns) {
  struct Case {
    int rx, ry, halfRun;  // halfRun from the formula above
  };
  // 90 sqrt(1 - (50/50.5)^2) = 12.63; 45 sqrt(1 - (25/25.5)^2) = 8.87;
  // 9 sqrt(1 - (5/5.5)^2) = 3.75; 30 sqrt(1 - (15/15.5)^2) = 7.56.
  for (const Case c : {Case{90, 50, 13}, Case{45, 25, 9}, Case{9, 5, 4}, Case{30, 15, 8}}) {
    SCOPED_TRACE(std::to_string(c.rx) + "x" + std::to_string(c.ry));
    clearviewport();
    const int cx = 320, cy = 175;
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    setcolor(YELLOW);
    fillellipse(cx, cy, c.rx, c.ry);
    for (int y : {cy - c.ry, cy + c.ry}) {
      EXPECT_EQ(countColour(YELLOW, 0, y, 639, y), 2 * c.halfRun + 1) << "row " << y;
      EXPECT_EQ(at(cx - c.halfRun, y), YELLOW);
      EXPECT_EQ(at(cx + c.halfRun, y), YELLOW);
    }
    EXPECT_EQ(countColour(0, 0, cy - c.ry - 1, 639, cy - c.ry - 1), 640);
    EXPECT_EQ(countColour(0, 0, cy + c.ry + 1, 639, cy + c.ry + 1), 640);
    EXPECT_EQ(at(cx, cy - c.ry + 1), LIGHTBLUE) << "the fill reaches the row below the top";
  }
}

TEST_F(Graphics, PraiseEllipsesDrawnInColourZeroOverEachOther) {
  // The reward burst: outlines in colour 0, fills in colour n, largest first.
  setcolor(0);
  for (int n = 50; n >= 0; --n) {
    setfillstyle(SOLID_FILL, n);
    fillellipse(319, 174, 9 * n, 5 * n);
  }
  EXPECT_EQ(at(0, 0), 50 % 16);     // only the largest reaches the corner
  EXPECT_EQ(at(319 + 9, 174), 0);   // outline of n = 1
  EXPECT_EQ(at(319, 174), 0);       // n = 0 is a single outline pixel
  EXPECT_EQ(at(319 + 13, 174), 2);  // inside n = 2
}

struct CircleCase {
  int driver, mode;
  int radius, rowsUp;  // rows from the centre to the top of the circle
};

class CircleAspect : public Graphics, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleAspect, VerticalRadiusFollowsThePictureAspect) {
  const CircleCase c = GetParam();
  closegraph();
  start(c.driver, c.mode);
  const int cx = getmaxx() / 2, cy = getmaxy() / 2;
  setcolor(WHITE);
  circle(cx, cy, c.radius);
  EXPECT_EQ(inkBox(), (Box{cx - c.radius, cy - c.rowsUp, cx + c.radius, cy + c.rowsUp}));
  EXPECT_EQ(at(cx, cy), 0);  // an outline only
}

// 350 lines show the picture height that 480 would: 48 x 350 / 480 = 35.
INSTANTIATE_TEST_SUITE_P(Displays, CircleAspect,
                         ::testing::Values(CircleCase{EGA, EGAHI, 48, 35},
                                           CircleCase{VGA, VGAHI, 48, 48},
                                           CircleCase{CGA, CGAHI, 48, 20},
                                           CircleCase{HERCMONO, HERCMONOHI, 45, 29},
                                           CircleCase{EGA, EGAHI, 15, 11}));

// ---------------------------------------------------------------- start and end

struct DetectCase {
  Display display;
  int driver, mode;
  int width, height, colours;  // what initgraph with DETECT opens
};

class Detection : public ::testing::TestWithParam<DetectCase> {
 protected:
  ScopedFakeHost host;
};

TEST_P(Detection, DetectAndStartOnEachDisplay) {
  const DetectCase c = GetParam();
  host->setDisplay(c.display);
  int d = -99, m = -99;
  detectgraph(&d, &m);
  EXPECT_EQ(d, c.driver);
  EXPECT_EQ(m, c.mode);
  EXPECT_EQ(graphresult(), c.driver < 0 ? grNotDetected : grOk);

  int dd = DETECT, mm = 0;
  initgraph(&dd, &mm, "");
  if (c.driver < 0) {
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(dd, grNotDetected);
    EXPECT_EQ(host->opens, 0);
    return;
  }
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(dd, c.driver);
  EXPECT_EQ(mm, c.mode);
  EXPECT_EQ(getmaxx(), c.width - 1);
  EXPECT_EQ(getmaxy(), c.height - 1);
  EXPECT_EQ(getmaxcolor(), c.colours - 1);
  EXPECT_EQ(host->opens, 1);
  closegraph();
  EXPECT_EQ(host->closes, 1);
  EXPECT_EQ(screen().width, 0);
}

INSTANTIATE_TEST_SUITE_P(AllDisplays, Detection,
                         ::testing::Values(DetectCase{Display::Ega, VGA, VGAHI, 640, 480, 16},
                                           DetectCase{Display::Vga, VGA, VGAHI, 640, 480, 16},
                                           DetectCase{Display::Cga, CGA, CGAHI, 640, 200, 2},
                                           DetectCase{Display::Mcga, MCGA, MCGAHI, 640, 480, 2},
                                           DetectCase{Display::Herc, HERCMONO, HERCMONOHI, 720, 348,
                                                      2},
                                           DetectCase{Display::None, grNotDetected, 0, 0, 0, 0}));

struct ModeCase {
  int driver, mode;
  int result, width, height, colours;
  bool monochrome;
};

class StartMode : public ::testing::TestWithParam<ModeCase> {
 protected:
  ScopedFakeHost host;
};

TEST_P(StartMode, SizesTheScreenOrRefuses) {
  const ModeCase c = GetParam();
  int d = c.driver, m = c.mode;
  initgraph(&d, &m, "");
  EXPECT_EQ(graphresult(), c.result);
  if (c.result != grOk) {
    EXPECT_EQ(d, c.result);
    EXPECT_EQ(host->opens, 0);
    return;
  }
  EXPECT_EQ(screen().width, c.width);
  EXPECT_EQ(screen().height, c.height);
  EXPECT_EQ(screen().colours, c.colours);
  EXPECT_EQ(screen().monochrome, c.monochrome);
  EXPECT_EQ(screen().pixels.size(), static_cast<size_t>(c.width * c.height));
  closegraph();
}

INSTANTIATE_TEST_SUITE_P(Modes, StartMode,
                         ::testing::Values(ModeCase{CGA, CGAHI, grOk, 640, 200, 2, false},
                                           ModeCase{EGA, EGAHI, grOk, 640, 350, 16, false},
                                           ModeCase{EGA, EGALO, grOk, 640, 200, 16, false},
                                           ModeCase{EGA64, EGA64LO, grOk, 640, 200, 16, false},
                                           ModeCase{EGA64, EGA64HI, grOk, 640, 350, 4, false},
                                           ModeCase{HERCMONO, HERCMONOHI, grOk, 720, 348, 2, true},
                                           ModeCase{CGA, 0, grInvalidMode, 0, 0, 0, false},
                                           ModeCase{EGA, 7, grInvalidMode, 0, 0, 0, false},
                                           ModeCase{PC3270, 0, grInvalidDriver, 0, 0, 0, false},
                                           ModeCase{grNotDetected, 0, grNotDetected, 0, 0, 0,
                                                    false}));

TEST(GraphicsStart, NoScreenToOpenIsHardwareNotDetected) {
  ScopedFakeHost host;
  host->screenAvailable = false;
  int d = EGA, m = EGAHI;
  initgraph(&d, &m, "");
  const int result = graphresult();
  EXPECT_EQ(result, grNotDetected);
  EXPECT_STREQ(grapherrormsg(result), "Graphics hardware not detected");
  EXPECT_EQ(getmaxx(), -1);
  putpixel(0, 0, 1);  // nothing to draw on, and no harm
  EXPECT_EQ(getpixel(0, 0), 0u);
}

TEST(GraphicsStart, InitgraphSetsTheDefaults) {
  ScopedFakeHost host;
  int d = EGA, m = EGAHI;
  initgraph(&d, &m, "");
  setfillstyle(SOLID_FILL, RED);
  bar(0, 0, 100, 100);
  setbkcolor(BLUE);
  settextstyle(DEFAULT_FONT, VERT_DIR, 5);
  setviewport(10, 10, 20, 20, 0);
  d = EGA, m = EGAHI;
  initgraph(&d, &m, "");  // again: everything back to the start
  ASSERT_EQ(graphresult(), grOk);
  EXPECT_EQ(countColour(0), 640 * 350);
  EXPECT_EQ(getcolor(), 15);
  EXPECT_EQ(getbkcolor(), 0);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
  textsettingstype t;
  gettextsettings(&t);
  EXPECT_EQ(t.font, DEFAULT_FONT);
  EXPECT_EQ(t.direction, HORIZ_DIR);
  EXPECT_EQ(t.charsize, 1);
  EXPECT_EQ(t.horiz, LEFT_TEXT);
  EXPECT_EQ(t.vert, TOP_TEXT);
  bar(-5, -5, 700, 400);  // solid fill in the highest colour over the full, clipped screen
  EXPECT_EQ(countColour(15), 640 * 350);
  closegraph();
}

TEST(GraphicsStart, EveryResultCodeHasItsOwnMessage) {
  std::vector<std::string> seen;
  for (int code : {grOk, grNoInitGraph, grNotDetected, grFileNotFound, grInvalidDriver, grNoLoadMem,
                   grInvalidMode, grError, grInvalidFont, grInvalidFontNum}) {
    const std::string text = grapherrormsg(code);
    EXPECT_FALSE(text.empty());
    for (const std::string &s : seen) EXPECT_NE(s, text) << code;
    seen.push_back(text);
  }
}

// ---------------------------------------------------------------- the pace

class Pace : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    platform::setDrawingSpeed(1);
    platform::settleDrawing();
    host->waits.clear();
  }
  // Host time that `draw` takes once all its drawing is paid for.
  template <typename F>
  double costMs(F draw) {
    const int64_t before = host->nowUs();
    draw();
    platform::settleDrawing();
    return (host->nowUs() - before) / 1000.0;
  }
};

void praiseBurst() {
  setcolor(0);
  for (int n = 50; n >= 0; --n) {
    setfillstyle(SOLID_FILL, n);
    fillellipse(319, 174, 9 * n, 5 * n);
  }
}

void kaleidoscopeStep() {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(400, 200, "A");
  outtextxy(400, 150, "A");
  outtextxy(240, 200, "A");
  outtextxy(240, 150, "A");
}

void sunburst() {
  const int mx = getmaxx(), my = getmaxy(), cx = mx / 2, cy = my / 2;
  for (int h = 0; h < mx; h += 3) line(h, 0, cx, cy);
  for (int h = 0; h < my; h += 2) line(mx, h, cx, cy);
  for (int h = mx; h > 1; h -= 3) line(h, my, cx, cy);
  for (int h = my; h > 1; h -= 2) line(1, h, cx, cy);
}

TEST_F(Pace, PeriodDrawingTakesPeriodTime) {
  const double praise = costMs(praiseBurst);
  EXPECT_GE(praise, 1000.0);
  EXPECT_LE(praise, 2000.0);
  const double step = costMs(kaleidoscopeStep);
  EXPECT_GE(step, 1.0);
  EXPECT_LE(step, 2.0);
  const double burst = costMs(sunburst);
  EXPECT_GE(burst, 200.0);
  EXPECT_LE(burst, 1000.0);
  const double pixels = costMs([] {
    for (int i = 0; i < 1000; ++i) putpixel(i % 600, 7, 3);
  });
  EXPECT_NEAR(pixels / 1000.0, 0.010, 0.003);  // about 10 us each
  const double fullBar = costMs([] { bar(0, 0, getmaxx(), getmaxy()); });
  EXPECT_GE(fullBar, 1.0);
  EXPECT_LE(fullBar, 9.0);
  // Solid fills are far cheaper per pixel than lines.
  const double longLine = costMs([] { line(0, 100, 639, 100); });
  EXPECT_LT(fullBar / (640.0 * 350.0), longLine / 640.0 / 20.0);
}

TEST_F(Pace, LongDrawingWaitsAsItGoesShortDrawingDoesNotCallTheHost) {
  for (int i = 0; i < 50; ++i) putpixel(i, 0, 1);  // half a millisecond in all
  EXPECT_TRUE(host->waits.empty());
  praiseBurst();
  EXPECT_GT(host->waits.size(), 20u);  // in steps of a few milliseconds
  for (size_t i = 1; i < host->waits.size(); ++i) {
    ASSERT_GT(host->waits[i], host->waits[i - 1]);
    ASSERT_LE(host->waits[i] - host->waits[i - 1], 100'000) << "a long stall without presenting";
  }
}

TEST_F(Pace, SpeedScalesTheCostAndZeroTurnsItOff) {
  const double normal = costMs(praiseBurst);
  platform::setDrawingSpeed(4);
  EXPECT_EQ(platform::drawingSpeed(), 4);
  EXPECT_NEAR(costMs(praiseBurst), normal / 4, 0.01);
  platform::setDrawingSpeed(0);
  host->waits.clear();
  EXPECT_EQ(costMs(praiseBurst), 0.0);
  EXPECT_TRUE(host->waits.empty());
}

TEST_F(Pace, SettleWaitsOnlyForWhatIsOwed) {
  const double first = costMs(kaleidoscopeStep);
  EXPECT_GT(first, 0.0);
  // Time spent waiting elsewhere pays for nothing drawn later.
  host->setNowUs(host->nowUs() + 5'000'000);
  const double second = costMs(kaleidoscopeStep);
  EXPECT_NEAR(second, first, 0.002);
  EXPECT_EQ(costMs([] {}), 0.0);
}

}  // namespace
