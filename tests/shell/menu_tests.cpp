// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a child and a parent meet it: start-up, the menu in each
// display's layout, menu keys, the exit question and the ways out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_run.h"
#include "support/scratch.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::runHeadless;

int countColour(const testing_support::IndexedFrame &f, int x1, int y1, int x2, int y2,
                int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += f.at(x, y) == colour;
  return n;
}

// What the three layouts share, by the numbers each is defined by: the
// screen's size, the double rule under the title (inside the outer frame),
// the ten entries (upper-left ring and text), and the prompt near the bottom.
// On the two-colour displays every colour but 0 shows as the foreground, 1.
struct LayoutCase {
  const char *display;
  int width, height;
  int ruleY, ruleFromX, ruleToX, ruleColour;
  int entryLeft, firstEntryTop, entryPitch, ringColour, textColour;
  int promptY, promptColour;
};

class MenuLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayout, RuleEntriesAndPromptWhereTheLayoutPutsThem) {
  const LayoutCase c = GetParam();
  const HeadlessRun run = runHeadless({"--display", c.display});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto &f = run.frame;
  ASSERT_EQ(f.width, c.width);
  ASSERT_EQ(f.height, c.height);
  EXPECT_EQ(countColour(f, c.ruleFromX, c.ruleY, c.ruleToX, c.ruleY + 1, c.ruleColour),
            2 * (c.ruleToX - c.ruleFromX + 1));
  for (int i = 0; i < 10; ++i) {
    const int y = c.entryPitch * i + c.firstEntryTop;
    EXPECT_EQ(f.at(c.entryLeft, y), c.ringColour) << "upper-left ring of entry " << i;
    EXPECT_GT(countColour(f, c.entryLeft + 6, y + 6, c.entryLeft + 350, y + 13, c.textColour), 50)
        << "text of entry " << i;
  }
  EXPECT_GT(countColour(f, 40, c.promptY, 40 + 34 * 8, c.promptY + 7, c.promptColour), 100);
}

// VGA: black rule from x 5 to 633 (the frame covers 5..7 and 632..633),
// entries 28 apart from 48 with white rings and red text, blue prompt at
// max y - 20. CGA: the short layout, rule at 20 (frame 3 in), entries 14
// apart from 35, prompt at max y - 15. Hercules: the colour layout's places
// in one colour on its 720 x 348 screen.
INSTANTIATE_TEST_SUITE_P(
    Displays, MenuLayout,
    ::testing::Values(LayoutCase{"vga", 640, 350, 25, 8, 631, 0, 26, 48, 28, 15, 4, 329, 1},
                      LayoutCase{"cga", 640, 200, 20, 6, 632, 1, 20, 35, 14, 1, 1, 184, 1},
                      LayoutCase{"herc", 720, 348, 25, 8, 711, 1, 26, 48, 28, 1, 1, 327, 1}),
    [](const auto &info) { return std::string(info.param.display); });

TEST(Menu, ColourLayoutOnVga) {
  const HeadlessRun run = runHeadless({"--display", "vga"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto &f = run.frame;
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 350);
  // Screen in light grey, but the last column is outside the viewport's bar.
  EXPECT_EQ(f.at(638, 200), 7);
  EXPECT_EQ(countColour(f, 639, 0, 639, 349, 0), 350);
  // The rule ends where the bar's light grey begins.
  EXPECT_EQ(f.at(4, 25), 7);
  EXPECT_EQ(f.at(635, 26), 7);
  // Raised outer frame: white top-left, dark grey bottom-right, 3 rings.
  EXPECT_EQ(f.at(300, 5), 15);
  EXPECT_EQ(f.at(300, 7), 15);
  EXPECT_EQ(f.at(300, 344), 8);
  EXPECT_EQ(f.at(634, 200), 8);
  // Title centred at x = (639 - 448) / 2 = 95, y 12..19, in blue.
  EXPECT_GT(countColour(f, 95, 12, 95 + 447, 19, 1), 200);
  EXPECT_EQ(countColour(f, 0, 12, 94, 19, 1), 0);
  EXPECT_EQ(countColour(f, 543, 12, 639, 19, 1), 0);
  // Entries end at 380 with a dark grey lower-right ring; each keeps its
  // bottom-left corner; nothing below the last one.
  for (int i = 0; i < 10; ++i) {
    const int y = 28 * i + 48;
    EXPECT_EQ(f.at(380, y + 18), 8) << i;
    EXPECT_EQ(f.at(26, y + 18), 7) << "bottom-left corner of entry " << i;
  }
  EXPECT_EQ(f.at(200, 319), 7) << "nothing below the last label";
  EXPECT_EQ(countColour(f, 40, 337, 400, 340, 1), 0) << "nothing below the prompt";
  // Panels from x = 429: black, red and blue, sunken (dark grey top-left).
  EXPECT_EQ(f.at(500, 40), 8);
  EXPECT_EQ(f.at(500, 120), 15);
  EXPECT_EQ(f.at(615, 115), 0);
  EXPECT_EQ(f.at(615, 220), 4);
  EXPECT_EQ(f.at(615, 330), 1);
  EXPECT_EQ(f.at(428, 80), 7);
  EXPECT_GT(countColour(f, 439, 50, 610, 58, 10), 10) << "first panel text, light green";
}

// The panels' text stands clear of their frames: the seven columns inside
// each frame's three-pixel left edge hold only the panel's fill, on every
// layout, along all the rows the text uses.
TEST(Menu, PanelTextStandsClearOfTheLeftEdge) {
  struct Case {
    const char *display;
    int left;
    std::vector<std::pair<int, int>> panels;  // top, bottom
  };
  for (const Case &c : {Case{"vga", 429, {{40, 120}, {130, 225}, {235, 335}}},
                        Case{"cga", 429, {{40, 120}, {130, 175}}},
                        Case{"herc", 509, {{40, 120}, {130, 225}, {235, 335}}}}) {
    SCOPED_TRACE(c.display);
    const HeadlessRun run = runHeadless({"--display", c.display});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto &f = run.frame;
    for (const auto &[top, bottom] : c.panels) {
      const int fill = f.at(c.left + 3, top + 5);
      int text = 0;
      for (int y = top + 3; y <= bottom - 3; ++y) {
        for (int x = c.left + 3; x < c.left + 10; ++x) EXPECT_EQ(f.at(x, y), fill) << x << "," << y;
        for (int x = c.left + 10; x < c.left + 18; ++x) text += f.at(x, y) != fill;
      }
      EXPECT_GT(text, 10) << "the panel from " << top << " has text";
    }
  }
}

TEST(Menu, ShortLayoutOnCga) {
  const HeadlessRun run = runHeadless({"--display", "cga"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto &f = run.frame;
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 200);
  // The last label spans 161..179: its white top row at 161, nothing at 180.
  EXPECT_EQ(f.at(200, 161), 1);
  EXPECT_EQ(countColour(f, 20, 180, 374, 183, 1), 0);
  // Two panels only: second panel 130..175 has its white bottom row at 175.
  EXPECT_EQ(f.at(500, 175), 1);
  EXPECT_EQ(f.at(500, 120), 1);
}

TEST(Menu, HerculesPanelsStartAt509) {
  const HeadlessRun run = runHeadless({"--display", "herc"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto &f = run.frame;
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 348);
  // The sunken panel frame's bottom rows are white from x1 + i + 1 on; its
  // bottom-left corner keeps the black fill, and its upper-left colour 8
  // shows as the foreground on the two-colour display.
  EXPECT_EQ(f.at(509, 120), 0);
  EXPECT_EQ(f.at(509, 80), 1);
  EXPECT_EQ(f.at(510, 120), 1);
  EXPECT_EQ(f.at(511, 119), 1);
  EXPECT_EQ(f.at(699, 80), 1);
  EXPECT_EQ(f.at(699, 335), 1) << "third panel is drawn on Hercules";
}

TEST(Menu, WelcomeThenPromptsThanksAndExit) {
  const HeadlessRun run = runHeadless(
      {"--keys",
       "key z;wait 2000;key 7;wait 2000;key f1;wait 2000;key f;wait 4000;key esc;wait 500;key "
       "esc;wait 500;key y"});
  ASSERT_EQ(run.status, 0) << run.output;
  // Welcome, then the prompt for z, 7 and the function key's first code
  // (its second code is discarded), thanks for F (whose first turn, left at
  // its prompt with Esc, says its word twice), no clip for the exit entry.
  const std::vector<std::string> expected = {"TTWELCOME", "MENULETTER", "MENULETTER", "MENULETTER",
                                             "THANKYOU",  "HI",         "HI"};
  EXPECT_EQ(run.clips(), expected);
  const auto keys = run.events("key");
  ASSERT_EQ(keys.size(), 8u)
      << "z, 7, F1 as 0 and its scan code (read and dropped), f, esc, esc, y";
  EXPECT_EQ(keys[2].num("code"), 0);
  EXPECT_EQ(keys[3].num("code"), 0x3B);
  EXPECT_EQ(keys[6].num("code"), 27);
  EXPECT_EQ(keys[7].num("code"), 'y');
  // The way out: banger.slb opened and closed for the exit entry, then
  // half a second, then the end with status 0.
  ASSERT_GE(run.log.size(), 4u);
  const auto &last = run.log.back();
  EXPECT_EQ(last.ev, "exit");
  EXPECT_EQ(last.num("status"), 0);
  const auto opens = run.events("open");
  ASSERT_FALSE(opens.empty());
  EXPECT_EQ(opens.back().str("file"), "banger.slb");
  const auto waits = run.events("wait");
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits.back().num("ms"), 500);
}

TEST(Menu, LowerCaseLettersSelectLikeUpperCase) {
  const HeadlessRun lower = runHeadless({"--seed", "1", "--keys", "key c"});
  const HeadlessRun upper = runHeadless({"--seed", "1", "--keys", "key C"});
  // Say the alphabet starts and waits at its first letter.
  EXPECT_EQ(lower.clips(), (std::vector<std::string>{"TTWELCOME", "THANKYOU", "A"}));
  EXPECT_EQ(upper.clips(), lower.clips());
  EXPECT_EQ(upper.frame.pixels, lower.frame.pixels);
}

TEST(Menu, CtrlAIsNotAMenuLetter) {
  const HeadlessRun run = runHeadless({"--keys", "key ctrl+a"});
  EXPECT_EQ(run.clips(), (std::vector<std::string>{"TTWELCOME", "MENULETTER"}));
}

TEST(ExitQuestion, NoKeepsTheMenuExactlyAndAnyKeyButYStays) {
  const HeadlessRun plain = runHeadless({});
  for (const char *answer : {"key n", "key N", "key space", "key enter"}) {
    const HeadlessRun run = runHeadless({"--keys", std::string("key esc;wait 300;") + answer});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.frame.pixels, plain.frame.pixels) << answer;
    // Still in the menu: no exit-entry open of banger.slb after the question.
    EXPECT_EQ(run.events("open").size(), 1u) << answer;
  }
}

TEST(ExitQuestion, BoxInTheMiddleOfTheScreen) {
  const HeadlessRun run = runHeadless({"--keys", "key esc"});
  const HeadlessRun plain = runHeadless({});
  const auto &f = run.frame;
  const int cx = 319, cy = 174;
  int changedOutside = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if ((x < cx - 150 || x > cx + 150 || y < cy - 20 || y > cy + 20) &&
          f.at(x, y) != plain.frame.at(x, y))
        ++changedOutside;
  EXPECT_EQ(changedOutside, 0);
  EXPECT_EQ(f.at(cx - 139, cy - 14), 2) << "green box";
  EXPECT_EQ(f.at(cx + 145, cy + 14), 8) << "shadow";
  EXPECT_EQ(f.at(cx - 137, cy), 15) << "white rectangle";
  // Question text in white, centred: 28 characters, 224 pixels wide.
  EXPECT_GT(countColour(f, cx - 112, cy - 4, cx + 112, cy + 4, 15), 100);
  EXPECT_EQ(countColour(f, cx - 135, cy - 4, cx - 114, cy + 4, 15), 0);
}

TEST(ExitQuestion, YesEndsLowerOrUpperCase) {
  for (const char *answer : {"key y", "key Y"}) {
    const HeadlessRun run = runHeadless({"--keys", std::string("key esc;wait 300;") + answer});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back().ev, "exit");
    EXPECT_EQ(run.events("open").size(), 2u) << "welcome, then the exit entry";
  }
}

TEST(ExitQuestion, CtrlYShowsTheKeyboardHintAndStays) {
  const HeadlessRun hint = runHeadless({"--keys", "key esc;wait 300;key ctrl+y"});
  const int cx = 319, cy = 174;
  // "Press Ctrl & R to RESET KEYBOARD": 32 characters, 256 pixels wide.
  EXPECT_GT(countColour(hint.frame, cx - 128, cy - 4, cx - 113, cy + 4, 15), 0);
  const HeadlessRun plain = runHeadless({});
  const HeadlessRun after = runHeadless({"--keys", "key esc;wait 300;key ctrl+y;wait 300;key x"});
  EXPECT_EQ(after.frame.pixels, plain.frame.pixels);
  EXPECT_EQ(after.events("open").size(), 1u);
}

TEST(Failures, AQuitDuringStartUpEndsCleanly) {
  // The run's end can come while graphics is still starting (the clock
  // limit here; a closed window likewise): an orderly end, status 0.
  for (const char *ms : {"0", "2", "40"}) {
    const HeadlessRun run = runHeadless({"--max-ms", ms});
    EXPECT_EQ(run.status, 0) << ms << ": " << run.output;
    ASSERT_FALSE(run.log.empty()) << ms;
    EXPECT_EQ(run.log.back().ev, "exit") << ms;
  }
}

TEST(Failures, MissingBangerLibraryEndsWithErrorMinusOneAndSaysWhere) {
  const testing_support::ScratchDir empty("empty-data");
  const HeadlessRun run = runHeadless({}, empty.path());
  EXPECT_EQ(run.status, 1);
  // The classic line exactly, then one a parent can act on.
  EXPECT_EQ(run.output,
            "\n\nError -1 \nHappy Owl could not open the sound library banger.slb in the "
            "folder " +
                empty.path() + "; \"slbtool check " + empty.path() + "\" tells what is wrong.\n");
  // Ended in order, as a quit does: graphics closed before the end.
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().line(), "exit \"status\":1");
}

TEST(Failures, NoDisplayPrintsTheGraphicsError) {
  // The window host on a machine with no display at all. The output goes to
  // a file of this process's own, as other test runs may be going on.
  const std::string outPath = (std::filesystem::temp_directory_path() /
                               ("owl-nodisplay-" + std::to_string(getpid()) + ".txt"))
                                  .string();
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '" +
                          std::string(HAPPYOWL_BINARY_DIR) + "/happyowl' --window > '" + outPath +
                          "' 2>/dev/null";
  const int raw = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::FILE *f = std::fopen(outPath.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  std::remove(outPath.c_str());
  const std::string text(buffer, n);
  EXPECT_EQ(text.rfind(" NO GRAPHIC DETECTED - Graphics System Error: ", 0), 0u) << text;
  // A second line gives the reason in words.
  const size_t second = text.find('\n') + 1;
  EXPECT_EQ(text.substr(second).rfind("Happy Owl could not open its window: no display is set", 0),
            0u)
      << text;
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
