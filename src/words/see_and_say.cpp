// Menu item F: each word grows across the screen, is spoken, spelled letter
// by letter, spoken again, shrinks away and ends in a kaleidoscope of copies.
#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "shell/praise.h"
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
  if (!keepWord) bgi::outtextxy(x, y, word);
}

void spellLetters(int colour) {
  auto &st = state();
  const int y = st.centreY + 40;
  for (const char *p = currentWord(); *p && st.activityKey != kEsc; ++p) {
    const char letter[2] = {*p, '\0'};
    st.currentLetter = *p;
    drawWordText(316, y, 5, colour, letter);
    if (voiceOn())
      sayLetter();
    else
      platform::delayMs(700);
    bgi::setcolor(0);
    bgi::outtextxy(316, y, letter);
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
  const int colour = scaledRandom(4) + 12;
  bgi::setcolor(colour);
  list.currentIndex = static_cast<int16_t>(list.currentIndex + 1);
  if (list.currentIndex == kWordsLoaded) list.currentIndex = 0;
  logWordTurn();
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  useLetterFont(1);

  const int wordY = st.centreY - 50;
  for (int s = 1; s <= 6; ++s) flashWord((s + 45) * s + 10, wordY, s, colour, s, 20, 15, s == 6);
  platform::nosound();
  if (voiceOn()) sayCurrentWord();
  platform::delayMs(500);

  spellLetters(colour);
  platform::delayMs(500);
  if (st.activityKey != kEsc && voiceOn()) sayCurrentWord();

  drawContinuePrompt(14);
  if (st.activityKey != kEsc) st.activityKey = platform::readUpcasedKey();
  drawContinuePrompt(0);
  drawWordText(316, wordY, 6, 0, currentWord());  // erases the big word

  for (int s = 1; s <= 6 && st.activityKey != kEsc; ++s)
    flashWord(st.centreX + (s + 45) * s, wordY, 7 - s, colour, s, 15, 10, false);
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
  if (voiceOn()) openSoundLibrary("alphabet.slb");
  bgi::clearviewport();
  st.activityKey = 'A';
  st.currentLetter = 'A';
  loadWordList();
  wordList().currentIndex = 0;
  while (st.activityKey != kEsc) seeAndSayTurn();
  platform::discardKeys();
  platform::nosound();
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
