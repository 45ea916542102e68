// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/adult_control.h"

#include <string>

#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

const char kTitle[] = "  ADULT CONTROL AND HELP                           PRESS ANY KEY TO QUIT";

struct BodyLine {
  int y, shortY, colour;  // shortY: on a 200-line screen, -1 to leave the line out
  const char *text;
};

// The parents' text, word for word, its spellings included. A 200-line
// screen's inner viewport holds 164 rows: there the lines stand 8 pixels
// apart (as in the display's own text mode), the dashes make way for the
// answer to S or F, and the HELP half fits below.
const BodyLine kBody[] = {
    {15, 0, 14, "  ADULT CONTROL "},
    {30, 8, 15, "  Press  S  now to toggle the voice and sound on/off. "},
    {40, 16, 15, "  This is a handy feature, when your child masters saying the alphabet   "},
    {50, 24, 15, "  you can turn the voice/sound off to make it a little harder. Use this "},
    {60, 32, 15, "  for C-say the alaphabet, E-find the letter and F-see and say the word. "},
    {80, 40, 15, "  Press  F  now to change the font type to FANCY or CURSIVE. "},
    {90, 48, 15, "  When your child enters the second grade they will start to teach them "},
    {100, 56, 15, "  the CURSIVE style. Use this to reteach your child the cursive style of"},
    {110, 64, 15, "  reading and writing. "},
    {140, -1, 15, "  -------------------------------------------------------------------- "},
    {165, 84, 14, "  HELP "},
    {180, 92, 15, "  The ESCAPE (Esc) key is usually located on the upper left corner of the"},
    {190, 100, 15, "  keyboard. Press Esc to EXIT any of the menu programs or to EXIT TO DOS. "},
    {200, 108, 15, "  OWLETTE will verify if you would like to exit, Answer Y for YES, N for "},
    {210, 116, 15, "  NO to the verify question. This verify procedure will protect against   "},
    {220, 124, 15, "  pressing the Esc key accidentally during menu programs A, C and D. "},
    {240, 132, 15, "  For more information, refer to the READ-ME.DOC and OWLETTE.DOC files"},
    {250, 140, 15, "  located on this disk. These file will give you a detailed explanation "},
    {260, 148, 15, "  of each of the menu items and how you can use then to teach your child."},
    {280, 156, 15, "                  WORK WITH YOUR CHILD -- IT'S FUN !!!!!"},
};
constexpr int kShortAnswerY = 74;

// A screen of fewer than 300 lines takes the close layout.
bool shortScreen() {
  return state().maxY < 300;
}

// The answer to S or F, where the parent reads it: under the text, or on a
// 200-line screen between the two halves.
void confirmation(const std::string &text) {
  bgi::setcolor(10);
  bgi::outtextxy(10, shortScreen() ? kShortAnswerY : state().maxY - 50, text.c_str());
}

void switchVoice() {
  SharedState &st = state();
  st.voiceFlag = !st.voiceFlag;
  const bool on = voiceOn();
  platform::host().logEvent("voice", {{"on", on}});
  confirmation(on ? "  The voice/sound is now ON" : "  The voice/sound is now OFF");
  // Said whatever the flag: the parent hears the switch take effect.
  sayClip(on ? "on" : "off");
}

// "STANDARD", "FANCY" or "CURSIVE".
const char *letterStyleName(LetterStyle style) {
  switch (style) {
    case LetterStyle::Fancy:
      return "FANCY";
    case LetterStyle::Cursive:
      return "CURSIVE";
    case LetterStyle::Standard:
      break;
  }
  return "STANDARD";
}

void stepLetterStyle() {
  SharedState &st = state();
  switch (st.letterStyle) {
    case LetterStyle::Standard:
      st.letterStyle = LetterStyle::Fancy;
      break;
    case LetterStyle::Fancy:
      st.letterStyle = LetterStyle::Cursive;
      break;
    case LetterStyle::Cursive:
      st.letterStyle = LetterStyle::Standard;
      break;
  }
  const std::string name = letterStyleName(st.letterStyle);
  platform::host().logEvent("style", {{"name", name}});
  confirmation("  The letter style is now " + name);
}

}  // namespace

void adultControl() {
  SharedState &st = state();
  bgi::clearviewport();
  // Opened whatever the voice flag: the switch always says "on" or "off".
  openSoundLibrary("banger.slb");
  bgi::setbkcolor(0);
  bgi::setviewport(0, 0, st.maxX, st.maxY, 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::setcolor(12);
  bgi::rectangle(10, 24, st.maxX - 10, 25);
  bevel5(10, 5, st.maxX - 10, st.maxY - 5, 1, 9);
  bgi::setcolor(10);
  bgi::outtextxy(20, 14, kTitle);
  bgi::setviewport(15, 26, st.maxX - 15, st.maxY - 10, 1);
  bgi::setbkcolor(4);
  for (const BodyLine &line : kBody) {
    const int y = shortScreen() ? line.shortY : line.y;
    if (y < 0) continue;
    bgi::setcolor(line.colour);
    bgi::outtextxy(10, y, line.text);
  }

  // A tap on the picture is "any key" (a space, never the S or F of the
  // switches).
  platform::setTapAreas({platform::tapAnywhere({' ', platform::scan::kSpace})});
  st.activityKey = platform::readUpcasedKey();
  if (st.activityKey == 'S' || st.activityKey == 'F') {
    if (st.activityKey == 'S') switchVoice();
    if (st.activityKey == 'F') stepLetterStyle();
    platform::readKey();  // one more key closes the screen
  }
  platform::setTapAreas({});
  closeSoundLibrary();
  bgi::clearviewport();
}

}  // namespace owl
