// SPDX-License-Identifier: GPL-3.0-or-later
// selectItem called in-process after a menu drawing: the pressed label, and
// the library and clip it uses with the voice on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/dosfile.h"
#include "program/menu_items.h"
#include "shell/menu.h"
#include "shell_fixture.h"
#include "support/headless_run.h"

namespace {

using shell_test::SharedScreens;

struct Selection {
  const char *name;
  int item, voice;
  std::vector<std::string> events;  // open, clip and close, in order
};

void PrintTo(const Selection &s, std::ostream *os) {
  *os << s.name;
}

class SelectItem : public SharedScreens, public ::testing::WithParamInterface<Selection> {};

TEST_P(SelectItem, ShowsTheEntryPressedAndSpeaksOnlyWithTheVoiceOn) {
  const Selection &s = GetParam();
  platform::setDataDir(testing_support::quietDataDir());
  owl::drawMenu(owl::menuLabels());
  owl::state().voiceFlag = s.voice == 1;
  host_.events.clear();
  owl::selectItem(s.item);

  const std::vector<std::string> said = eventLines({"open", "clip", "close"});
  EXPECT_EQ(said, s.events);
  // Colour layout: entry i from (26, 28 i + 48) to (380, 28 i + 66), now
  // black with light green text, dark grey above and left, white below and right.
  const int y = 28 * s.item + 48;
  EXPECT_EQ(bgi::getpixel(26, y), 8u);
  EXPECT_EQ(bgi::getpixel(380, y + 18), 15u);
  EXPECT_EQ(bgi::getpixel(200, y + 4), 0u);
  int green = 0, red = 0;
  for (int yy = y + 6; yy <= y + 13; ++yy)
    for (int x = 32; x <= 375; ++x) {
      green += bgi::getpixel(x, yy) == 10;
      red += bgi::getpixel(x, yy) == 4;
    }
  EXPECT_GT(green, 50);
  EXPECT_EQ(red, 0) << "the entry's red text is drawn over";
}

const std::vector<std::string> kThanks = {"open \"file\":\"banger.slb\",\"result\":0",
                                          "clip \"name\":\"THANKYOU\",\"bytes\":64", "close"};

INSTANTIATE_TEST_SUITE_P(
    Items, SelectItem,
    ::testing::Values(
        Selection{"D_voice_on", 3, 1, kThanks}, Selection{"D_voice_off", 3, 0, {}},
        // The exit entry opens and closes the library but says nothing.
        Selection{"exit_voice_on", 9, 1, {"open \"file\":\"banger.slb\",\"result\":0", "close"}},
        Selection{"exit_voice_off", 9, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The menu letters whatever items it is given from A in their order, shares
// the layout's rows among them and the exit entry, and takes the entry after
// the last item as the exit.
TEST_F(SharedScreens, TheItemsGivenMakeTheEntriesAndTheExitFollows) {
  platform::setDataDir(testing_support::quietDataDir());
  const owl::MenuLabel items[] = {{"ONE", "1 - 2 years"}, {"TWO", ""}, {"THREE", "all ages"}};
  owl::drawMenu(items);
  const auto table = owl::menuTable();
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].text, " A - ONE                      1 - 2 years  ");
  EXPECT_EQ(table[1].text, " B - TWO                                   ");
  EXPECT_EQ(table[2].text, " C - THREE                    all ages     ");
  EXPECT_EQ(table[3].text, " Esc - EXIT to DOS                         ");
  // Colour layout: 280 pixels of rows from 48, shared by four entries.
  const int tops[] = {48, 118, 188, 258};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table[i].y, tops[i]) << i;

  owl::state().voiceFlag = true;
  host_.events.clear();
  owl::selectItem(2);
  owl::selectItem(3);
  EXPECT_EQ(eventLines({"open", "clip", "close"}),
            (std::vector<std::string>{kThanks[0], kThanks[1], kThanks[2], kThanks[0], "close"}));
}

// On the two-colour displays the pressed entry is drawn again inverted: a
// foreground label with its text in the background colour, so that it
// stands out where light green on black would look like every other entry.
class SelectItemTwoColour : public testing_support::ProgramFixture,
                            public ::testing::WithParamInterface<platform::Display> {
 protected:
  SelectItemTwoColour() : ProgramFixture(GetParam()) {}
};

TEST_P(SelectItemTwoColour, ThePressedEntryIsInverted) {
  owl::drawMenu(owl::menuLabels());
  owl::state().voiceFlag = false;
  const owl::MenuEntry &entry = owl::menuTable()[3];
  // The text's rows and columns: 8 pixels a character, 6 in from the corner.
  const int left = entry.x + 6, top = entry.y + 6;
  const int right = left + 8 * static_cast<int>(std::string(entry.text).size()) - 1;
  std::vector<bool> before;
  for (int y = top; y < top + 8; ++y)
    for (int x = left; x <= right; ++x) before.push_back(bgi::getpixel(x, y) != 0);
  owl::selectItem(3);
  size_t i = 0, inverted = 0, lit = 0;
  for (int y = top; y < top + 8; ++y)
    for (int x = left; x <= right; ++x, ++i) {
      const bool now = bgi::getpixel(x, y) != 0;
      inverted += now != before[i];
      lit += now;
    }
  EXPECT_EQ(inverted, before.size()) << "every pixel of the label's text rows changes";
  EXPECT_GT(lit, before.size() / 2) << "a light label with dark text";
}

INSTANTIATE_TEST_SUITE_P(Displays, SelectItemTwoColour,
                         ::testing::Values(platform::Display::Cga, platform::Display::Herc),
                         [](const auto &info) {
                           return std::string(info.param == platform::Display::Cga ? "Cga"
                                                                                   : "Herc");
                         });

}  // namespace
