// SPDX-License-Identifier: GPL-3.0-or-later
#include "letters/toolkit.h"

#include <algorithm>
#include <string>

#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

// Where the last big letter was drawn; erasing draws it again there.
int eraseX = 0, eraseY = 0;

// The one-character text of a letter code. Code 0 gives the empty text, so
// nothing is drawn for it, as a C string of that character would be.
void letterText(char c, char text[2]) {
  text[0] = c;
  text[1] = '\0';
}

}  // namespace

void useLetterFont(int size) {
  int font = bgi::DEFAULT_FONT;
  switch (state().letterStyle) {
    case LetterStyle::Standard:
      break;
    case LetterStyle::Fancy:
      font = bgi::TRIPLEX_FONT;
      break;
    case LetterStyle::Cursive:
      font = bgi::SCRIPT_FONT;
      break;
  }
  bgi::settextstyle(font, bgi::HORIZ_DIR, size);
}

void drawLetterRow(int x, int y, const char *text) {
  bgi::textsettingstype t;
  bgi::gettextsettings(&t);
  if (t.font == bgi::DEFAULT_FONT) {  // the 8x8 letters fill their cells already
    bgi::outtextxy(x, y, text);
    return;
  }
  const int cell = 8 * t.charsize;
  for (int i = 0; text[i]; ++i) {
    if (text[i] == ' ') continue;
    const char letter[2] = {text[i], '\0'};
    bgi::outtextxy(x + i * cell + (cell - bgi::textwidth(letter)) / 2, y, letter);
  }
}

bool twoColourDisplay() {
  const int d = state().graphicsDriver;
  return d == bgi::CGA || d == bgi::HERCMONO;
}

int scaledRandom(int n) {
  const int32_t r = platform::nextRandom();
  return static_cast<int>(r * static_cast<int32_t>(n) / 32767);
}

int readableLetterColour(int lowest, int highest) {
  int colours[16];
  int count = 0;
  for (int pass = 0; pass < 2 && count == 0; ++pass)
    for (int c = pass == 0 ? lowest : 1; c <= (pass == 0 ? highest : 15); ++c)
      if (contrastRatio(c, 0) >= kReadableContrast && count < 16) colours[count++] = c;
  if (count == 0) return scaledRandom(highest - lowest) + lowest;
  return colours[std::min(scaledRandom(count), count - 1)];
}

void sayLetter() {
  const char c = state().currentLetter;
  if (c < 'A' || c > 'Z') return;
  char clip[2];
  letterText(c, clip);
  sayClip(clip);
}

void stepTones(int toneIndex, int firstWaitMs, int secondWaitMs) {
  const int t = toneIndex;
  if (voiceOn()) platform::sound((t + 60) * t);
  platform::delayMs(firstWaitMs);
  if (voiceOn()) platform::sound((t + 80) * t);
  platform::delayMs(secondWaitMs);
}

void flashLetter(int x, int y, int size, int colour, int toneIndex, int firstWaitMs,
                 int secondWaitMs, bool keepLetter) {
  char text[2];
  letterText(state().currentLetter, text);
  useLetterFont(size);
  bgi::setcolor(colour);
  eraseX = x;
  eraseY = y;
  bgi::outtextxy(x, y, text);
  bgi::setcolor(0);
  stepTones(toneIndex, firstWaitMs, secondWaitMs);
  if (!keepLetter) bgi::outtextxy(eraseX, eraseY, text);
}

void zoomLetterIn(int colour, bool pollKeys) {
  auto &st = state();
  platform::host().logEvent("letter", {{"code", static_cast<unsigned char>(st.currentLetter)}});
  for (int s = 1; s <= 10; ++s) {
    if (pollKeys && st.activityKey == kEsc) break;
    flashLetter((s + 22) * s, st.centreY, s, colour, s, 20, 15, s == 10);
    if (pollKeys && platform::keyWaiting()) st.activityKey = platform::readUpcasedKey();
  }
}

void eraseBigLetter() {
  char text[2];
  letterText(state().currentLetter, text);
  bgi::setcolor(0);
  useLetterFont(10);
  bgi::outtextxy(eraseX, eraseY, text);
}

void drawContinuePrompt(int colour) {
  const auto &st = state();
  // While the prompt shows, a tap on the picture is a key: a letter, so that
  // where the key is also the next letter (Press the letter) it is one.
  if (colour != 0)
    platform::setTapAreas({platform::tapAnywhereRandomLetter()});
  else
    platform::setTapAreas({});
  bgi::setcolor(colour);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::outtextxy(st.centreX, st.maxY - 40, "PRESS ANY KEY TO CONTINUE");
}

void drawActivityFrame(const char *title, int ruleColour, int lowerRightColour, int upperLeftColour,
                       int titleColour) {
  const auto &st = state();
  bgi::setbkcolor(0);
  bgi::setviewport(0, 0, st.maxX, st.maxY, 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::setcolor(ruleColour);
  bgi::rectangle(10, 24, st.maxX - 10, 25);
  bevel5(10, 5, st.maxX - 10, st.maxY - 5, lowerRightColour, upperLeftColour);
  bgi::setcolor(titleColour);
  bgi::outtextxy(20, 14, title);
  bgi::setviewport(15, 26, st.maxX - 15, st.maxY - 10, 1);
}

}  // namespace owl
