// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bgi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/draw_cost.h"
#include "platform/font8x8.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/stroked_font.h"

namespace bgi {

namespace {

using platform::Framebuffer;
using platform::screen;

constexpr int kMaxCharSize = 10;

struct Viewport {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool clip = true;
};

struct GraphState {
  bool open = false;
  int result = grOk;
  int driver = 0;
  int mode = 0;
  Viewport view;
  int colour = 0;
  int fillPattern = SOLID_FILL;
  int fillColour = 0;
  textsettingstype text;
  int cpX = 0, cpY = 0;  // current position, viewport coordinates
};

GraphState g;

// Reduces a colour number to the display's range. On a two-colour display
// colour 0 is the background and every other number is the foreground, so a
// title or letter drawn in any colour stays visible; on a sixteen-colour
// display numbers above 15 wrap around.
int toDisplayColour(int colour) {
  const int n = std::max(screen().colours, 1);
  if (n <= 2) return colour != 0 ? n - 1 : 0;
  const int c = colour % n;
  return c < 0 ? c + n : c;
}

// The rectangle that drawing may touch, in screen coordinates, inclusive:
// the viewport when clipping is on, the whole screen otherwise; never more
// than the framebuffer.
struct Rect {
  int x0, y0, x1, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};

Rect drawableRect() {
  const Framebuffer &fb = screen();
  Rect r{0, 0, fb.width - 1, fb.height - 1};
  if (g.view.clip) {
    r.x0 = std::max(r.x0, g.view.left);
    r.y0 = std::max(r.y0, g.view.top);
    r.x1 = std::min(r.x1, g.view.right);
    r.y1 = std::min(r.y1, g.view.bottom);
  }
  return r;
}

// Writes pixels in viewport coordinates, clipped, and counts what it wrote.
class Painter {
 public:
  Painter() : fb_(screen()), clip_(drawableRect()), ox_(g.view.left), oy_(g.view.top) {}
  ~Painter() {
    if (written_ > 0) ++fb_.generation;
  }

  void plot(long x, long y, uint8_t colour) {
    x += ox_;
    y += oy_;
    if (x < clip_.x0 || x > clip_.x1 || y < clip_.y0 || y > clip_.y1) return;
    fb_.pixels[static_cast<size_t>(y) * fb_.width + x] = colour;
    ++written_;
  }

  // Plots a pixel whose new value depends on the old one (image operations).
  template <typename Op>
  void modify(long x, long y, Op op) {
    x += ox_;
    y += oy_;
    if (x < clip_.x0 || x > clip_.x1 || y < clip_.y0 || y > clip_.y1) return;
    uint8_t &p = fb_.pixels[static_cast<size_t>(y) * fb_.width + x];
    p = op(p);
    ++written_;
  }

  // A horizontal run from xa to xb inclusive on row y. Returns whether any of
  // it was visible.
  bool span(long y, long xa, long xb, uint8_t colour) {
    if (xa > xb) std::swap(xa, xb);
    y += oy_;
    xa = std::max<long>(xa + ox_, clip_.x0);
    xb = std::min<long>(xb + ox_, clip_.x1);
    if (y < clip_.y0 || y > clip_.y1 || xa > xb) return false;
    std::memset(&fb_.pixels[static_cast<size_t>(y) * fb_.width + xa], colour,
                static_cast<size_t>(xb - xa + 1));
    written_ += xb - xa + 1;
    return true;
  }

  // The rows and columns that can show, in viewport coordinates.
  long firstRow() const { return clip_.y0 - oy_; }
  long lastRow() const { return clip_.y1 - oy_; }
  long firstCol() const { return clip_.x0 - ox_; }
  long lastCol() const { return clip_.x1 - ox_; }

  // A filled block [xa, xb] x [ya, yb] inclusive; returns the rows touched.
  long block(long xa, long ya, long xb, long yb, uint8_t colour) {
    long rows = 0;
    const long y0 = std::max(std::min(ya, yb), firstRow()),
               y1 = std::min(std::max(ya, yb), lastRow());
    for (long y = y0; y <= y1; ++y) rows += span(y, xa, xb, colour) ? 1 : 0;
    return rows;
  }

  long written() const { return written_; }

 private:
  Framebuffer &fb_;
  Rect clip_;
  long ox_, oy_;
  long written_ = 0;
};

// Bresenham from the first point to the second, both end points included.
// The minor coordinate after k steps along the major axis is
// floor((2 k minor + major - 1) / (2 major)), the same pixels as the
// step-by-step form; starting from that closed form at the first visible step
// lets a line with far-off end points cost only its visible part.
void drawLine(Painter &p, long x1, long y1, long x2, long y2, uint8_t colour) {
  const long dx = std::labs(x2 - x1), dy = std::labs(y2 - y1);
  const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const long start = xMajor ? x1 : y1, dir = xMajor ? sx : sy;
  const long vis0 = xMajor ? p.firstCol() : p.firstRow();
  const long vis1 = xMajor ? p.lastCol() : p.lastRow();
  // Steps k whose major coordinate start + dir k can show.
  long lo = 0, hi = major;
  if (dir > 0) {
    lo = std::max(lo, vis0 - start);
    hi = std::min(hi, vis1 - start);
  } else {
    lo = std::max(lo, start - vis1);
    hi = std::min(hi, start - vis0);
  }
  if (lo > hi) return;
  const long twoMajor = 2 * major;
  long m = 0, rem = 0;
  if (major > 0) {
    const __int128 num = static_cast<__int128>(2) * lo * minor + major - 1;
    m = static_cast<long>(num / twoMajor);
    rem = static_cast<long>(num % twoMajor);
  }
  for (long k = lo; k <= hi; ++k) {
    if (xMajor) {
      p.plot(x1 + sx * k, y1 + sy * m, colour);
    } else {
      p.plot(x1 + sx * m, y1 + sy * k, colour);
    }
    rem += 2 * minor;
    if (rem >= twoMajor) {
      rem -= twoMajor;
      ++m;
    }
  }
}

// True when the segment lies wholly on the outside of one edge of the
// drawable area (in viewport coordinates), so no pixel of it can show.
bool lineOutside(long x1, long y1, long x2, long y2) {
  const Rect r = drawableRect();
  const long ox = g.view.left, oy = g.view.top;
  if (r.empty()) return true;
  x1 += ox;
  x2 += ox;
  y1 += oy;
  y2 += oy;
  return (x1 < r.x0 && x2 < r.x0) || (x1 > r.x1 && x2 > r.x1) || (y1 < r.y0 && y2 < r.y0) ||
         (y1 > r.y1 && y2 > r.y1);
}

void lineAndCharge(long x1, long y1, long x2, long y2) {
  long written = 0;
  if (!lineOutside(x1, y1, x2, y2)) {
    Painter p;
    drawLine(p, x1, y1, x2, y2, static_cast<uint8_t>(g.colour));
    written = p.written();
  }
  platform::chargeLine(written);
}

// Half width of the row dy rows above or below an ellipse's centre.
// Measuring against ry + 0.5 gives the top and bottom rows a short flat run
// instead of a lone pixel, as a midpoint-drawn ellipse has.
long ellipseHalfWidth(long rx, long ry, long dy) {
  const double t = static_cast<double>(dy) / (static_cast<double>(ry) + 0.5);
  return std::lround(
      std::floor(static_cast<double>(rx) * std::sqrt(std::max(0.0, 1.0 - t * t)) + 0.5));
}

// Calls f(y, dy) for each row of an ellipse that the painter can show, so a
// huge ellipse costs no more than the screen's height.
template <typename F>
void forEllipseRows(const Painter &p, long cy, long ry, F f) {
  const long y0 = std::max(cy - ry, p.firstRow()), y1 = std::min(cy + ry, p.lastRow());
  for (long y = y0; y <= y1; ++y) f(y, std::labs(y - cy));
}

// The outline: on each row the run from the next row out to this row's
// half width, so that the curve is closed also where it is flat.
void ellipseOutline(Painter &p, long cx, long cy, long rx, long ry, uint8_t colour) {
  forEllipseRows(p, cy, ry, [&](long y, long dy) {
    const long hw = ellipseHalfWidth(rx, ry, dy);
    const long from = dy < ry ? std::min(ellipseHalfWidth(rx, ry, dy + 1) + 1, hw) : 0;
    p.span(y, cx + from, cx + hw, colour);
    if (hw > 0) p.span(y, cx - hw, cx - std::max(from, 1L), colour);
  });
}

struct ModeInfo {
  int driver, mode, width, height, colours;
  bool monochrome;
};

// The modes the built-in drivers offer. CGA's four-colour 320-pixel modes
// are not among them: the program only ever asks for CGAHI.
// clang-format off
constexpr ModeInfo kModes[] = {
    {CGA,      CGAHI,      640, 200,  2, false},
    {MCGA,     4,          640, 200,  2, false},
    {MCGA,     MCGAHI,     640, 480,  2, false},
    {EGA,      EGALO,      640, 200, 16, false},
    {EGA,      EGAHI,      640, 350, 16, false},
    {EGA64,    EGA64LO,    640, 200, 16, false},
    {EGA64,    EGA64HI,    640, 350,  4, false},
    {HERCMONO, HERCMONOHI, 720, 348,  2, true},
    {VGA,      0,          640, 200, 16, false},
    {VGA,      1,          640, 350, 16, false},
    {VGA,      VGAHI,      640, 480, 16, false},
};
// clang-format on

bool knownDriver(int driver) {
  for (const ModeInfo &m : kModes)
    if (m.driver == driver) return true;
  return false;
}

const ModeInfo *findMode(int driver, int mode) {
  for (const ModeInfo &m : kModes)
    if (m.driver == driver && m.mode == mode) return &m;
  return nullptr;
}

void resetDrawingState() {
  Framebuffer &fb = screen();
  g.view = Viewport{0, 0, fb.width - 1, fb.height - 1, true};
  g.colour = fb.colours - 1;
  g.fillPattern = SOLID_FILL;
  g.fillColour = fb.colours - 1;
  g.text = textsettingstype{};
  g.text.vert = TOP_TEXT;
  g.cpX = g.cpY = 0;
  fb.bkcolor = 0;
}

void closeFramebuffer() {
  Framebuffer &fb = screen();
  fb.width = fb.height = 0;
  fb.pixels.clear();
  ++fb.generation;
}

}  // namespace

void detectgraph(int *driver, int *mode) {
  int d = grNotDetected, m = 0;
  switch (platform::host().display()) {
    case platform::Display::Ega:
    case platform::Display::Vga:
      d = VGA;
      m = VGAHI;
      break;
    case platform::Display::Cga:
      d = CGA;
      m = CGAHI;
      break;
    case platform::Display::Mcga:
      d = MCGA;
      m = MCGAHI;
      break;
    case platform::Display::Herc:
      d = HERCMONO;
      m = HERCMONOHI;
      break;
    case platform::Display::None:
      d = grNotDetected;
      m = 0;
      break;
  }
  g.result = d < 0 ? d : grOk;
  if (driver) *driver = d;
  if (mode) *mode = m;
}

void initgraph(int *driver, int *mode, const char * /*path*/) {
  if (!driver || !mode) {
    g.result = grError;
    return;
  }
  int d = *driver, m = *mode;
  if (d == DETECT) {
    detectgraph(&d, &m);
    if (d < 0) {
      g.result = grNotDetected;
      *driver = grNotDetected;
      return;
    }
  }
  int failure = grOk;
  const ModeInfo *info = nullptr;
  if (d < 0) {
    failure = grNotDetected;
  } else if (!knownDriver(d)) {
    failure = grInvalidDriver;
  } else if (!(info = findMode(d, m))) {
    failure = grInvalidMode;
  }
  if (failure != grOk) {
    g.result = failure;
    *driver = failure;  // as the classic library does: the driver holds the error
    return;
  }

  if (g.open) platform::host().closeScreen();
  g.open = false;
  platform::resetDrawingPace();
  Framebuffer &fb = screen();
  fb.width = info->width;
  fb.height = info->height;
  fb.colours = info->colours;
  fb.monochrome = info->monochrome;
  fb.bkcolor = 0;
  fb.pixels.assign(static_cast<size_t>(fb.width) * fb.height, 0);
  ++fb.generation;
  if (!platform::host().openScreen()) {
    closeFramebuffer();
    g.result = grNotDetected;
    *driver = grNotDetected;
    return;
  }
  g.open = true;
  g.driver = d;
  g.mode = m;
  *driver = d;
  *mode = m;
  resetDrawingState();
  g.result = grOk;
}

int graphresult() {
  const int r = g.result;
  g.result = grOk;
  return r;
}

const char *grapherrormsg(int code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not started";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Graphics driver file not found";
    case grInvalidDriver:
      return "Graphics driver not valid";
    case grNoLoadMem:
      return "Not enough memory to load the graphics driver";
    case grInvalidMode:
      return "Graphics mode not supported by the driver";
    case grError:
      return "Graphics error";
    case grInvalidFont:
      return "Font not valid";
    case grInvalidFontNum:
      return "Font number not valid";
    default:
      return "Unknown graphics error";
  }
}

void closegraph() {
  if (!g.open) return;
  platform::host().closeScreen();
  g.open = false;
  closeFramebuffer();
}

int getmaxx() {
  return screen().width - 1;
}
int getmaxy() {
  return screen().height - 1;
}
int getmaxcolor() {
  return screen().colours - 1;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right ||
      top > bottom) {
    g.result = grError;
    return;
  }
  g.view = Viewport{left, top, right, bottom, clip != 0};
  g.cpX = g.cpY = 0;
}

void getviewsettings(viewporttype *viewport) {
  if (!viewport) return;
  *viewport = viewporttype{g.view.left, g.view.top, g.view.right, g.view.bottom, g.view.clip};
}

void clearviewport() {
  Framebuffer &fb = screen();
  const Rect r{std::max(g.view.left, 0), std::max(g.view.top, 0),
               std::min(g.view.right, fb.width - 1), std::min(g.view.bottom, fb.height - 1)};
  long rows = 0, pixels = 0;
  if (!r.empty()) {
    for (int y = r.y0; y <= r.y1; ++y)
      std::memset(&fb.pixels[static_cast<size_t>(y) * fb.width + r.x0], 0,
                  static_cast<size_t>(r.x1 - r.x0 + 1));
    rows = r.y1 - r.y0 + 1;
    pixels = rows * (r.x1 - r.x0 + 1);
    ++fb.generation;
  }
  g.cpX = g.cpY = 0;
  platform::chargeFill(rows, pixels);
}

void cleardevice() {
  Framebuffer &fb = screen();
  std::fill(fb.pixels.begin(), fb.pixels.end(), 0);
  ++fb.generation;
  g.cpX = g.cpY = 0;
  platform::chargeFill(fb.height, static_cast<long>(fb.pixels.size()));
}

void setbkcolor(int colour) {
  Framebuffer &fb = screen();
  fb.bkcolor = colour & 15;
  ++fb.generation;
}

int getbkcolor() {
  return screen().bkcolor;
}

void setcolor(int colour) {
  g.colour = toDisplayColour(colour);
}
int getcolor() {
  return g.colour;
}

void setfillstyle(int pattern, int colour) {
  g.fillPattern = pattern;
  g.fillColour = toDisplayColour(colour);
}

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Only solid fills are drawn as such; the empty fill paints the background.
  const uint8_t colour = static_cast<uint8_t>(g.fillPattern == EMPTY_FILL ? 0 : g.fillColour);
  long rows = 0, pixels = 0;
  {
    Painter p;
    rows = p.block(left, top, right, bottom, colour);
    pixels = p.written();
  }
  platform::chargeFill(rows, pixels);
}

void rectangle(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const uint8_t colour = static_cast<uint8_t>(g.colour);
  long pixels = 0;
  {
    Painter p;
    p.span(top, left, right, colour);
    if (bottom != top) p.span(bottom, left, right, colour);
    const long y0 = std::max(static_cast<long>(top) + 1, p.firstRow());
    const long y1 = std::min(static_cast<long>(bottom) - 1, p.lastRow());
    for (long y = y0; y <= y1; ++y) {
      p.plot(left, y, colour);
      if (right != left) p.plot(right, y, colour);
    }
    pixels = p.written();
  }
  platform::chargeLine(pixels);
}

void line(int x1, int y1, int x2, int y2) {
  lineAndCharge(x1, y1, x2, y2);
}

void moveto(int x, int y) {
  g.cpX = x;
  g.cpY = y;
}

void lineto(int x, int y) {
  lineAndCharge(g.cpX, g.cpY, x, y);
  g.cpX = x;
  g.cpY = y;
}

int getx() {
  return g.cpX;
}
int gety() {
  return g.cpY;
}

void circle(int x, int y, int radius) {
  if (radius < 0) return;
  // The y radius shrinks by the pixel aspect, so the circle looks round on
  // the 4:3 picture (on 640x350 a radius of 48 is 35 rows).
  const long ry = std::lround(radius / platform::pixelAspect(screen()));
  long pixels = 0;
  {
    Painter p;
    ellipseOutline(p, x, y, radius, ry, static_cast<uint8_t>(g.colour));
    pixels = p.written();
  }
  platform::chargeLine(pixels);
}

void fillellipse(int x, int y, int xradius, int yradius) {
  const long rx = std::labs(xradius), ry = std::labs(yradius);
  const uint8_t fill = static_cast<uint8_t>(g.fillPattern == EMPTY_FILL ? 0 : g.fillColour);
  long rows = 0, fillPixels = 0, outlinePixels = 0;
  {
    Painter inside;
    forEllipseRows(inside, y, ry, [&](long row, long dy) {
      const long hw = ellipseHalfWidth(rx, ry, dy);
      rows += inside.span(row, x - hw, x + hw, fill) ? 1 : 0;
    });
    fillPixels = inside.written();
  }
  {
    Painter outline;  // drawn over the inside, in the drawing colour
    ellipseOutline(outline, x, y, rx, ry, static_cast<uint8_t>(g.colour));
    outlinePixels = outline.written();
  }
  platform::chargeEllipse(rows, fillPixels, outlinePixels);
}

void putpixel(int x, int y, int colour) {
  {
    Painter p;
    p.plot(x, y, static_cast<uint8_t>(toDisplayColour(colour)));
  }
  platform::chargePixel();
}

unsigned getpixel(int x, int y) {
  const Framebuffer &fb = screen();
  const long sx = static_cast<long>(x) + g.view.left, sy = static_cast<long>(y) + g.view.top;
  if (sx < 0 || sy < 0 || sx >= fb.width || sy >= fb.height) return 0;
  return fb.pixels[static_cast<size_t>(sy) * fb.width + sx];
}

void settextjustify(int horiz, int vert) {
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    g.result = grError;
    return;
  }
  g.text.horiz = horiz;
  g.text.vert = vert;
}

void settextstyle(int font, int direction, int charsize) {
  if (font < 0 || font > 10) {
    g.result = grInvalidFontNum;
    return;
  }
  // The two stroked fonts are built in; any other font number keeps the
  // 8x8 bitmap font.
  g.text.font = font == TRIPLEX_FONT || font == SCRIPT_FONT ? font : DEFAULT_FONT;
  g.text.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
  g.text.charsize = std::clamp(charsize, 1, kMaxCharSize);
}

void gettextsettings(textsettingstype *settings) {
  if (settings) *settings = g.text;
}

namespace {

bool strokedText() {
  return g.text.font != DEFAULT_FONT;
}

platform::StrokedFace strokedFace() {
  return g.text.font == SCRIPT_FONT ? platform::StrokedFace::Script : platform::StrokedFace::Roman;
}

// Where each character of a stroked text starts along the text, in pixels
// from the start of its box; the last entry is the text's length. A code
// the face does not hold takes an 8x8 cell and is drawn from the bitmap font.
std::vector<long> strokedOrigins(const char *text) {
  const int s = g.text.charsize;
  const double k = platform::StrokeScale::forSize(s).pxPerUnit;
  std::vector<long> origins;
  double along = 0;
  for (const char *c = text; *c; ++c) {
    origins.push_back(std::lround(along));
    const platform::StrokeGlyph *glyph =
        platform::strokedGlyph(strokedFace(), static_cast<unsigned char>(*c));
    along += glyph ? (glyph->right - glyph->left) * k : 8.0 * s;
  }
  origins.push_back(std::lround(along));
  return origins;
}

// One 8x8 glyph, hx pixels along a text whose box starts at (left, top) and
// is `along` pixels long. Vertical text reads upwards: each glyph is turned
// a quarter left and the characters follow one another from the bottom of
// the box.
void bitmapGlyph(Painter &p, unsigned char code, long s, long left, long top, long along, long hx,
                 bool vertical, uint8_t colour) {
  const uint8_t *rows = platform::glyph8x8(code);
  const long cell = 8 * s;
  const long gx = vertical ? left : left + hx;
  const long gy = vertical ? top + along - hx - cell : top;
  for (long r = 0; r < 8; ++r) {
    const uint8_t bits = rows[r];
    if (!bits) continue;
    for (long c = 0; c < 8; ++c) {
      if (!(bits & (0x80 >> c))) continue;
      const long px = vertical ? gx + r * s : gx + c * s;
      const long py = vertical ? gy + (7 - c) * s : gy + r * s;
      p.block(px, py, px + s - 1, py + s - 1, colour);
    }
  }
}

}  // namespace

int textwidth(const char *text) {
  if (!text) return 0;
  if (strokedText()) return static_cast<int>(strokedOrigins(text).back());
  return static_cast<int>(8 * g.text.charsize * std::strlen(text));
}

int textheight(const char * /*text*/) {
  return 8 * g.text.charsize;
}

void outtextxy(int x, int y, const char *text) {
  if (!text) return;
  const long len = static_cast<long>(std::strlen(text));
  const long s = g.text.charsize;
  const long cell = 8 * s;
  const bool stroked = strokedText();
  const std::vector<long> origins = stroked ? strokedOrigins(text) : std::vector<long>{};
  const long along = stroked ? origins.back() : cell * len;  // the text's length in pixels
  const bool vertical = g.text.direction == VERT_DIR;
  // The box the text fills: horizontal text is `along` wide and one cell
  // high, vertical text the other way round. Justification places that box:
  // centre puts its middle on the point, right/bottom put its far edge there.
  const long boxW = vertical ? cell : along, boxH = vertical ? along : cell;
  long left = x, top = y;
  if (g.text.horiz == CENTER_TEXT) left -= boxW / 2;
  if (g.text.horiz == RIGHT_TEXT) left -= boxW;
  if (g.text.vert == CENTER_TEXT) top -= boxH / 2;
  if (g.text.vert == BOTTOM_TEXT) top -= boxH;

  const uint8_t colour = static_cast<uint8_t>(g.colour);
  {
    Painter p;
    for (long i = 0; i < len; ++i) {
      const auto code = static_cast<unsigned char>(text[i]);
      const std::vector<platform::GlyphRun> *runs =
          stroked ? platform::strokedGlyphRuns(strokedFace(), code, static_cast<int>(s)) : nullptr;
      if (!runs) {
        bitmapGlyph(p, code, s, left, top, along, stroked ? origins[i] : i * cell, vertical,
                    colour);
        continue;
      }
      // Stroked glyphs stand on the top of the box; turned for vertical text
      // as the bitmap glyphs are.
      const long hx = origins[i];
      for (const platform::GlyphRun &run : *runs) {
        if (vertical) {
          p.block(left + run.y, top + along - 1 - (hx + run.x1), left + run.y,
                  top + along - 1 - (hx + run.x0), colour);
        } else {
          p.span(top + run.y, left + hx + run.x0, left + hx + run.x1, colour);
        }
      }
    }
  }
  platform::chargeText(len, len * cell * cell);
}

namespace {

// The image head holds width - 1 and height - 1 in 16 bits each, and the
// whole image must be countable by imagesize; larger rectangles are refused.
constexpr unsigned long long kMaxImageSide = 65536;

bool imageFits(unsigned long long w, unsigned long long h) {
  return w <= kMaxImageSide && h <= kMaxImageSide && 4 + w * h <= UINT_MAX;
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
  const unsigned long long w =
      static_cast<unsigned long long>(std::llabs(static_cast<long long>(right) - left)) + 1;
  const unsigned long long h =
      static_cast<unsigned long long>(std::llabs(static_cast<long long>(bottom) - top)) + 1;
  if (!imageFits(w, h)) {
    g.result = grError;
    return 0;  // getimage stores nothing for such a rectangle
  }
  return static_cast<unsigned>(4 + w * h);
}

void getimage(int left, int top, int right, int bottom, void *bitmap) {
  if (!bitmap) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const long long w = static_cast<long long>(right) - left + 1,
                  h = static_cast<long long>(bottom) - top + 1;
  if (!imageFits(static_cast<unsigned long long>(w), static_cast<unsigned long long>(h))) {
    g.result = grError;
    return;
  }
  auto *out = static_cast<uint8_t *>(bitmap);
  out[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  out[1] = static_cast<uint8_t>(((w - 1) >> 8) & 0xFF);
  out[2] = static_cast<uint8_t>((h - 1) & 0xFF);
  out[3] = static_cast<uint8_t>(((h - 1) >> 8) & 0xFF);
  uint8_t *px = out + 4;
  for (long long y = 0; y < h; ++y)
    for (long long x = 0; x < w; ++x)
      *px++ = static_cast<uint8_t>(getpixel(static_cast<int>(left + x), static_cast<int>(top + y)));
  platform::chargeImage(static_cast<long>(w * h));
}

void putimage(int left, int top, const void *bitmap, int op) {
  if (!bitmap) return;
  const auto *in = static_cast<const uint8_t *>(bitmap);
  const long w = (in[0] | (in[1] << 8)) + 1;
  const long h = (in[2] | (in[3] << 8)) + 1;
  const uint8_t mask = static_cast<uint8_t>(std::max(screen().colours, 1) - 1);
  const uint8_t *px = in + 4;
  {
    Painter p;
    for (long y = 0; y < h; ++y) {
      for (long x = 0; x < w; ++x) {
        const uint8_t src = *px++;
        p.modify(left + x, top + y, [&](uint8_t dst) -> uint8_t {
          switch (op) {
            case XOR_PUT:
              return static_cast<uint8_t>((dst ^ src) & mask);
            case OR_PUT:
              return static_cast<uint8_t>((dst | src) & mask);
            case AND_PUT:
              return static_cast<uint8_t>(dst & src & mask);
            case NOT_PUT:
              return static_cast<uint8_t>(~src & mask);
            default:
              return static_cast<uint8_t>(src & mask);
          }
        });
      }
    }
  }
  platform::chargeImage(w * h);
}

}  // namespace bgi
