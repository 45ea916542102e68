// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard banger (menu item A), run headless from the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "letters/banger_turn.h"
#include "support/activity_run.h"

namespace {

using namespace testing_support;
using Clips = std::vector<std::string>;

// The clips of the word of figure p on turn r.
Clips wordClips(int p, int r) {
  const auto in = [r](int low, int high) { return low < r && r < high; };
  Clips c;
  switch (p) {
    case 0:
      c = {"HI"};
      break;
    case 1:
      c = {"HI"};
      if (in(14, 28)) c.push_back("MAMA");
      if (in(28, 44)) c.push_back("DADA");
      break;
    case 2:
      if (in(24, 38)) c.push_back("BYE");
      c.push_back("DADA");
      break;
    case 3:
      c = {"MAMA"};
      if (in(22, 38)) c.push_back("ILOVEU");
      break;
    case 4:
      c = {"ILOVEU"};
      break;
    case 5:
      c = {"BYE"};
      if (in(0, 28)) c.push_back("BYE");
      break;
    case 6:
      c = {"THANKYOU"};
      break;
    case 7:
      c = {"PLEASE"};
      break;
    case 8:
      c = {"UP"};
      if (in(28, 44)) c.push_back("PLEASE");
      break;
    case 9:
      c = {"DRINK"};
      if (in(24, 36)) c.push_back("PLEASE");
      break;
    case 10:
      c = {"BALL"};
      break;
    case 11:
      c = {"NOSE"};
      break;
    case 12:
      c = {"GOOD"};
      break;
    case 13:
      c = {"A"};
      break;
    case 14:
      c = {"HUG"};
      break;
    case 15:
      c = {"ABCD"};
      break;
    case 16:
      c = {"HAPPY"};
      break;
    case 17:
      c = {"GREAT"};
      break;
    default:
      break;  // 18: no word
  }
  return c;
}

TEST(KeyboardBanger, WithoutKeysEachPatternRunsOutThenItsWordAndClosingFigure) {
  const auto run = runScript({"key a"}, {"--max-ms", "60000"});
  const auto turns = indicesOf(run, "turn");
  ASSERT_GE(turns.size(), 2u);
  EXPECT_EQ(run.log[turns[0]].num("figure"), 1);
  EXPECT_EQ(run.log[turns[1]].num("figure"), 2);
  const auto patterns = indicesOf(run, "pattern");
  ASSERT_GE(patterns.size(), 1u);
  const auto &first = run.log[patterns[0]];
  EXPECT_EQ(first.str("aborted"), "false");
  EXPECT_GE(first.num("points"), 20);
  EXPECT_LE(first.num("points"), 60);
  // Then "HI", 700 ms, the closing figure, and turn 2.
  size_t i = patterns[0] + 1;
  while (run.log[i].ev != "clip") ++i;
  EXPECT_EQ(run.log[i].str("name"), "HI");
  while (run.log[i].ev != "wait") ++i;
  EXPECT_EQ(run.log[i].num("ms"), 700);
  EXPECT_EQ(run.log[i + 1].ev, "closing");
  EXPECT_EQ(clipsBetween(run, turns[0], turns[1]), Clips{"HI"});
}

TEST(KeyboardBanger, AKeyAtTheStartOfATurnIsSwallowedALaterOneEndsThePattern) {
  // x is typed while "THANKYOU" plays, so it waits for the first step.
  const auto run = runScript({"key a", "key x", "wait 2000", "key y"}, {"--max-ms", "4000"});
  const auto keys = indicesOf(run, "key");
  ASSERT_EQ(keysRead(run), (std::vector<int>{'a', 'x', 'y'}));
  const auto patterns = indicesOf(run, "pattern");
  ASSERT_GE(patterns.size(), 1u);
  EXPECT_GT(patterns[0], keys[2]) << "only y ended the pattern";
  EXPECT_EQ(run.log[patterns[0]].str("aborted"), "true");
  EXPECT_LT(run.log[patterns[0]].t - run.log[keys[2]].t, 5.0);
  EXPECT_EQ(clipsBetween(run, patterns[0]), Clips{"HI"});
}

// The swallow window ends exactly after the first point's step 100.
TEST(KeyboardBanger, TheSwallowWindowIsTheFirstPointsSteps0To100) {
  struct Case {
    float point, step;
    bool swallows;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, 99, true}, Case{0, 100, true}, Case{0, 101, false},
                       Case{0, 300, false}, Case{1, 0, false}, Case{1, 50, false}}) {
    owl::MirrorRun run;
    run.point = c.point;
    run.step = c.step;
    EXPECT_EQ(owl::swallowsKeyAt(run), c.swallows) << "point " << c.point << " step " << c.step;
  }
}

TEST(KeyboardBanger, EscInThePatternSkipsWordAndClosingFigureThenAsks) {
  const auto run = runScript({"key a", "wait 2000", "key esc", "wait 1000", "key n", "wait 3000",
                              "key esc", "wait 1000", "key y", "wait 1000", "key z"});
  EXPECT_EQ(keysRead(run), (std::vector<int>{'a', 27, 'n', 27, 'y', 'z'}));
  EXPECT_EQ(fieldOf(run, "turn", "turn"), (std::vector<int>{1, 2}));
  EXPECT_EQ(fieldOf(run, "turn", "figure"), (std::vector<int>{1, 2}));
  // No word, no 700 ms, back to the menu after Y (the z gets its prompt).
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "MENULETTER"}));
  for (int ms : fieldOf(run, "wait", "ms")) EXPECT_NE(ms, 700);
  for (size_t i : indicesOf(run, "pattern")) EXPECT_EQ(run.log[i].str("aborted"), "true");
  // The closing figure is still chosen (its colour is the next background)
  // but draws nothing: the next turn follows the answer at once.
  const auto closing = indicesOf(run, "closing");
  ASSERT_EQ(closing.size(), 2u);
  const auto keys = indicesOf(run, "key");
  EXPECT_LT(closing[0], keys[2]);
  EXPECT_LT(run.log[indicesOf(run, "turn")[1]].t - run.log[keys[2]].t, 100.0);
}

TEST(KeyboardBanger, EscTypedDuringTheWordStopsTheClosingFigureAndAsks) {
  const auto run = runScript({"key a", "wait 2000", "key x", "wait 300", "key esc", "wait 3000",
                              "key y", "wait 1000", "key z"});
  EXPECT_EQ(keysRead(run), (std::vector<int>{'a', 'x', 27, 'y', 'z'}));
  const auto closing = indicesOf(run, "closing");
  ASSERT_EQ(closing.size(), 1u);
  // The figure reads the Esc after its first square or line.
  const auto keys = indicesOf(run, "key");
  EXPECT_GT(keys[2], closing[0]);
  EXPECT_LT(run.log[keys[2]].t - run.log[closing[0]].t, 20.0);
  EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "HI", "MENULETTER"}));
}

// Esc typed while the fourth sweep of a sunburst draws is read after it, by
// the end of the turn, which leaves without asking.
TEST(KeyboardBanger, EscTypedInTheLastSunburstSweepLeavesWithoutTheQuestion) {
  const std::vector<std::string> start = {"key a", "wait 2000", "key x"};
  for (int seed = 1; seed < 40; ++seed) {
    const std::vector<std::string> extra = {"--seed", std::to_string(seed), "--max-ms", "20000"};
    const auto probe = runScript(start, extra);
    const auto closing = indicesOf(probe, "closing");
    const auto turns = indicesOf(probe, "turn");
    if (closing.empty() || turns.size() < 2 || probe.log[closing[0]].num("figure") != 2) continue;
    // Script time 0 is when the menu first waited for a key.
    const double scriptStart = probe.log[indicesOf(probe, "key")[0]].t;
    const double end = probe.log[turns[1]].t - scriptStart;
    const int escAt = static_cast<int>(end) - 30;  // in the last sweep, after the last key read
    const auto run =
        runScript({"key a", "wait 2000", "key x", "wait " + std::to_string(escAt - 2000), "key esc",
                   "wait 3000", "key z"},
                  extra);
    EXPECT_EQ(keysRead(run), (std::vector<int>{'a', 'x', 27, 'z'}));
    EXPECT_EQ(indicesOf(run, "turn").size(), 1u);
    EXPECT_EQ(clipsBetween(run), (Clips{"THANKYOU", "HI", "MENULETTER"}));
    return;
  }
  FAIL() << "no seed closes turn 1 with a sunburst";
}

TEST(KeyboardBanger, FiguresInOrderThenRandomPraiseOnTurns18_36And56) {
  const auto run = runScript(concat({"key a"}, spacedKeys("x", 90, 4000)), {"--max-ms", "400000"});
  const auto turns = indicesOf(run, "turn");
  ASSERT_GE(turns.size(), 57u);
  for (size_t k = 0; k + 1 < turns.size(); ++k) {
    const int r = run.log[turns[k]].num("turn"), p = run.log[turns[k]].num("figure");
    ASSERT_EQ(r, static_cast<int>(k) + 1);
    if (r <= 17) {
      EXPECT_EQ(p, r);
    }
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 18);
    Clips expected;
    if (r == 18 || r == 36 || r == 56) expected.push_back("WAYTOGO");
    const Clips word = wordClips(p, r);
    expected.insert(expected.end(), word.begin(), word.end());
    EXPECT_EQ(clipsBetween(run, turns[k], turns[k + 1]), expected)
        << "turn " << r << " figure " << p;
  }
}

TEST(KeyboardBanger, PixelFigureDraws200PointsAndSaysByeTwiceOnTurn5) {
  const auto run = runScript(concat({"key a"}, spacedKeys("x", 4, 4000)), {"--max-ms", "60000"});
  const auto turns = indicesOf(run, "turn");
  ASSERT_GE(turns.size(), 6u);
  EXPECT_EQ(run.log[turns[4]].num("figure"), 5);
  const auto patterns = indicesOf(run, "pattern");
  ASSERT_GE(patterns.size(), 5u);
  EXPECT_EQ(run.log[patterns[4]].num("points"), 200);
  EXPECT_EQ(run.log[patterns[4]].str("aborted"), "false");
  EXPECT_EQ(clipsBetween(run, turns[4], turns[5]), (Clips{"BYE", "BYE"}));
}

// Point colours per turn: 1..16 on EGA; on CGA and Hercules the first two
// points of a turn in 15, and 12..16 turned into 0.
TEST(KeyboardBanger, PointColoursByDisplay) {
  for (const char *display : {"ega", "cga", "herc"}) {
    const auto run = runScript(concat({"key a"}, spacedKeys("x", 6, 4000)),
                               {"--display", display, "--max-ms", "30000"});
    const bool twoColours = std::string(display) != "ega";
    int pointOfTurn = 0, points = 0;
    for (const auto &e : run.log) {
      if (e.ev == "turn") pointOfTurn = 0;
      if (e.ev != "point") continue;
      ++points;
      const int colour = e.num("colour");
      if (twoColours && pointOfTurn < 2) {
        EXPECT_EQ(colour, 15) << display;
      } else if (twoColours) {
        EXPECT_TRUE(colour >= 0 && colour <= 11) << display << " " << colour;
      } else {
        EXPECT_TRUE(colour >= 1 && colour <= 16) << display << " " << colour;
      }
      ++pointOfTurn;
    }
    EXPECT_GT(points, 20) << display;
  }
}

// The pattern, word and closing figure stay below the title line: after many
// turns, banged and left to run, the rows above y = 9 hold the title alone
// (centred at x = max x / 2, y = 5, so its 616 x 8 pixels start at (max x /
// 2 - 308, 1)), while the pattern reaches the row just below it.
TEST(KeyboardBanger, ThePatternStaysBelowTheTitleLine) {
  const char *const title =
      "KEYBOARD BANGER for EARLY WORDS and LETTERS               Press  Esc  to EXIT";
  const struct {
    const char *display;
    int seed, maxMs, titleLeft;
  } cases[] = {
      {"vga", 2, 20000, 11},
      {"vga", 5, 90000, 11},
      {"cga", 3, 40000, 11},
      {"herc", 4, 40000, 51},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.display) + " seed " + std::to_string(c.seed));
    const auto run = runScript(concat({"key a"}, spacedKeys("x", 30, 1300)),
                               {"--display", c.display, "--seed", std::to_string(c.seed),
                                "--max-ms", std::to_string(c.maxMs)});
    const IndexedFrame &f = run.frame;
    ASSERT_GT(f.width, 0);
    EXPECT_TRUE(showsText(f, c.titleLeft, 1, title));
    int outside = 0, below = 0;
    for (int x = 0; x < f.width; ++x) {
      for (int y = 0; y < 9; ++y) {
        const bool inTitle = x >= c.titleLeft && x < c.titleLeft + 616 && y >= 1 && y < 9;
        if (!inTitle && f.at(x, y) != 0) ++outside;
      }
      if (f.at(x, 9) != 0) ++below;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(below, 0) << "the pattern should reach the row below the title";
  }
}

}  // namespace
