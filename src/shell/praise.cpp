// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/praise.h"

#include <algorithm>
#include <vector>

#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {
const char kWayToGo[] = "WAY TO GO";
const char kQuestion[] = "WOULD YOU LIKE TO EXIT ? Y/N";
const char kKeyboardHint[] = "Press Ctrl & R to RESET KEYBOARD";
constexpr int kCtrlY = 25;

// The reward's words are never drawn smaller than this: a caller that left
// its text at size 1 (Press the letter does) would otherwise show them in
// letters a child can hardly see.
constexpr int kReadableSize = 4;

// Sets the largest text size, from the one in force (raised to a readable
// size) down, at which text drawn at x with the current justification lies
// inside the screen's width and the viewport's clipping; size 1 if none does.
// Vertical text keeps its size.
void fitTextSize(int x, const char *text) {
  bgi::textsettingstype t;
  bgi::gettextsettings(&t);
  if (t.direction != bgi::HORIZ_DIR) return;
  bgi::viewporttype v;
  bgi::getviewsettings(&v);
  const int lowest = v.clip ? 0 : -v.left;  // visible columns, viewport coordinates
  const int highest = (v.clip ? std::min(v.right, bgi::getmaxx()) : bgi::getmaxx()) - v.left;
  for (int size = std::max(t.charsize, kReadableSize); size > 1; --size) {
    bgi::settextstyle(t.font, t.direction, size);
    const int width = shownTextWidth(text);
    int left = x;
    if (t.horiz == bgi::CENTER_TEXT) left -= width / 2;
    if (t.horiz == bgi::RIGHT_TEXT) left -= width;
    if (left >= lowest && left + width - 1 <= highest) return;
  }
  bgi::settextstyle(t.font, t.direction, 1);
}

// Clears a band across the viewport behind text about to be drawn at (x, y)
// with the current settings, so that the words stand on one colour, apart
// from the rings, as a banner: the background colour, or blue where the
// background would not show the text well enough (clearingColourFor).
void clearBandBehindText(int y, const char *text, int textColour) {
  bgi::textsettingstype t;
  bgi::gettextsettings(&t);
  const int height = bgi::textheight(text);
  int top = y;
  if (t.vert == bgi::CENTER_TEXT) top -= height / 2;
  if (t.vert == bgi::BOTTOM_TEXT) top -= height;
  // The stroked faces reach a little past their box (the script's tails and
  // descenders): half the height above and below holds them and sets the
  // words well apart from the rings.
  const int margin = std::max(4, height / 2);
  bgi::viewporttype v;
  bgi::getviewsettings(&v);
  bgi::setfillstyle(bgi::SOLID_FILL, clearingColourFor(textColour));
  bgi::bar(0, top - margin, v.right - v.left, top + height + margin);
}

}  // namespace

void praise() {
  const SharedState &st = state();
  // 51 ellipses, each drawn over the larger one before it, with a tone that
  // rises 100 Hz a step (the first request, 0 Hz, is ignored by the speaker).
  for (int n = 50; n >= 0; --n) {
    if (voiceOn()) platform::sound(5000 - 100 * n);
    bgi::setcolor(0);
    bgi::setfillstyle(bgi::SOLID_FILL, n);
    bgi::fillellipse(st.centreX, st.centreY, 9 * n, 5 * n);
  }
  platform::nosound();
  platform::delayMs(1000);
  // A caller's large letters would cut the words at both edges, and its
  // small ones would hide them: they are drawn as large as fits, at least
  // readable, and the caller's text size comes back afterwards.
  bgi::textsettingstype callers;
  bgi::gettextsettings(&callers);
  fitTextSize(st.centreX, kWayToGo);
  clearBandBehindText(st.centreY, kWayToGo, 15);
  bgi::setcolor(15);
  outShownText(st.centreX, st.centreY, kWayToGo);
  if (voiceOn()) sayClip("waytogo");
  platform::delayMs(2000);
  bgi::clearviewport();
  bgi::setbkcolor(1);
  bgi::setcolor(15);
  outShownText(st.centreX, st.centreY, kWayToGo);
  platform::delayMs(500);
  bgi::setcolor(0);
  outShownText(st.centreX, st.centreY, kWayToGo);
  bgi::settextstyle(callers.font, callers.direction, callers.charsize);
}

void confirmExit() {
  SharedState &st = state();
  const int cx = st.centreX, cy = st.centreY;
  platform::discardKeys();
  // The question is answered by keys: a tap on the picture behind it (the
  // menu's lines, the banger) must not answer it.
  const std::vector<platform::TapArea> taps = platform::tapAreas();
  platform::setTapAreas({});
  bgi::textsettingstype saved;
  bgi::gettextsettings(&saved);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::getimage(cx - 150, cy - 20, cx + 150, cy + 20, st.saveUnder.data());

  bgi::setfillstyle(bgi::SOLID_FILL, 8);  // shadow
  bgi::bar(cx - 130, cy - 10, cx + 146, cy + 15);
  const int boxColour =
      (st.graphicsDriver == bgi::HERCMONO || st.graphicsDriver == bgi::CGA) ? 0 : 2;
  bgi::setfillstyle(bgi::SOLID_FILL, boxColour);
  bgi::bar(cx - 140, cy - 15, cx + 140, cy + 10);
  bgi::setcolor(15);
  bgi::rectangle(cx - 137, cy - 13, cx + 137, cy + 8);
  bgi::outtextxy(cx, cy, kQuestion);

  const int answer = platform::readUpcasedKey();
  if (answer != 'Y') {
    st.menuKey = 'A';
    st.activityKey = 'N';
  }
  if (answer == kCtrlY) {
    bgi::setcolor(boxColour);
    bgi::outtextxy(cx, cy, kQuestion);
    bgi::setcolor(15);
    bgi::outtextxy(cx, cy, kKeyboardHint);
    platform::readKey();  // any key continues
    st.activityKey = kEsc;
    st.menuKey = 'A';
  }

  bgi::settextjustify(saved.horiz, saved.vert);
  bgi::settextstyle(saved.font, saved.direction, saved.charsize);
  bgi::putimage(cx - 150, cy - 20, st.saveUnder.data(), bgi::COPY_PUT);
  platform::setTapAreas(taps);
}

}  // namespace owl
