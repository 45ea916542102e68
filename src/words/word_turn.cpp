// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/word_turn.h"

#include <cctype>
#include <string>

#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/host.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"
#include "words/word_list.h"

namespace owl {

void startWordActivity() {
  auto &st = state();
  if (voiceOn()) openSoundLibrary("alphabet.slb");
  bgi::clearviewport();
  st.activityKey = 'A';
  st.currentLetter = 'A';
  loadWordList();
  wordList().currentIndex = 0;
}

void logWordTurn() {
  platform::host().logEvent("word", {{"index", wordList().currentIndex}, {"text", currentWord()}});
}

void drawWordText(int x, int y, int size, int colour, const char *text) {
  useLetterFont(size);
  bgi::setcolor(colour);
  outShownText(x, y, text);
}

void drawWordLetter(int x, int y, int size, int colour, char letter) {
  useLetterFont(size);
  bgi::textsettingstype t;
  bgi::gettextsettings(&t);
  if (t.font == bgi::SCRIPT_FONT) letter = static_cast<char>(std::tolower(letter));
  const char text[2] = {letter, '\0'};
  bgi::setcolor(colour);
  bgi::outtextxy(x, y, text);
}

int sizeToFit(const char *text, int wanted, int room) {
  int size = wanted;
  for (; size > 1; --size) {
    useLetterFont(size);
    if (shownTextWidth(text) <= room) break;
  }
  useLetterFont(size);
  return size;
}

namespace {
constexpr int kFrameMargin = 4;

int viewportWidth() {
  bgi::viewporttype v;
  bgi::getviewsettings(&v);
  return v.right - v.left + 1;
}
}  // namespace

int roomInFrame() {
  return viewportWidth() - 2 * kFrameMargin;
}

int centreInFrame(int x, int width) {
  const int lowest = kFrameMargin + width / 2;
  const int highest = viewportWidth() - kFrameMargin - (width - width / 2);
  if (x > highest) x = highest;
  if (x < lowest) x = lowest;
  return x;
}

int centreInFrame(int x, const char *text) {
  return centreInFrame(x, shownTextWidth(text));
}

}  // namespace owl
