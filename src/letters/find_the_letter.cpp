// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item E: a random letter is shown and spoken and the child finds it on
// the keyboard; found letters line up at the top, missed ones at the bottom.
#include <string>
#include <vector>

#include "letters/activities.h"
#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "shell/praise.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

// Laid out as item D's title: the Esc hint stands in the same column.
const char *const kFindTitle =
    "  FIND THE LETTER GAME                                PRESS  Esc  TO EXIT";
constexpr char kNotALetterKey = '*';

int foundCount = 0;   // right answers in this visit
int missedCount = 0;  // wrong answers in this visit

bool hasThirdRow() {
  const int d = state().graphicsDriver;
  return d != bgi::CGA && d != bgi::EGA64 && d != bgi::HERCMONO;
}

// A letter put into a row, kept so that it can be drawn again.
struct Placed {
  char letter;
  int x, y, size, colour;
};
std::vector<Placed> placed;

// The rows' places: 19 letters a row, 30 pixels apart from x = 30, the rows
// at the given heights. When every place is taken, the rows are cleared and
// the next letter starts again at the first place, so that no letter runs
// past the frame.
constexpr int kLettersPerRow = 19;
constexpr int kLetterPitch = 30;
constexpr int kRowHalfHeight = 13;  // size 3 letters, centred, and a pixel's room

struct Rows {
  int heights[3];
  int count;
};

Rows foundRows() {
  const bool herc = state().graphicsDriver == bgi::HERCMONO;
  if (hasThirdRow()) return {{15, 40, 65}, 3};
  return {{herc ? 20 : 15, herc ? 50 : 40, 0}, 2};
}

Rows missedRows() {
  const auto &st = state();
  // Two rows read from the top down, the second at the foot of the frame.
  if (hasThirdRow()) return {{st.maxY - 75, st.maxY - 50, 0}, 2};
  return {{st.maxY - (st.graphicsDriver == bgi::HERCMONO ? 60 : 50), 0, 0}, 1};
}

// Where the nth letter (1, 2, ...) of rows goes; the first of a new round of
// places clears the rows and forgets the letters on them.
void placeFor(const Rows &rows, int n, int *x, int *y) {
  const int capacity = rows.count * kLettersPerRow;
  const int index = (n - 1) % capacity;
  *x = kLetterPitch * (index % kLettersPerRow + 1);
  *y = rows.heights[index / kLettersPerRow];
  if (index != 0 || n == 1) return;
  bgi::setfillstyle(bgi::SOLID_FILL, 0);
  for (int r = 0; r < rows.count; ++r) {
    const int top = rows.heights[r] - kRowHalfHeight, bottom = rows.heights[r] + kRowHalfHeight;
    bgi::bar(0, top, state().maxX, bottom);
    std::erase_if(placed, [&](const Placed &p) { return p.y == rows.heights[r]; });
  }
}

// The big letter and its flight pass over the middle of the rows and erase
// what they cross: the letters there are drawn again once the flight is over.
void redrawRowsInThePath() {
  const int centreX = state().centreX;
  for (const Placed &p : placed) {
    if (p.x < centreX - 80 || p.x > centreX + 80) continue;
    const char text[2] = {p.letter, '\0'};
    useLetterFont(p.size);
    bgi::setcolor(p.colour);
    bgi::outtextxy(p.x, p.y, text);
  }
}

// Flies the letter up (direction -1) or lets it fall (+1), shrinking from
// size 7; returns the size of the last step drawn.
int flyLetter(int direction, int letterColour, int sizeBefore) {
  auto &st = state();
  int size = 7, lastSize = sizeBefore;
  for (int i = 1; i <= 5; ++i) {
    if (st.activityKey == kEsc) break;
    lastSize = size--;
    flashLetter(st.centreX, st.centreY + direction * (i + 15) * i, lastSize, letterColour, i, 15,
                10, false);
    if (platform::keyWaiting()) st.activityKey = platform::readUpcasedKey();
  }
  return lastSize;
}

// Puts the target letter into a row and logs where: {"code", "count", "x", "y"}.
void placeLetter(const char *row, int count, int x, int y, int size, int letterColour) {
  const char text[2] = {state().currentLetter, '\0'};
  redrawRowsInThePath();
  useLetterFont(size);
  bgi::setcolor(letterColour);
  bgi::outtextxy(x, y, text);
  placed.push_back({text[0], x, y, size, letterColour});
  platform::host().logEvent(row, {{"code", static_cast<unsigned char>(text[0])},
                                  {"count", count},
                                  {"x", x},
                                  {"y", y},
                                  {"size", size}});
}

void rightAnswer(int letterColour) {
  static const char *const praiseClips[] = {"good",      "great", "waytogo", "thatit",  "yougotit",
                                            "excellent", "super", "correct", "perfect", "alright"};
  const int f = ++foundCount;
  const int s = scaledRandom(10) + 1;
  if (voiceOn() && s <= 10) sayClip(praiseClips[s - 1]);
  eraseBigLetter();
  const int size = flyLetter(-1, letterColour, 10);
  int x = 0, y = 0;
  placeFor(foundRows(), f, &x, &y);
  placeLetter("found", f, x, y, size, letterColour);
}

void wrongAnswer(int letterColour) {
  static const char *const retryClips[] = {"tryagain", "almost", "oops", "nexttime"};
  auto &st = state();
  const int w = ++missedCount;
  const int s = scaledRandom(4) + 1;
  if (st.activityKey != kEsc && voiceOn() && s <= 4) sayClip(retryClips[s - 1]);
  eraseBigLetter();
  const int size = flyLetter(+1, letterColour, 10);
  int x = 0, y = 0;
  placeFor(missedRows(), w, &x, &y);
  // The target letter goes into the row, not the key typed.
  placeLetter("missed", w, x, y, size, letterColour);
}

void findTurn(int turn) {
  auto &st = state();
  const bool voice = voiceOn();
  // The top value gives '[', which is shown, not spoken, and never matched.
  st.currentLetter = static_cast<char>('A' + scaledRandom(26));
  const int letterColour = readableLetterColour(9, 15);
  bgi::setcolor(letterColour);
  platform::discardKeys();
  zoomLetterIn(letterColour, false);
  platform::nosound();
  if (voice && (turn == 1 || turn == 2 || turn == 5)) sayClip("find");
  platform::discardKeys();  // keys typed during the zoom-in and the prompt are no answers
  if (voice) sayLetter();
  st.activityKey = platform::readUpcasedKey();
  if (st.activityKey < 'A' || st.activityKey > 'Z') {
    if (st.activityKey != kEsc) st.activityKey = kNotALetterKey;
    platform::discardKeys();
  }
  if (st.activityKey == st.currentLetter)
    rightAnswer(letterColour);
  else
    wrongAnswer(letterColour);
  platform::nosound();
  if (foundCount > 46) {
    praise();
    foundCount = 0;
    missedCount = 0;
    placed.clear();
    bgi::clearviewport();
  }
}

}  // namespace

void findTheLetterGame() {
  auto &st = state();
  if (voiceOn()) openSoundLibrary("alphabet.slb");
  bgi::clearviewport();
  drawActivityFrame(kFindTitle, 12, 9, 14, 15);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  st.activityKey = 'A';
  foundCount = 0;
  missedCount = 0;
  placed.clear();
  bgi::setbkcolor(4);
  int turn = 0;
  while (st.activityKey != kEsc) findTurn(++turn);
  if (voiceOn()) closeSoundLibrary();
  platform::discardKeys();
  bgi::clearviewport();
}

}  // namespace owl
