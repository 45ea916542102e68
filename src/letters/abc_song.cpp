// Menu item B: the alphabet on balloons while the recorded song plays.
#include "letters/activities.h"
#include "letters/toolkit.h"
#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

const char *const kSongTitle =
    "  ABC SONG                                        PRESS  ANY KEY  TO QUIT";

void drawBalloons() {
  const auto &st = state();
  struct Row {
    int y, firstX, limit;
  };
  static const Row rows[4] = {{38, 46, 600}, {98, 86, 620}, {158, 46, 600}, {218, 88, 420}};
  for (const Row &row : rows) {
    for (int x = row.firstX; x <= row.limit; x += 80) {
      const int colour = scaledRandom(12) + 2;
      bgi::setfillstyle(bgi::SOLID_FILL, colour);
      bgi::setcolor(colour);
      bgi::line(x, row.y, st.maxX / 2, st.maxY - 25);  // the string, under the balloon
      bgi::fillellipse(x, row.y, 30, 26);
    }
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

  if (!smallScreen) drawBalloons();

  int letterColour = scaledRandom(2) + 14;
  // On the two-colour displays the letters are black cut-outs.
  if (driver == bgi::CGA || driver == bgi::HERCMONO) letterColour = 0;
  bgi::setcolor(letterColour);
  if (!smallScreen) {
    useLetterFont(5);
    drawLetterRow(30, 40, "A B C D E F G");
    drawLetterRow(30, 100, " H I J K L M N");
    drawLetterRow(30, 160, "O P Q R S T U");
    drawLetterRow(30, 220, " V W X Y Z");
  } else {
    useLetterFont(4);
    drawLetterRow(30, 20, " A B C D E F G");
    drawLetterRow(30, 60, "  H I J K L M N");
    drawLetterRow(30, 100, " O P Q R S T U");
    drawLetterRow(30, 140, "  V W X Y Z");
  }

  if (voiceOn()) sayClip("abcsong");
  platform::discardKeys();  // keys typed during the song do not end it
  platform::readKey();
  if (voiceOn()) closeSoundLibrary();
  platform::discardKeys();
}

}  // namespace owl
