// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item F: each word grows across the screen, is spoken, spelled letter
// by letter, spoken again, shrinks away and ends in a kaleidoscope of copies.
#include <algorithm>

#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "shell/praise.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"
#include "words/activities.h"
#include "words/spoken_words.h"
#include "words/word_list.h"
#include "words/word_turn.h"

namespace owl {

namespace {

const char *const kSeeAndSayTitle =
    "  SEE & SAY THE WORD                                  PRESS  Esc  TO EXIT";

// One step of the growing or shrinking word: drawn, two tones, erased unless
// it is the last step of the growth.
void flashWord(int x, int y, int size, int colour, int toneIndex, int firstWaitMs, int secondWaitMs,
               bool keepWord) {
  const char *word = currentWord();
  drawWordText(x, y, size, colour, word);
  bgi::setcolor(0);
  stepTones(toneIndex, firstWaitMs, secondWaitMs);
  if (!keepWord) outShownText(x, y, word);
}

// Where step s (1..6) of the growth draws the word: at size s, moving right
// towards the centre, but never larger than fits the frame (a long word
// grows to a smaller size) and never past the frame's sides.
struct GrowthStep {
  int x, size;
};
GrowthStep growthStep(int s, int largest) {
  GrowthStep step{0, std::min(s, largest)};
  useLetterFont(step.size);
  step.x = centreInFrame((s + 45) * s + 10, currentWord());
  return step;
}

void spellLetters(int colour) {
  auto &st = state();
  // Below the word; on a short screen raised so that the script's tails,
  // which reach about a third of a letter's height below it, stay inside
  // the frame.
  bgi::viewporttype v;
  bgi::getviewsettings(&v);
  const int y = std::min(st.centreY + 40, v.bottom - v.top - 40);
  for (const char *p = currentWord(); *p && st.activityKey != kEsc; ++p) {
    st.currentLetter = *p;
    drawWordLetter(316, y, 5, colour, *p);
    if (voiceOn())
      sayLetter();
    else
      platform::delayMs(700);
    drawWordLetter(316, y, 5, 0, *p);
    if (platform::keyWaiting()) st.activityKey = platform::readUpcasedKey();
  }
}

void wordKaleidoscope() {
  auto &st = state();
  bgi::clearviewport();
  // Only the key that ends the pattern is read, as it is typed.
  const MirrorPatternParams params = kaleidoscopeParams(30, 10, 11, 75, false);
  const char *word = currentWord();
  runMirrorPattern(params, [word](int x, int y, int, MirrorRun &run) {
    drawWordText(x, y, 2, run.colour, word);
    run.stepLimit = 300;
  });
  bgi::setviewport(0, 0, st.maxX - 1, st.maxY, 1);
  bgi::clearviewport();
}

void seeAndSayTurn() {
  auto &st = state();
  WordList &list = wordList();
  drawActivityFrame(kSeeAndSayTitle, 14, 8, 15, 14);
  bgi::setbkcolor(1);
  const int colour = readableLetterColour(12, 15);
  bgi::setcolor(colour);
  list.currentIndex = static_cast<int16_t>(list.currentIndex + 1);
  if (list.currentIndex == kWordsLoaded) list.currentIndex = 0;
  logWordTurn();
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  useLetterFont(1);

  const int wordY = st.centreY - 50;
  const int largest = sizeToFit(currentWord(), 6, roomInFrame());
  for (int s = 1; s <= 6; ++s) {
    const GrowthStep step = growthStep(s, largest);
    flashWord(step.x, wordY, step.size, colour, s, 20, 15, s == 6);
  }
  platform::nosound();
  if (voiceOn()) sayCurrentWord();
  platform::delayMs(500);

  spellLetters(colour);
  platform::delayMs(500);
  if (st.activityKey != kEsc && voiceOn()) sayCurrentWord();

  drawContinuePrompt(14);
  if (st.activityKey != kEsc) st.activityKey = platform::readUpcasedKey();
  drawContinuePrompt(0);
  const GrowthStep grown = growthStep(6, largest);
  drawWordText(grown.x, wordY, grown.size, 0, currentWord());  // erases the big word

  // The word flies out to the right as it shrinks.
  for (int s = 1; s <= 6 && st.activityKey != kEsc; ++s)
    flashWord(st.centreX + (s + 45) * s, wordY, std::min(7 - s, largest), colour, s, 15, 10, false);
  platform::discardKeys();
  platform::nosound();

  // The reward closes each round of the list, also when Esc ended its last turn.
  if (list.currentIndex == 21) praise();
  if (st.activityKey != kEsc) wordKaleidoscope();
  bgi::clearviewport();
}

}  // namespace

void seeAndSayTheWord() {
  auto &st = state();
  startWordActivity();
  while (st.activityKey != kEsc) seeAndSayTurn();
  platform::discardKeys();
  platform::nosound();
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
