// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item B: the alphabet on balloons while the recorded song plays.
#include <algorithm>

#include "letters/activities.h"
#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

const char *const kSongTitle =
    "  ABC SONG                                        PRESS  ANY KEY  TO QUIT";

struct BalloonRow {
  int y, firstX, limit;
};
// The balloons stand under the letters: on the 350-line screens one under
// each letter of size 5, every 80 pixels; on the 200-line screens smaller
// ones under the letters of size 4, every 64 pixels.
const BalloonRow kLargeRows[4] = {{38, 46, 600}, {98, 86, 620}, {158, 46, 600}, {218, 88, 420}};
const BalloonRow kSmallRows[4] = {{18, 77, 461}, {58, 109, 493}, {98, 77, 461}, {138, 109, 365}};

// Each balloon takes a random colour from 2..14 among those that show the
// letters at a contrast of at least 3:1, so that every letter reads against
// its balloon; on the two-colour displays that leaves them all white under
// the black letters.
void drawBalloons(bool smallScreen, int letterColour) {
  const auto &st = state();
  int colours[13];
  int count = 0;
  for (int c = 2; c <= 14; ++c)
    if (contrastRatio(c, letterColour) >= kReadableContrast) colours[count++] = c;
  const int rx = smallScreen ? 26 : 30, ry = smallScreen ? 19 : 26;
  for (const BalloonRow &row : smallScreen ? kSmallRows : kLargeRows) {
    for (int x = row.firstX; x <= row.limit; x += smallScreen ? 64 : 80) {
      const int colour = count ? colours[std::min(scaledRandom(count), count - 1)] : 15;
      bgi::setfillstyle(bgi::SOLID_FILL, colour);
      bgi::setcolor(colour);
      bgi::line(x, row.y, st.maxX / 2, st.maxY - 25);  // the string, under the balloon
      // White balloons get a black outline to stand out from the lines.
      if (twoColourDisplay()) bgi::setcolor(0);
      bgi::fillellipse(x, row.y, rx, ry);
    }
  }
}

// The four rows of letters, moved by (dx, dy).
void drawLetterRows(bool smallScreen, int dx, int dy) {
  if (!smallScreen) {
    useLetterFont(5);
    drawLetterRow(30 + dx, 40 + dy, "A B C D E F G");
    drawLetterRow(30 + dx, 100 + dy, " H I J K L M N");
    drawLetterRow(30 + dx, 160 + dy, "O P Q R S T U");
    drawLetterRow(30 + dx, 220 + dy, " V W X Y Z");
  } else {
    useLetterFont(4);
    drawLetterRow(30 + dx, 20 + dy, " A B C D E F G");
    drawLetterRow(30 + dx, 60 + dy, "  H I J K L M N");
    drawLetterRow(30 + dx, 100 + dy, " O P Q R S T U");
    drawLetterRow(30 + dx, 140 + dy, "  V W X Y Z");
  }
}

}  // namespace

void abcSong() {
  auto &st = state();
  const int driver = st.graphicsDriver;
  const bool smallScreen = driver == bgi::CGA || driver == bgi::EGA64;
  if (voiceOn()) openSoundLibrary("abcsong.slb");
  bgi::clearviewport();
  drawActivityFrame(kSongTitle, 14, 8, 15, 14);

  bgi::setcolor(1);
  const int cx = st.centreX, cy = st.centreY, maxX = st.maxX, maxY = st.maxY;
  for (int h = 0; h < maxX; h += 3) bgi::line(h, 0, cx, cy);
  for (int h = 0; h < maxY; h += 2) bgi::line(maxX, h, cx, cy);
  for (int h = maxX; h > 1; h -= 3) bgi::line(h, maxY, cx, cy);
  for (int h = maxY; h > 1; h -= 2) bgi::line(1, h, cx, cy);

  bgi::setviewport(15, 26, maxX - 15, maxY - 10, 1);
  st.activityKey = 'A';
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 5);
  bgi::setbkcolor(0);
  platform::discardKeys();

  // Yellow or white letters; on the two-colour displays black cut-outs of
  // white balloons.
  int letterColour = std::min(scaledRandom(2) + 14, 15);
  if (driver == bgi::CGA || driver == bgi::HERCMONO) letterColour = 0;
  drawBalloons(smallScreen, letterColour);
  // On the two-colour displays the letters of the stroked faces reach past
  // their balloons into the sunburst's lines: a white rim two pixels wide
  // round every letter keeps them whole there.
  if (letterColour == 0) {
    bgi::setcolor(15);
    for (int dy = -2; dy <= 2; dy += 2)
      for (int dx = -2; dx <= 2; dx += 2)
        if (dx || dy) drawLetterRows(smallScreen, dx, dy);
  }
  bgi::setcolor(letterColour);
  drawLetterRows(smallScreen, 0, 0);

  if (voiceOn()) sayClip("abcsong");
  platform::discardKeys();  // keys typed during the song do not end it
  platform::setTapAreas({platform::tapAnywhere({' ', platform::scan::kSpace})});
  platform::readKey();
  platform::setTapAreas({});
  if (voiceOn()) closeSoundLibrary();
  platform::discardKeys();
}

}  // namespace owl
