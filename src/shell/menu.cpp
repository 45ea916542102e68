// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

MenuEntry table[] = {
    {" A - KEYBOARD BANGER          1 - 2 years  "},
    {" B - ABC SONG                 all ages     "},
    {" C - SAY THE ALPHABET         2 - 4 years  "},
    {" D - PRESS THE LETTER GAME    2 - 5 years  "},
    {" E - FIND THE LETTER GAME     3 - 6 years  "},
    {" F - SEE & SAY THE WORD       3 - 7 years  "},
    {" G - SPELL THE WORD GAME      4 - 7 years  "},
    {" H - EASY DRAW (mouse req.)   all ages     "},
    {" I - ADULT CONTROL and HELP                "},
    {" Esc - EXIT to DOS                         "},
    {nullptr},
};

const char kTitle[] = "HAPPY OWL for the ALPHABET and EARLY WORDS      Vers 2.0";
const char kHeading[] = "M A I N   M E N U            AGE GROUPE ";
const char kPrompt[] = "PLEASE ENTER A MENU LETTER (A-I) ?";

// The values in which the three layouts differ.
struct Layout {
  int screenColour, ruleColour;
  int ruleTop, frameInset;
  int headingColour, titleTop, headingTop, promptFromBottom;
  int entryLeft;
  double entryPitch, firstEntryTop;
  int entryFill, entryText;
  // Right-hand panels: fill and text colours; a bottom of 0 leaves the panel out.
  struct {
    int top, bottom, fill, text;
  } panels[3];
};

const Layout kColourLayout = {
    7,  0,  25,   5,    1, 12, 35,
    20, 26, 28.0, 48.0, 7, 4,  {{40, 120, 0, 10}, {130, 225, 4, 15}, {235, 335, 1, 14}}};
const Layout kHerculesLayout = {
    0,  15, 25,   5,    15, 12, 35,
    20, 26, 28.0, 48.0, 0,  15, {{40, 120, 0, 15}, {130, 225, 0, 15}, {235, 335, 0, 15}}};
const Layout kShortLayout = {
    0,  15, 20,   3,    15, 10, 25,
    15, 20, 14.0, 35.0, 0,  15, {{40, 120, 0, 15}, {130, 175, 0, 15}, {0, 0, 0, 0}}};

// What the panels say: a word for the child at the top, the two keys a
// parent needs below. Lines stand 11 pixels apart; the short layout's
// second panel has room for three, so the parents' panel says it in three.
const char *const kPanelText[3][6] = {
    {"Hello, little owl!", "", "Press a letter", "to pick a game.", "", nullptr},
    {"For parents:", "Esc leaves a game.", "I: voice and help.", nullptr, nullptr, nullptr},
    {"Letters, words,", "songs and pictures", "to see, hear and", "play with.", nullptr, nullptr},
};

void drawPanels(const Layout &layout) {
  const SharedState &st = state();
  for (int p = 0; p < 3; ++p) {
    const auto &panel = layout.panels[p];
    if (panel.bottom == 0) continue;
    const int left = st.maxX - 210;
    bgi::setfillstyle(bgi::SOLID_FILL, panel.fill);
    bgi::bar(left, panel.top, st.maxX - (p == 0 ? 20 : 23), panel.bottom);
    bevel3(left, panel.top, st.maxX - 20, panel.bottom, 15, 8);
    bgi::setcolor(panel.text);
    // Every panel's text starts 10 pixels in: 7 pixels of the fill stand
    // between the frame and the letters.
    const int textLeft = left + 10;
    int y = panel.top + 10;
    for (int line = 0; kPanelText[p][line]; ++line, y += 11) {
      if (y + 8 > panel.bottom - 3) break;  // keep inside the frame
      bgi::outtextxy(textLeft, y, kPanelText[p][line]);
    }
  }
}

// A tap on an entry's label types the entry's key: its letter, or Esc for
// the exit entry. On the 200-line layout each label covers the bottom rows
// of the one above, so an entry's area ends where the next label begins.
void setMenuTaps() {
  std::vector<platform::TapArea> areas;
  for (int i = 0; table[i].text; ++i) {
    const char *text = table[i].text;
    while (*text == ' ') ++text;
    platform::TapArea a;
    a.left = table[i].x;
    a.top = table[i].y;
    a.right = table[i].x + bgi::textwidth(table[i].text) + 10;
    a.bottom = table[i].y + bgi::textheight(table[i].text) + 10;
    if (table[i + 1].text) a.bottom = std::min(a.bottom, table[i + 1].y - 1);
    const bool esc = std::strncmp(text, "Esc", 3) == 0;
    const char letter = char(std::tolower(static_cast<unsigned char>(*text)));
    a.key = esc ? platform::KeyStroke{kEsc, platform::scan::kEsc}
                : platform::KeyStroke{uint8_t(letter), platform::usScanCode(letter)};
    areas.push_back(a);
  }
  platform::setTapAreas(areas);
}

void drawLayout(const Layout &layout) {
  const SharedState &st = state();
  bgi::setbkcolor(0);
  bgi::setfillstyle(bgi::SOLID_FILL, layout.screenColour);
  bgi::setviewport(0, 0, st.maxX - 1, st.maxY, 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  // Clipped by the viewport: the last column keeps what it showed.
  bgi::bar(0, 0, st.maxX, st.maxY);
  bgi::setcolor(layout.ruleColour);
  bgi::rectangle(5, layout.ruleTop, st.maxX - 6, layout.ruleTop + 1);
  const int f = layout.frameInset;
  bevel3(f, f, st.maxX - f, st.maxY - f, 8, 15);
  bgi::setcolor(layout.headingColour);
  bgi::outtextxy((st.maxX - bgi::textwidth(kTitle)) / 2, layout.titleTop, kTitle);
  bgi::outtextxy(40, layout.headingTop, kHeading);
  bgi::outtextxy(40, st.maxY - layout.promptFromBottom, kPrompt);
  for (int i = 0; table[i].text; ++i) {
    table[i].x = layout.entryLeft;
    table[i].y = static_cast<int>(std::trunc(i * layout.entryPitch + layout.firstEntryTop));
    framedLabel(table[i].x, table[i].y, table[i].text, layout.entryFill, layout.entryText, 8, 15);
  }
  drawPanels(layout);
  setMenuTaps();
}

}  // namespace

MenuEntry *menuTable() {
  return table;
}

void drawMenu() {
  const SharedState &st = state();
  const int driver = st.graphicsDriver, mode = st.graphicsMode;
  // Four tests one after another; at most one holds. A driver other than
  // CGA, EGA64 and HERCMONO in mode 0 gets no layout.
  if (driver == bgi::CGA) drawLayout(kShortLayout);
  if (driver == bgi::EGA64 && mode == 0) drawLayout(kShortLayout);
  if (driver == bgi::HERCMONO) drawLayout(kHerculesLayout);
  if (driver != bgi::HERCMONO && mode != 0 && driver != bgi::CGA) drawLayout(kColourLayout);
}

void selectItem(int itemNumber) {
  const SharedState &st = state();
  platform::setTapAreas({});  // the menu goes
  const MenuEntry &entry = table[itemNumber];
  framedLabel(entry.x, entry.y, entry.text, 0, 10, 15, 8);
  if (st.graphicsDriver == bgi::HERCMONO || st.graphicsDriver == bgi::CGA)
    framedLabel(entry.x, entry.y, entry.text, 15, 0, 15, 15);
  if (voiceOn()) openSoundLibrary("banger.slb");
  if (voiceOn() && itemNumber != 9) sayClip("THANKYOU");
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
