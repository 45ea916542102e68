// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item D: every letter the child presses is shown big and spoken; the
// key that ends one letter's fly-out becomes the next letter.
#include "letters/activities.h"
#include "letters/toolkit.h"
#include "letters/turn_rules.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "shell/praise.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

const char *const kPressTitle =
    "  PRESS THE LETTER GAME                               PRESS  Esc  TO EXIT";
const char *const kStartPrompt = "PRESS ANY LETTER TO START ";
const char *const kNotALetter = "THAT WAS NOT A LETTER ";
constexpr char kNotALetterKey = '*';

void pressTurn(int turn) {
  auto &st = state();
  const bool voice = voiceOn();
  st.currentLetter = st.activityKey;
  bgi::setbkcolor(scaledRandom(3) + 4);
  const int letterColour = readableLetterColour(12, 15);
  bgi::setcolor(letterColour);
  if (voice && (turn == 1 || turn == 2 || turn == 5)) sayClip("touch");
  zoomLetterIn(letterColour, false);
  platform::nosound();
  if (voice) sayLetter();
  if (st.activityKey == kNotALetterKey) {
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
    bgi::setcolor(letterColour);
    bgi::outtextxy(st.centreX, st.maxY - 60, kNotALetter);
    if (voice) {
      sayClip("oops");
      sayClip("tryagain");
    }
  }
  drawContinuePrompt(14);
  // The key is left waiting: the fly-out reads it as the next letter.
  platform::waitForKeyWaiting();
  drawContinuePrompt(0);
  eraseBigLetter();

  int size = 9;
  for (int i = 1; i <= 9; ++i) {
    if (st.activityKey == kEsc) break;
    const int z = size--;
    flashLetter(st.centreX + (i + 23) * i, st.centreY, z, letterColour, i, 15, 10, false);
    if (platform::keyWaiting()) {
      st.activityKey = platform::readUpcasedKey();
      if (st.activityKey < 'A' || st.activityKey > 'Z') {
        if (st.activityKey != kEsc) st.activityKey = kNotALetterKey;
        platform::discardKeys();
      }
    }
  }
  if (pressPraiseAfterTurn(turn)) praise();
  platform::nosound();
  if (st.activityKey == kEsc) confirmExit();  // 'N' comes back and is the next letter
  bgi::clearviewport();
}

}  // namespace

void pressTheLetterGame() {
  auto &st = state();
  if (voiceOn()) openSoundLibrary("alphabet.slb");
  bgi::clearviewport();
  drawActivityFrame(kPressTitle, 14, 8, 15, 14);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::setcolor(14);
  bgi::outtextxy(st.centreX, st.centreY, kStartPrompt);
  // Any first key is taken as it is, even one that is not a letter.
  st.activityKey = platform::readUpcasedKey();
  bgi::setcolor(0);
  bgi::outtextxy(st.centreX, st.centreY, kStartPrompt);
  int turn = 0;
  while (st.activityKey != kEsc) pressTurn(++turn);
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
