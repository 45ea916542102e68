// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/easy_draw.h"

#include <cstdio>

#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/timing.h"
#include "shell/state.h"

namespace owl {

namespace {

namespace ev = platform::mouse_event;

constexpr int kEventMask = ev::kMoved | ev::kLeftPressed | ev::kLeftReleased | ev::kRightPressed;
constexpr int kFirstColour = bgi::YELLOW;
constexpr int kPageColour = bgi::BLUE;
constexpr int kColourStepMs = 200;

// The ink's colour, shown as four short lines right of the instruction text,
// whose closing ">" points at them.
void drawSwatch(int maxX, int maxY) {
  for (int k = 0; k <= 3; ++k) bgi::line(maxX - 80, maxY - 8 + k, maxX - 20, maxY - 8 + k);
}

// Draws the blue page: the texts, the white frame two pixels wide at the
// sides, the title strip above y = 13 and the instruction strip below
// maxY - 13.
void drawPage(int maxX, int maxY) {
  bgi::setcolor(bgi::YELLOW);
  bgi::outtextxy(20, 4,
                 "EASY DRAW                                              Press  Esc  to EXIT");
  bgi::outtextxy(70, maxY - 10, "LEFT button to SCRIBBLE       RIGHT button to change COLOR >");
  bgi::setcolor(bgi::WHITE);
  bgi::rectangle(0, 0, maxX - 1, maxY);
  bgi::rectangle(1, 0, maxX - 2, maxY);
  bgi::rectangle(0, 13, maxX - 1, maxY - 13);
}

struct Pad {
  int maxX = 0, maxY = 0;
  bool penUp = true;  // the next move with the left button down only places the pen
  int colour = kFirstColour;
  int key = 31;  // any key but Esc

  // Colours run 14, 15, 0, 2, 3, ... and round again; 0 shows the page's
  // blue, so its lines erase, and 1, the same blue as ink, is left out: its
  // lines could not be seen. The wait keeps a held right button to five
  // steps a second.
  void nextColour() {
    colour = (colour + 1) % 16;
    if (colour == kPageColour) colour = (colour + 1) % 16;
    bgi::setcolor(colour);
    drawSwatch(maxX, maxY);
    platform::delayMs(kColourStepMs);
  }

  // Reads a waiting key into key; an Esc read stays, so keys typed after it
  // cannot keep the child in.
  void readWaitingKey() {
    const int k = platform::readUpcasedKey();
    if (key != kEsc) key = k;
  }

  // Acts on one report. A report of several conditions at once (a move
  // together with a press) is none of these and is left alone.
  void act(const platform::MouseState &m) {
    switch (m.lastEvent) {
      case ev::kMoved:
        if (m.buttons & platform::mouse_button::kLeft) {
          if (penUp) {
            penUp = false;
            bgi::moveto(m.x, m.y);
          } else {
            platform::hidePointer();
            bgi::lineto(m.x, m.y);
            platform::showPointer();
          }
        } else if (m.buttons & platform::mouse_button::kRight) {
          nextColour();
        } else {
          penUp = true;
        }
        break;
      case ev::kLeftPressed:
        // Plotted in blue, the page's own colour, whatever the ink: the line
        // starts at the first move with the button held, not here.
        bgi::putpixel(m.x, m.y, bgi::BLUE);
        penUp = true;
        bgi::moveto(m.x, m.y);
        break;
      case ev::kLeftReleased:
        penUp = true;
        bgi::moveto(m.x, m.y);
        break;
      case ev::kRightPressed:
        nextColour();
        break;
      default:
        break;
    }
  }
};

}  // namespace

void easyDraw() {
  platform::MouseState &mouse = platform::mouseState();
  bgi::clearviewport();
  if (platform::resetMouse() == 0) {
    std::fputs("No mouse detected. Program ended.", stderr);
    return;
  }
  Pad pad;
  pad.maxX = bgi::getmaxx();
  pad.maxY = bgi::getmaxy();
  // Keeps the pointer inside the drawing area, between the two strips.
  platform::setMouseXRange(3, pad.maxX - 3);
  platform::setMouseYRange(15, pad.maxY - 15);
  platform::showPointer();
  mouse.lastEvent = 0;
  mouse.buttons = 0;
  platform::installMouseHandler(kEventMask, platform::storeMouseReport);
  bgi::setbkcolor(kPageColour);
  // A right button still held from before must not step the colour.
  while (mouse.buttons & platform::mouse_button::kRight) platform::readMouse();
  mouse.buttons = 0;

  drawPage(pad.maxX, pad.maxY);
  bgi::setcolor(pad.colour);
  drawSwatch(pad.maxX, pad.maxY);

  while (pad.key != kEsc) {
    platform::showPointer();
    mouse.lastEvent = 0;
    for (;;) {
      if (platform::keyWaiting()) pad.readWaitingKey();
      if (mouse.lastEvent != 0 || pad.key == kEsc) break;
      platform::waitForMouseEventOrKey();
    }
    // The handler may store a newer report while this one is handled (during
    // the colour step's wait); the next pass starts afresh and loses it.
    pad.act(mouse);
    if (platform::keyWaiting()) pad.readWaitingKey();
  }

  platform::hidePointer();
  platform::resetMouse();  // also removes the handler
  bgi::clearviewport();
}

}  // namespace owl
