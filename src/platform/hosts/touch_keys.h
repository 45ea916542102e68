// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard for playing by touch alone, the same for the window
// host and the browser page: where the picture and each key go in a view of
// a given size, and what a touch at a point of the view lands on.
//
// The keys are A to Z in alphabetical order (the order a child learning
// letters looks for them in) and Esc, set apart at the end of the last row.
// Each key types exactly what the physical key types unshifted: a lower-case
// letter with its US scan code, and Esc. The keys sit outside the picture,
// never over it: in a band below it, or, in a view held sideways where the
// band would leave the picture small, in two blocks beside it (A to M on the
// left, N to Z and Esc on the right). When the picture is limited by the
// view's width (a phone held upright) it spans that width at the top and the
// keys take the space left below; otherwise the picture is scaled down to
// leave the band. While a program has the mouse (Easy Draw) only Esc shows,
// beside or below the picture, so the drawing area is as large as it can be.
//
// Sizes are in the view's own units: CSS pixels in the browser, output
// pixels in the window. Pure code: no SDL, no Emscripten.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/hosts/window_picture.h"
#include "platform/keyboard.h"

namespace platform {

enum class TouchKeysShown { kNone, kAll, kEscOnly };

struct TouchLayoutRequest {
  int viewW = 0, viewH = 0;
  int minKey = 48;  // the smallest a key may be, both ways
  TouchKeysShown shown = TouchKeysShown::kNone;
  // Room for one control of the host's own (the page's Full screen button),
  // kept outside the picture; 0 x 0 for none.
  int spareW = 0, spareH = 0;
};

struct TouchKey {
  PictureRect rect;
  const char *label = "";  // "A" .. "Z", "Esc"
  KeyStroke stroke;
};

struct TouchLayout {
  PictureRect picture;
  std::vector<TouchKey> keys;  // A .. Z then Esc; only Esc while kEscOnly
  // The keys' block: a touch in it that misses every key lands on nothing
  // (a near miss must not become a stroke).
  PictureRect keyBlock;
  PictureRect keyBlock2;  // the right-hand block where the keys stand beside the picture
  PictureRect spare;      // where the host's own control goes (empty if none asked)
};

// The stroke of a key as its physical key types it unshifted.
KeyStroke touchKeyStroke(char label);

TouchLayout layoutTouchKeys(const TouchLayoutRequest &request);

struct TouchHit {
  enum Kind { kNothing, kKey, kPicture };
  Kind kind = kNothing;
  int key = -1;         // index into TouchLayout::keys for kKey
  int x = 0, y = 0;     // framebuffer pixel for kPicture, clamped to the picture's edge
  bool inside = false;  // kPicture: the point is on the picture itself
};

// What a touch at (x, y) of the view lands on: a key, else nothing in the
// keys' block or the spare control, else the picture: a finger that goes
// down beside the picture draws from the picture's nearest edge.
TouchHit hitTouch(const TouchLayout &layout, double x, double y, int fbW, int fbH);

// How the window host draws the keys: filled rectangles in 0xRRGGBB, in
// order, the label in the program's own 8x8 font scaled to the key.
struct TouchPaint {
  PictureRect rect;
  uint32_t rgb = 0;
};
std::vector<TouchPaint> paintTouchKeys(const TouchLayout &layout, int pressedKey);

}  // namespace platform
