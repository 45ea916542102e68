// SPDX-License-Identifier: GPL-3.0-or-later
// The parents' screen (menu item I) run headless: its text, the voice switch
// and what the switch does to every later clip and tone, the letter style
// step, and the closer layout of a 200-line screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "support/fake_host.h"
#include "support/headless_run.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::IndexedFrame;
using testing_support::LogEvent;
using testing_support::runHeadless;

struct Line {
  int y, shortY, colour;  // shortY: on a 200-line screen (-1: left out)
  const char *text;
};

// The screen's text as the parents read it, spelling included. On a
// 200-line screen the lines stand 8 rows apart and the dashes give way to
// the answer (at row 74 of the inner viewport), so that HELP fits.
const Line body[] = {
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

// What the screen should hold: the title at (20, 14) on the whole screen,
// then the body (and the answer line, if any) in the inner viewport
// (15, 26) - (max x - 15, max y - 10), drawn in-process on a clear screen.
// On the two-colour displays every colour is drawn white.
IndexedFrame expectedScreen(platform::Display display, const std::string &answer = "") {
  testing_support::FakeHost host(display);
  platform::setHost(&host);
  int driver = display == platform::Display::Cga ? bgi::CGA : bgi::EGA;
  int mode = display == platform::Display::Cga ? bgi::CGAHI : bgi::EGAHI;
  bgi::initgraph(&driver, &mode, "");
  const bool twoColours = display == platform::Display::Cga;
  auto colour = [&](int c) { return twoColours ? 15 : c; };
  const int maxX = bgi::getmaxx(), maxY = bgi::getmaxy();
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::setcolor(colour(10));
  bgi::outtextxy(20, 14,
                 "  ADULT CONTROL AND HELP                           PRESS ANY KEY TO QUIT");
  bgi::setviewport(15, 26, maxX - 15, maxY - 10, 1);
  for (const Line &l : body) {
    const int y = twoColours ? l.shortY : l.y;
    if (y < 0) continue;
    bgi::setcolor(colour(l.colour));
    bgi::outtextxy(10, y, l.text);
  }
  bgi::setcolor(colour(10));
  if (!answer.empty()) bgi::outtextxy(10, twoColours ? 74 : maxY - 50, answer.c_str());
  IndexedFrame f;
  f.width = platform::screen().width;
  f.height = platform::screen().height;
  f.pixels = platform::screen().pixels;
  bgi::closegraph();
  platform::setHost(nullptr);
  return f;
}

// Compares the rows y0..y1 between the frame's inner columns, where only
// text is drawn (the bevelled frame lies outside x 15..max x - 15).
void expectSameText(const IndexedFrame &got, const IndexedFrame &want, int y0, int y1) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  int differing = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 15; x <= got.width - 16; ++x)
      if (got.at(x, y) != want.at(x, y) && ++differing < 5)
        ADD_FAILURE() << "(" << x << "," << y << ") is " << int{got.at(x, y)} << ", not "
                      << int{want.at(x, y)};
  EXPECT_EQ(differing, 0);
}

std::vector<std::string> names(const std::vector<LogEvent> &events, const std::string &key) {
  std::vector<std::string> out;
  for (const LogEvent &e : events) out.push_back(e.str(key));
  return out;
}

TEST(ParentsScreen, ShowsItsTextWordForWord) {
  const HeadlessRun run = runHeadless({"--keys", "key i"});  // ends at the screen's key
  ASSERT_EQ(run.status, 0) << run.output;
  const IndexedFrame want = expectedScreen(platform::Display::Ega);
  expectSameText(run.frame, want, 11, 23);   // the title
  expectSameText(run.frame, want, 26, 339);  // the body
  // The double rule under the title in light red, inside the blue frame.
  EXPECT_EQ(run.frame.at(300, 24), 12);
  EXPECT_EQ(run.frame.at(300, 25), 12);
  EXPECT_EQ(run.frame.at(10, 200), 9);
  EXPECT_EQ(run.frame.at(629, 200), 1);
  // banger.slb is opened for the screen's own clips after the thank-you.
  const auto opens = run.events("open");
  ASSERT_EQ(opens.size(), 3u);  // welcome, thank-you, the screen
  EXPECT_EQ(opens.back().str("file"), "banger.slb");
}

TEST(ParentsScreen, OnA200LineScreenTheHelpFitsInCloserLines) {
  const HeadlessRun run = runHeadless({"--display", "cga", "--keys", "key i;wait 1000;key s"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.frame.height, 200);
  const IndexedFrame want = expectedScreen(platform::Display::Cga, "  The voice/sound is now OFF");
  expectSameText(run.frame, want, 11, 23);
  expectSameText(run.frame, want, 26, 189);
  EXPECT_EQ(run.frame.at(300, 24), 1) << "the rule shows white on two colours";
  // The last line of HELP, inside the viewport (rows 182..189).
  int lastLine = 0;
  for (int x = 15; x <= 624; ++x) lastLine += run.frame.at(x, 26 + 156 + 3) == 1;
  EXPECT_GT(lastLine, 20);
}

struct Switch {
  const char *name;
  std::string keys;               // after the welcome
  std::string answer;             // the line written, "" for none
  std::vector<bool> voice;        // the voice events, in order
  std::vector<std::string> said;  // every clip, in order
};

void PrintTo(const Switch &s, std::ostream *os) {
  *os << s.name;
}

class VoiceSwitch : public ::testing::TestWithParam<Switch> {};

TEST_P(VoiceSwitch, FollowsTheKey) {
  const Switch &s = GetParam();
  const HeadlessRun run = runHeadless({"--keys", s.keys});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<bool> voice;
  for (const LogEvent &e : run.events("voice")) voice.push_back(e.str("on") == "true");
  EXPECT_EQ(voice, s.voice);
  EXPECT_EQ(run.clips(), s.said);
  if (!s.answer.empty())
    expectSameText(run.frame, expectedScreen(platform::Display::Ega, s.answer), 26, 339);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VoiceSwitch,
    ::testing::Values(
        // The script ends while the screen waits for the one more key.
        Switch{"s_turns_it_off",
               "key i;wait 1000;key s",
               "  The voice/sound is now OFF",
               {false},
               {"TTWELCOME", "THANKYOU", "OFF"}},
        // Off, then on again on a second visit: the screen says "on" although
        // the menu, now silent, said no thank-you; the menu's prompt follows.
        Switch{"s_twice_turns_it_on",
               "key i;wait 1000;key s;wait 1000;key x;wait 1000;key i;wait 1000;key s;wait 1000;"
               "key x;wait 1000;key z;wait 2000",
               "",
               {false, true},
               {"TTWELCOME", "THANKYOU", "OFF", "ON", "MENULETTER"}},
        // Any other key closes the screen at once and changes nothing.
        Switch{"other_key_changes_nothing",
               "key i;wait 1000;key q;wait 1000;key z;wait 2000",
               "",
               {},
               {"TTWELCOME", "THANKYOU", "MENULETTER"}},
        Switch{"function_key_changes_nothing",
               "key i;wait 1000;key f1;wait 1000;key z;wait 2000",
               "",
               {},
               {"TTWELCOME", "THANKYOU", "MENULETTER"}}),
    [](const auto &info) { return std::string(info.param.name); });

// With the voice off, nothing is said and no tone sounds anywhere: the
// menu's thank-you and prompt, a letter activity, its praise and its tones.
TEST(ParentsScreen, WithTheVoiceOffEveryLaterClipAndToneIsSilent) {
  const HeadlessRun run = runHeadless(
      {"--keys",
       "key i;wait 1000;key s;wait 1000;key x;wait 1000;key z;wait 2000;key d;wait 2000;key a;"
       "wait 4000;key b;wait 4000;key esc;wait 1000;key y;wait 1000;key e;wait 3000;key q;"
       "wait 3000;key esc;wait 1000"});
  ASSERT_EQ(run.status, 0) << run.output;
  bool off = false;
  int letters = 0, silentEvents = 0;
  for (const LogEvent &e : run.log) {
    if (e.ev == "voice") off = e.str("on") == "false";
    if (!off) continue;
    letters += e.ev == "letter";
    const bool confirmation = e.ev == "clip" && e.str("name") == "OFF";
    if (!confirmation && (e.ev == "tone" || e.ev == "clip" || e.ev == "open")) {
      ++silentEvents;
      ADD_FAILURE() << e.ev << " at " << e.t << " with the voice off";
    }
  }
  EXPECT_TRUE(off);
  EXPECT_GE(letters, 3) << "the activities ran";
  EXPECT_EQ(silentEvents, 0);
}

TEST(ParentsScreen, FStepsTheLetterStyleRoundAndSaysSo) {
  const HeadlessRun run = runHeadless(
      {"--keys",
       "key i;wait 1000;key f;wait 1000;key x;wait 1000;key i;wait 1000;key f;wait 1000;key x;"
       "wait 1000;key i;wait 1000;key f;wait 1000;key x;wait 1000;key i;wait 1000;key f"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(names(run.events("style"), "name"),
            (std::vector<std::string>{"FANCY", "CURSIVE", "STANDARD", "FANCY"}));
  EXPECT_TRUE(run.events("voice").empty());
  // The last visit waits for its one more key with the answer written.
  expectSameText(run.frame,
                 expectedScreen(platform::Display::Ega, "  The letter style is now FANCY"), 26,
                 339);
}

}  // namespace
