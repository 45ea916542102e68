// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item G: a dash per letter, the word asked by voice, and the child types
// it letter by letter; after five misses on one letter the game shows it.
#include <algorithm>
#include <cstring>
#include <string>

#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "shell/praise.h"
#include "shell/state.h"
#include "speech/speech.h"
#include "words/activities.h"
#include "words/spell_rules.h"
#include "words/spoken_words.h"
#include "words/word_list.h"
#include "words/word_turn.h"

namespace owl {

namespace {

const char *const kSpellTitle =
    "  SPELL THE WORD GAME                                 PRESS  Esc  TO EXIT";

int turnCount = 0;

// Says the clip for value (1-based) of a list; the top value of the random
// choice, one past the list, says nothing.
template <size_t n>
void sayOneOf(const char *const (&clips)[n], int value) {
  if (value >= 1 && value <= static_cast<int>(n)) sayClip(clips[value - 1]);
}

void logAnswer(const char *ev, int position, int code, int misses) {
  platform::host().logEvent(ev, {{"position", position}, {"code", code}, {"misses", misses}});
}

void askForTheWord() {
  const int index = wordList().currentIndex;
  if (voiceOn() && spellSaysPlease(index)) sayClip("please");
  if (voiceOn()) sayClip("spell");
  platform::delayMs(700);
  platform::discardKeys();
  if (voiceOn()) sayCurrentWord();
  platform::delayMs(1000);
  if (voiceOn()) sayCurrentWord();
}

// Where the letters of the word stand: one every `pitch` pixels from x0, at
// size, centred on the screen. A word has 40-pixel places at size 5 where
// they fit; a longer one narrower places with smaller letters, so that it
// stays inside the frame.
struct LetterPlaces {
  int x0, pitch, size;
};
LetterPlaces letterPlaces(int n) {
  const auto &st = state();
  LetterPlaces places{0, 40, 5};
  if (n > 0) places.pitch = std::min(40, roomInFrame() / n);
  places.size = std::clamp(places.pitch * 5 / 40, 1, 5);
  const int span = (n - 1) * places.pitch;  // from the first letter's centre to the last's
  places.x0 = centreInFrame(st.centreX, span + 8 * places.size) - span / 2;
  return places;
}

// Takes keys until the word is spelled or Esc is typed.
void typeTheWord(const LetterPlaces &places, int colour) {
  static const char *const kMissWords[] = {"tryagain", "almost", "oops", "nexttime"};
  auto &st = state();
  const char *word = currentWord();
  const int y = st.centreY - 40;
  SpellTyping typing(word);
  while (!typing.done()) {
    const int x = places.x0 + places.pitch * typing.position();
    const int key = platform::upcase(platform::readKey());
    st.activityKey = static_cast<char>(key);
    if (key == kEsc) break;
    st.currentLetter = static_cast<char>(key);
    drawWordLetter(x, y, places.size, colour, static_cast<char>(key));
    if (voiceOn()) sayLetter();
    const SpellAnswer answer = typing.answer(key);
    const int i = answer.position;
    if (answer.kind == SpellAnswer::kRight) {
      logAnswer("right", i, key, answer.misses);
      continue;
    }
    logAnswer("miss", i, key, answer.misses);
    if (voiceOn()) sayOneOf(kMissWords, scaledRandom(4) + 1);
    drawWordLetter(x, y, places.size, 0, static_cast<char>(key));
    if (answer.kind == SpellAnswer::kShown) {
      drawWordLetter(x, y, places.size, colour, word[i]);
      logAnswer("shown", i, static_cast<unsigned char>(word[i]), answer.misses);
      if (voiceOn()) sayClip("thecorrect");
      st.currentLetter = word[i];
      if (voiceOn()) sayLetter();
    }
    // A key without a character leaves its scan code waiting: dropped here.
    platform::discardKeys();
  }
}

void drawShape(int shape, int x, int y, MirrorRun &run) {
  const auto &st = state();
  const int colour = run.colour;
  switch (shape) {
    case 1:
    case 9:
      bgi::putpixel(x, y, colour);
      run.pointCount = 200;
      run.stepLimit = 400;
      break;
    case 2:
      bgi::setcolor(colour);
      bgi::line(x, y, st.centreX, st.centreY);
      run.stepLimit = 400;
      break;
    case 3:
      bgi::setcolor(colour);
      bgi::line(x, y, 0, 0);
      run.stepLimit = 400;
      break;
    case 4:
      bgi::setcolor(colour);
      bgi::rectangle(x, y, st.centreX, st.centreY);
      run.stepLimit = 300;
      break;
    case 5:
      bgi::setcolor(colour);
      bgi::circle(x, y, 20);
      run.stepLimit = 200;
      break;
    case 6:
    case 7:
      // The smiling face (code 1) and the heart (code 3) of the PC character set.
      bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
      bgi::setcolor(colour);
      bgi::outtextxy(x, y, shape == 6 ? "\x01" : "\x03");
      run.stepLimit = 450;
      break;
    case 8:
      bgi::setcolor(colour);
      bgi::setfillstyle(bgi::SOLID_FILL, colour);
      bgi::fillellipse(x, y, 30, 15);
      run.stepLimit = 80;
      break;
    default:  // the top value of the choice draws nothing
      break;
  }
}

void shapesKaleidoscope() {
  auto &st = state();
  bgi::setviewport(0, 0, st.maxX, st.maxY, 1);
  bgi::clearviewport();
  platform::discardKeys();
  const int shape = scaledRandom(9) + 1;
  const MirrorPatternParams params = kaleidoscopeParams(40, 20, 12, 100, true);
  platform::host().logEvent("shape", {{"shape", shape}});
  runMirrorPattern(params,
                   [shape](int x, int y, int, MirrorRun &run) { drawShape(shape, x, y, run); });
}

void spellTurn() {
  static const char *const kPraiseWords[] = {"good",      "great", "waytogo", "thatit",  "yougotit",
                                             "excellent", "super", "correct", "perfect", "alright"};
  auto &st = state();
  WordList &list = wordList();
  drawActivityFrame(kSpellTitle, 14, 8, 15, 14);
  int background = scaledRandom(2) + 1;
  if (background == 2) background = 4;
  bgi::setbkcolor(background);
  const int colour = readableLetterColour(12, 15);
  bgi::setcolor(colour);

  ++turnCount;
  // After the list's first round the words come at random; the top value
  // asks entry 22, which is never loaded and holds the empty word.
  list.currentIndex = static_cast<int16_t>(
      spellTurnEntry(turnCount, list.currentIndex, [] { return scaledRandom(kWordsLoaded); }));
  logWordTurn();

  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  useLetterFont(5);
  const int n = static_cast<int>(std::strlen(currentWord()));
  const LetterPlaces places = letterPlaces(n);
  for (int i = 0; i < n; ++i)
    drawWordText(places.x0 + places.pitch * i, st.centreY, places.size, colour, "-");

  askForTheWord();
  typeTheWord(places, colour);

  if (st.activityKey != kEsc) {
    platform::delayMs(500);
    if (voiceOn()) sayOneOf(kPraiseWords, scaledRandom(10) + 1);
    platform::discardKeys();
    platform::delayMs(500);
  }
  // The reward comes after the list's first and second rounds only, also
  // when Esc ended the turn.
  if (spellPraiseAfterTurn(turnCount)) praise();
  if (st.activityKey != kEsc) shapesKaleidoscope();
  platform::discardKeys();
  platform::nosound();
  bgi::clearviewport();
}

}  // namespace

void spellTheWordGame() {
  auto &st = state();
  startWordActivity();
  turnCount = 0;
  while (st.activityKey != kEsc) spellTurn();
  platform::discardKeys();
  platform::nosound();
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
