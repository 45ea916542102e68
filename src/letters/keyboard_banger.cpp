// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item A: whatever key the child bangs, a kaleidoscope answers, then a
// word is shown and spoken and a closing figure paints the next background.
#include <string>

#include "letters/activities.h"
#include "letters/banger_turn.h"
#include "letters/toolkit.h"
#include "letters/turn_rules.h"
#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "shell/praise.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

const char *const kBangerTitle =
    "KEYBOARD BANGER for EARLY WORDS and LETTERS               Press  Esc  to EXIT";

BangerTurn current;
int &turnNumber = current.turn;
int &figureIndex = current.figure;
int pointsDrawn = 0;
int colour = 0;  // the current colour; at a turn's start, its background

// A picture character (star, heart, arrow ...) in the 8x8 font.
void drawText(int x, int y, const char *text, int size) {
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, size);
  bgi::setcolor(colour);
  bgi::outtextxy(x, y, text);
}

// Letters and syllables for the child to read, in the letter style (a word
// in lower case in the script face).
void drawLetters(int x, int y, const char *text, int size) {
  useLetterFont(size);
  bgi::setcolor(colour);
  outShownText(x, y, text);
}

void rectangleCorners(int x1, int y1, int x2, int y2) {
  bgi::rectangle(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
}

// The figure of the current figure index at one of the four mirrored points.
void drawBangerFigure(int x, int y, int corner, MirrorRun &run) {
  const auto &st = state();
  if (figureIndex < 0 || figureIndex >= kBangerFigureCount) return;
  const BangerFigure &f = bangerFigures()[figureIndex];
  static const char *const abcd[] = {"D", "B", "C", "A"};
  switch (f.shape) {
    case BangerShape::Symbol:
      drawText(x, y, f.text, f.size);
      break;
    case BangerShape::Letters:
      drawLetters(x, y, f.text, f.size);
      break;
    case BangerShape::CornerLetter:
      drawLetters(x, y, abcd[corner], f.size);
      break;
    case BangerShape::Dot:
      bgi::putpixel(x, y, colour);
      run.pointCount = 200;
      break;
    case BangerShape::LineToCentre:
      bgi::setcolor(colour);
      bgi::line(x, y, st.centreX, st.centreY);
      break;
    case BangerShape::BoxToCentre:
      bgi::setcolor(colour);
      rectangleCorners(x, y, st.centreX, st.centreY);
      break;
    case BangerShape::LineToCorner:
      bgi::setcolor(colour);
      bgi::line(x, y, 0, 0);
      break;
    case BangerShape::Ellipse:
      bgi::setcolor(colour);
      bgi::setfillstyle(bgi::SOLID_FILL, colour);
      bgi::fillellipse(x, y, 30, 15);
      break;
    case BangerShape::Circle:
      bgi::setcolor(colour);
      bgi::circle(x, y, 15);
      break;
    case BangerShape::None:
      break;
  }
  if (f.stepLimit > 0) run.stepLimit = f.stepLimit;
}

void runBangerPattern() {
  auto &st = state();
  MirrorPatternParams params;
  params.choosePointCount = [&st] {
    int n = scaledRandom(40) + 20;
    if (twoColourDisplay()) n = scaledRandom(20) + 15;
    st.activityKey = 'a';
    return n;
  };
  params.choosePointColour = [] {
    ++pointsDrawn;
    colour = scaledRandom(15) + 1;
    if (twoColourDisplay()) {
      if (colour > 11) colour = 0;
      if (pointsDrawn < 3) colour = 15;
    }
    return colour;
  };
  params.firstStepLimit = 100;
  params.keyRule = [&st](const MirrorRun &run) {
    bool abort = false;
    // A burst of keys at the start of a turn is swallowed, so the key that
    // ended the last turn does not end this one at once.
    if (swallowsKeyAt(run) && platform::keyWaiting()) {
      st.activityKey = static_cast<char>(platform::readKey());
      if (st.activityKey == kEsc) abort = true;
      platform::discardKeys();
    }
    if (platform::keyWaiting()) {
      abort = true;
      st.activityKey = static_cast<char>(platform::readKey());
      platform::discardKeys();
    }
    return abort;
  };
  runMirrorPattern(params, drawBangerFigure);
}

void readClosingKey() {
  auto &st = state();
  if (platform::keyWaiting()) st.activityKey = platform::readUpcasedKey();
}

// Growing squares or a sunburst in a new colour. Their loops test for Esc
// first, so after an Esc nothing is drawn; other keys do not shorten them.
void closingFigure() {
  auto &st = state();
  const int choice = scaledRandom(2) + 1;
  colour = scaledRandom(15);
  platform::host().logEvent("closing", {{"figure", choice}, {"colour", colour}});
  const int cx = st.centreX, cy = st.centreY, maxX = st.maxX, maxY = st.maxY;
  if (choice == 1) {
    bgi::setcolor(colour);
    for (float h = 1; h < maxY; h = h + 1.5f) {
      if (st.activityKey == kEsc) break;
      rectangleCorners(static_cast<int>(cx + h), static_cast<int>(cy + h), static_cast<int>(cx - h),
                       static_cast<int>(cy - h));
      readClosingKey();
    }
  } else if (choice == 2) {
    bgi::setcolor(colour);
    for (int h = 0; h < maxX && st.activityKey != kEsc; h += 3) {
      bgi::line(h, 0, cx, cy);
      readClosingKey();
    }
    for (int h = 0; h < maxY && st.activityKey != kEsc; h += 2) bgi::line(maxX, h, cx, cy);
    for (int h = maxX; h > 1 && st.activityKey != kEsc; h -= 3) {
      bgi::line(h, maxY, cx, cy);
      readClosingKey();
    }
    for (int h = maxY; h > 1 && st.activityKey != kEsc; h -= 2) bgi::line(1, h, cx, cy);
  }
}

void playBangerTurn() {
  auto &st = state();
  bgi::clearviewport();
  bgi::setcolor(15);
  bgi::setbkcolor(colour);
  bgi::setviewport(0, 0, st.maxX - 1, st.maxY, 1);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::outtextxy(st.maxX / 2, 5, kBangerTitle);
  // Below the title line, so nothing of the turn can overwrite it.
  bgi::setviewport(1, 9, st.maxX - 1, st.maxY, 1);

  ++turnNumber;
  figureIndex = bangerFigureForTurn(turnNumber, figureIndex, [] { return scaledRandom(18); });
  platform::host().logEvent("turn", {{"turn", turnNumber}, {"figure", figureIndex}});
  if (bangerPraiseOnTurn(turnNumber)) praise();

  runBangerPattern();
  pointsDrawn = 0;
  if (st.activityKey != kEsc) {
    showBangerWord();
    platform::delayMs(700);
  }
  closingFigure();
  if (st.activityKey == kEsc) confirmExit();
  // An Esc that is the last of these keys ends the activity unasked.
  while (platform::keyWaiting()) st.activityKey = static_cast<char>(platform::readKey());
}

}  // namespace

bool swallowsKeyAt(const MirrorRun &run) {
  return run.point == 0 && run.step <= 100;
}

const BangerFigure *bangerFigures() {
  static const char heart[] = {3, 0}, upArrow[] = {24, 0}, triangle[] = {16, 0}, smile[] = {1, 0};
  using S = BangerShape;
  // Figure, its size and steps per point (0: unchanged); the word's bar
  // and text; the clip, then the clips said only in some turns.
  static const BangerFigure figures[kBangerFigureCount] = {
      {S::Symbol, "*", 1, 400, 30, 20, "HI", "hi", {}},
      {S::Symbol,
       "*",
       1,
       400,
       30,
       20,
       "HI",
       "hi",
       {{{"mama", 14, 28, false}, {"dada", 28, 44, false}}}},
      {S::Letters, "DA", 3, 300, 50, 50, "DADA", "dada", {{{"bye", 24, 38, true}}}},
      {S::Letters, "MA", 3, 300, 50, 50, "MAMA", "mama", {{{"iloveu", 22, 38, false}}}},
      {S::Symbol, heart, 2, 450, 120, 120, "I LOVE YOU", "iloveu", {}},
      {S::Dot, nullptr, 0, 400, 40, 40, " BYE ", "BYE", {{{"BYE", 0, 28, false}}}},
      {S::LineToCentre, nullptr, 0, 400, 110, 110, "THANK YOU", "thankyou", {}},
      {S::BoxToCentre, nullptr, 0, 300, 80, 80, "PLEASE", "please", {}},
      {S::Symbol, upArrow, 2, 450, 30, 30, " UP ", "up", {{{"please", 28, 44, false}}}},
      {S::Dot, nullptr, 0, 400, 70, 70, " DRINK ", "drink", {{{"please", 24, 36, false}}}},
      {S::Ellipse, nullptr, 0, 60, 50, 50, " BALL ", "ball", {}},
      {S::Symbol, triangle, 2, 450, 50, 50, " NOSE ", "nose", {}},
      {S::LineToCorner, nullptr, 0, 400, 50, 50, " GOOD ", "good", {}},
      {S::Letters, "A", 3, 300, 20, 20, " A ", "a", {}},
      {S::Circle, nullptr, 0, 200, 40, 40, " HUG ", "hug", {}},
      {S::CornerLetter, nullptr, 3, 300, 50, 50, " ABCD ", "abcd", {}},
      {S::Symbol, smile, 2, 450, 70, 70, "HAPPY", "happy", {}},
      {S::Symbol, "/", 2, 300, 65, 60, "GREAT", "great", {}},
      {S::None, nullptr, 0, 0, 0, 0, nullptr, nullptr, {}},  // nothing drawn, no word
  };
  return figures;
}

BangerTurn &bangerTurn() {
  return current;
}

void showBangerWord() {
  const auto &st = state();
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  useLetterFont(3);
  // White on the turn's background, or on blue where that is too light.
  bgi::setfillstyle(bgi::SOLID_FILL, clearingColourFor(15));
  bgi::setcolor(15);
  const int p = figureIndex;
  if (p < 0 || p >= kBangerFigureCount) return;
  const BangerFigure &f = bangerFigures()[p];
  if (!f.word) return;
  bgi::bar(st.centreX - f.barLeft, st.centreY - 15, st.centreX + f.barRight, st.centreY + 10);
  outShownText(st.centreX, st.centreY, f.word);
  if (!voiceOn()) return;
  // Turn bounds are exclusive.
  const int r = turnNumber;
  auto sayExtras = [&](bool first) {
    for (const BangerExtraClip &e : f.extras)
      if (e.clip && e.first == first && e.afterTurn < r && r < e.beforeTurn) sayClip(e.clip);
  };
  sayExtras(true);
  sayClip(f.clip);
  sayExtras(false);
}

void keyboardBanger() {
  auto &st = state();
  turnNumber = 0;
  figureIndex = 0;
  pointsDrawn = 0;
  if (voiceOn()) openSoundLibrary("banger.slb");
  st.activityKey = 'a';
  colour = scaledRandom(15);
  // A tap on the picture is a letter key banged.
  platform::setTapAreas({platform::tapAnywhereRandomLetter()});
  while (st.activityKey != kEsc) playBangerTurn();
  platform::setTapAreas({});
  // banger.slb stays open: the next library opened replaces it.
  platform::nosound();
  bgi::clearviewport();
  platform::discardKeys();
}

}  // namespace owl
