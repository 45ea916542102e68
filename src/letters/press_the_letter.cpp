// Menu item D: every letter the child presses is shown big and spoken; the
// key that ends one letter's fly-out becomes the next letter.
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

const char *const pressTitle =
    "  PRESS THE LETTER GAME                               PRESS  Esc  TO EXIT";
const char *const startPrompt = "PRESS ANY LETTER TO START ";
const char *const continuePrompt = "PRESS ANY KEY TO CONTINUE";
const char *const notALetter = "THAT WAS NOT A LETTER ";
constexpr char NotALetterKey = '*';

void pressTurn(int turn) {
  auto &st = state();
  const bool voice = st.voiceFlag == 1;
  st.currentLetter = st.activityKey;
  bgi::setbkcolor(scaledRandom(3) + 4);
  const int letterColour = scaledRandom(4) + 12;
  bgi::setcolor(letterColour);
  if (voice && (turn == 1 || turn == 2 || turn == 5)) sayClip("touch");
  zoomLetterIn(letterColour, false);
  platform::nosound();
  if (voice) sayLetter();
  if (st.activityKey == NotALetterKey) {
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 2);
    bgi::setcolor(letterColour);
    bgi::outtextxy(st.centreX, st.maxY - 60, notALetter);
    if (voice) {
      sayClip("oops");
      sayClip("tryagain");
    }
  }
  bgi::setcolor(14);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::outtextxy(st.centreX, st.maxY - 40, continuePrompt);
  // The key is left waiting: the fly-out reads it as the next letter.
  platform::waitForKeyWaiting();
  bgi::setcolor(0);
  bgi::outtextxy(st.centreX, st.maxY - 40, continuePrompt);
  eraseBigLetter();

  int size = 9;
  for (int i = 1; i <= 9; ++i) {
    if (st.activityKey == Esc) break;
    const int z = size--;
    flashLetter(st.centreX + (i + 23) * i, st.centreY, z, letterColour, i, 15, 10, false);
    if (platform::keyWaiting()) {
      st.activityKey = static_cast<char>(platform::upcase(platform::readKey()));
      if (st.activityKey < 'A' || st.activityKey > 'Z') {
        if (st.activityKey != Esc) st.activityKey = NotALetterKey;
        platform::discardKeys();
      }
    }
  }
  if (turn == 30 || turn == 60) praise();
  platform::nosound();
  if (st.activityKey == Esc) confirmExit();  // 'N' comes back and is the next letter
  bgi::clearviewport();
}

}  // namespace

void pressTheLetterGame() {
  auto &st = state();
  if (st.voiceFlag == 1) openSoundLibrary("alphabet.slb");
  bgi::clearviewport();
  drawActivityFrame(pressTitle, 14, 8, 15, 14);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::setcolor(14);
  bgi::outtextxy(st.centreX, st.centreY, startPrompt);
  // Any first key is taken as it is, even one that is not a letter.
  st.activityKey = static_cast<char>(platform::upcase(platform::readKey()));
  bgi::setcolor(0);
  bgi::outtextxy(st.centreX, st.centreY, startPrompt);
  int turn = 0;
  while (st.activityKey != Esc) pressTurn(++turn);
  if (st.voiceFlag == 1) closeSoundLibrary();
}

}  // namespace owl
