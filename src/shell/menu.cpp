// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "shell/screen_helpers.h"
#include "shell/state.h"
#include "speech/speech.h"

namespace owl {

namespace {

// The menu last drawn: the items' entries, then the exit entry.
std::vector<MenuEntry> table;

const char kTitle[] = "HAPPY OWL for the ALPHABET and EARLY WORDS      Vers 2.0";
const char kHeading[] = "M A I N   M E N U            AGE GROUPE ";
const char kExitLine[] = " Esc - EXIT to DOS                         ";

// The entries for items lettered from A, in columns under the heading:
// " A - KEYBOARD BANGER          1 - 2 years  ".
void fillTable(std::span<const MenuLabel> items) {
  table.clear();
  char line[80];
  for (size_t i = 0; i < items.size(); ++i) {
    std::snprintf(line, sizeof line, " %c - %-25s%-13s", static_cast<char>('A' + i), items[i].name,
                  items[i].ages);
    table.push_back({line});
  }
  table.push_back({kExitLine});
}

// The values in which the three layouts differ.
struct Layout {
  int screenColour, ruleColour;
  int ruleTop, frameInset;
  int headingColour, titleTop, headingTop, promptFromBottom;
  int entryLeft;
  double entriesHeight, firstEntryTop;  // the entries share the height evenly
  int entryFill, entryText;
  // Right-hand panels: fill and text colours; a bottom of 0 leaves the panel out.
  struct {
    int top, bottom, fill, text;
  } panels[3];
};

const Layout kColourLayout = {
    7,  0,  25,    5,    1, 12, 35,
    20, 26, 280.0, 48.0, 7, 4,  {{40, 120, 0, 10}, {130, 225, 4, 15}, {235, 335, 1, 14}}};
const Layout kHerculesLayout = {
    0,  15, 25,    5,    15, 12, 35,
    20, 26, 280.0, 48.0, 0,  15, {{40, 120, 0, 15}, {130, 225, 0, 15}, {235, 335, 0, 15}}};
const Layout kShortLayout = {
    0,  15, 20,    3,    15, 10, 25,
    15, 20, 140.0, 35.0, 0,  15, {{40, 120, 0, 15}, {130, 175, 0, 15}, {0, 0, 0, 0}}};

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
  for (size_t i = 0; i < table.size(); ++i) {
    const char *label = table[i].text.c_str();
    platform::TapArea a;
    a.left = table[i].x;
    a.top = table[i].y;
    a.right = table[i].x + bgi::textwidth(label) + 10;
    a.bottom = table[i].y + bgi::textheight(label) + 10;
    if (i + 1 < table.size()) a.bottom = std::min(a.bottom, table[i + 1].y - 1);
    const bool exitEntry = i + 1 == table.size();
    const char letter = static_cast<char>('a' + i);
    a.key = exitEntry ? platform::KeyStroke{kEsc, platform::scan::kEsc}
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
  char prompt[40];
  std::snprintf(prompt, sizeof prompt, "PLEASE ENTER A MENU LETTER (A-%c) ?",
                static_cast<char>('A' + table.size() - 2));
  bgi::outtextxy(40, st.maxY - layout.promptFromBottom, prompt);
  const double pitch = layout.entriesHeight / static_cast<double>(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].x = layout.entryLeft;
    table[i].y =
        static_cast<int>(std::trunc(static_cast<double>(i) * pitch + layout.firstEntryTop));
    framedLabel(table[i].x, table[i].y, table[i].text.c_str(), layout.entryFill, layout.entryText,
                8, 15);
  }
  drawPanels(layout);
  setMenuTaps();
}

}  // namespace

std::span<const MenuEntry> menuTable() {
  return table;
}

void drawMenu(std::span<const MenuLabel> items) {
  fillTable(items);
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
  const bool exitEntry = itemNumber + 1 == static_cast<int>(table.size());
  framedLabel(entry.x, entry.y, entry.text.c_str(), 0, 10, 15, 8);
  if (st.graphicsDriver == bgi::HERCMONO || st.graphicsDriver == bgi::CGA)
    framedLabel(entry.x, entry.y, entry.text.c_str(), 15, 0, 15, 15);
  if (voiceOn()) openSoundLibrary("banger.slb");
  if (voiceOn() && !exitEntry) sayClip("THANKYOU");
  if (voiceOn()) closeSoundLibrary();
}

}  // namespace owl
