// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item C: A to Z one after the other, each zoomed in, spoken twice,
// zoomed out and scattered in a kaleidoscope.
#include "letters/activities.h"
#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "shell/praise.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

const char *const kAlphabetTitle =
    "  SAY THE LETTER                                      PRESS  Esc  TO EXIT";

void presentLetter() {
  auto &st = state();
  drawActivityFrame(kAlphabetTitle, 14, 8, 15, 14);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::setbkcolor(scaledRandom(3));
  const int letterColour = readableLetterColour(12, 15);
  bgi::setcolor(letterColour);

  zoomLetterIn(letterColour, true);
  platform::nosound();
  const bool voice = voiceOn();
  if (voice && st.activityKey != kEsc) sayLetter();

  drawContinuePrompt(14);
  if (st.activityKey != kEsc) st.activityKey = platform::readUpcasedKey();
  drawContinuePrompt(0);
  useLetterFont(10);
  if (voice && st.activityKey != kEsc) sayLetter();
  if (st.activityKey != kEsc) eraseBigLetter();

  for (int s = 9; s >= 1; --s) {
    if (st.activityKey == kEsc) break;
    flashLetter((s + 23) * s, st.centreY, s, letterColour, s, 15, 10, false);
    if (platform::keyWaiting()) st.activityKey = platform::readUpcasedKey();
  }
  platform::nosound();
  if (st.activityKey != kEsc) letterKaleidoscope();

  ++st.currentLetter;
  if (st.currentLetter > 'Z') {
    st.currentLetter = 'A';
    praise();  // the alphabet came round
  }
  if (st.activityKey == kEsc) confirmExit();
  bgi::clearviewport();
}

}  // namespace

void letterKaleidoscope() {
  auto &st = state();
  // Only the key that ends the pattern is read; any others stay waiting.
  const MirrorPatternParams params = kaleidoscopeParams(40, 20, 11, 100, false);
  const char text[2] = {st.currentLetter, '\0'};
  runMirrorPattern(params, [&text](int x, int y, int, MirrorRun &run) {
    useLetterFont(3);
    bgi::setcolor(run.colour);
    bgi::outtextxy(x, y, text);
    run.stepLimit = 300;
  });
  bgi::setviewport(0, 0, st.maxX - 1, st.maxY, 1);
}

void sayTheAlphabet() {
  auto &st = state();
  if (voiceOn()) openSoundLibrary("ALPHABET.slb");
  bgi::clearviewport();
  st.activityKey = 'A';
  st.currentLetter = 'A';
  while (st.activityKey != kEsc) presentLetter();
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
