// SPDX-License-Identifier: GPL-3.0-or-later
// Find the letter game (menu item E), run headless from the menu. The
// targets are random; a first run on the same seed answers every turn wrong
// to learn them (each answer, right or wrong, draws one random number, so the
// targets do not depend on the answers), then the real run answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/activity_run.h"
#include "support/scratch.h"

namespace {

using namespace testing_support;
using Clips = std::vector<std::string>;

std::vector<int> learnTargets(int turns, const std::vector<std::string> &extra = {}) {
  const auto run = runScript(concat({"key e"}, spacedKeys("1", turns, 2000)), extra);
  auto targets = fieldOf(run, "letter", "code");
  for (int t : targets) EXPECT_TRUE(t >= 'A' && t <= 'Z') << "pick another seed: target " << t;
  EXPECT_GE(targets.size(), static_cast<size_t>(turns));
  return targets;
}

std::string keyFor(int code) {
  return std::string("key ") + static_cast<char>(code);
}

bool isOneOf(const std::string &clip, const Clips &set) {
  return std::find(set.begin(), set.end(), clip) != set.end();
}

const Clips kPraiseWords = {"GOOD",      "GREAT", "WAYTOGO", "THATIT",  "YOUGOTIT",
                            "EXCELLENT", "SUPER", "CORRECT", "PERFECT", "ALRIGHT"};
const Clips kRetryWords = {"TRYAGAIN", "ALMOST", "OOPS", "NEXTTIME"};

// The game's own title, laid out as item D's, readable on every display (on
// the two-colour ones every colour but 0 shows as the foreground).
TEST(FindTheLetter, TitleNamesTheGameOnEveryDisplay) {
  for (const char *display : {"ega", "cga", "herc"}) {
    const auto run = runScript({"key e", "wait 3000"}, {"--display", display});
    EXPECT_TRUE(
        showsText(run.frame, 20, 14,
                  "  FIND THE LETTER GAME                                PRESS  Esc  TO EXIT"))
        << display;
  }
}

TEST(FindTheLetter, RightWrongLowerCaseAndEscAnswers) {
  const auto t = learnTargets(4);
  ASSERT_GE(t.size(), 4u);
  const auto lower = [](int c) { return std::string("key ") + static_cast<char>(c - 'A' + 'a'); };
  const auto run = runScript({"key e", "wait 2000", keyFor(t[0]),
                              // typed during the next zoom-in: dropped, not an answer
                              "wait 300", keyFor(t[1]), "wait 2000", "key 1", "wait 2000",
                              lower(t[2]), "wait 2000", "key esc", "wait 1000", "key z"});
  EXPECT_EQ(fieldOf(run, "letter", "code"), (std::vector<int>{t[0], t[1], t[2], t[3]}));
  EXPECT_EQ(fieldOf(run, "found", "code"), (std::vector<int>{t[0], t[2]}));
  EXPECT_EQ(fieldOf(run, "found", "count"), (std::vector<int>{1, 2}));
  // The target goes into the missed row, not the key typed; Esc counts as a miss.
  EXPECT_EQ(fieldOf(run, "missed", "code"), (std::vector<int>{t[1], t[3]}));
  EXPECT_EQ(fieldOf(run, "missed", "count"), (std::vector<int>{1, 2}));

  const auto clips = clipsBetween(run);
  ASSERT_EQ(clips.size(), 11u) << ::testing::PrintToString(clips);
  const std::string letter[4] = {
      std::string(1, static_cast<char>(t[0])), std::string(1, static_cast<char>(t[1])),
      std::string(1, static_cast<char>(t[2])), std::string(1, static_cast<char>(t[3]))};
  EXPECT_EQ(clips[0], "THANKYOU");
  EXPECT_EQ(clips[1], "FIND");
  EXPECT_EQ(clips[2], letter[0]);
  EXPECT_TRUE(isOneOf(clips[3], kPraiseWords)) << clips[3];
  EXPECT_EQ(clips[4], "FIND");
  EXPECT_EQ(clips[5], letter[1]);
  EXPECT_TRUE(isOneOf(clips[6], kRetryWords)) << clips[6];
  EXPECT_EQ(clips[7], letter[2]) << "no \"find\" on turn 3";
  EXPECT_TRUE(isOneOf(clips[8], kPraiseWords)) << clips[8];
  EXPECT_EQ(clips[9], letter[3]);
  // Esc: no encouragement, no question; the menu reads the z.
  EXPECT_EQ(clips[10], "MENULETTER");
  // The zoom-in, then five steps up or down; none after Esc.
  auto flight = risingTones(10);
  const auto five = risingTones(5);
  flight.insert(flight.end(), five.begin(), five.end());
  const auto letters = indicesOf(run, "letter");
  EXPECT_EQ(tonesBetween(run, letters[0], letters[1]), flight);
  EXPECT_EQ(tonesBetween(run, letters[1], letters[2]), flight);
  EXPECT_EQ(tonesBetween(run, letters[3]), risingTones(10));
}

struct RowCase {
  const char *display;
  const char *row;  // "found" or "missed"
  int count, x, y;
};

void PrintTo(const RowCase &c, std::ostream *os) {
  *os << c.display << " " << c.row << " " << c.count;
}

// 20 misses, then 46 right answers, on each display once.
class FindRows : public ::testing::TestWithParam<RowCase> {
 protected:
  static const HeadlessRun &runOn(const std::string &display) {
    static std::map<std::string, HeadlessRun> runs;
    auto it = runs.find(display);
    if (it != runs.end()) return it->second;
    const std::vector<std::string> extra = {"--display", display, "--max-ms", "1000000"};
    const auto t = learnTargets(66, extra);
    std::vector<std::string> script = {"key e"};
    for (size_t i = 0; i < 66 && i < t.size(); ++i) {
      script.push_back("wait 2000");
      script.push_back(i < 20 ? "key 1" : keyFor(t[i]));
    }
    return runs[display] = runScript(script, extra);
  }
};

INSTANTIATE_TEST_SUITE_P(
    ByDisplay, FindRows,
    ::testing::Values(RowCase{"ega", "missed", 1, 30, 274}, RowCase{"ega", "missed", 19, 570, 274},
                      RowCase{"ega", "missed", 20, 30, 299}, RowCase{"ega", "found", 1, 30, 15},
                      RowCase{"ega", "found", 19, 570, 15}, RowCase{"ega", "found", 20, 30, 40},
                      RowCase{"ega", "found", 38, 570, 40}, RowCase{"ega", "found", 39, 30, 65},
                      RowCase{"ega", "found", 46, 240, 65},
                      // CGA (and EGA64, Hercules): two found rows and one missed row;
                      // when they are full, letters start again at the first place.
                      RowCase{"cga", "missed", 1, 30, 149}, RowCase{"cga", "missed", 19, 570, 149},
                      RowCase{"cga", "missed", 20, 30, 149}, RowCase{"cga", "found", 20, 30, 40},
                      RowCase{"cga", "found", 39, 30, 15}, RowCase{"cga", "found", 46, 240, 15},
                      RowCase{"herc", "missed", 1, 30, 287}, RowCase{"herc", "found", 1, 30, 20},
                      RowCase{"herc", "found", 20, 30, 50}, RowCase{"herc", "found", 40, 60, 20}));

TEST_P(FindRows, PlacesEachLetterInItsRow) {
  const RowCase c = GetParam();
  const auto &run = runOn(c.display);
  bool seen = false;
  for (const auto &e : run.events(c.row)) {
    if (e.num("count") != c.count) continue;
    seen = true;
    EXPECT_EQ(e.num("x"), c.x);
    EXPECT_EQ(e.num("y"), c.y);
    EXPECT_EQ(e.num("size"), 3) << "after a whole flight";
  }
  EXPECT_TRUE(seen);
}

// The EGA frame holds a letter wherever the log says one was placed.
TEST(FindTheLetter, RowsOnTheScreenMatchThePlacedLetters) {
  const std::vector<std::string> extra = {"--max-ms", "1000000"};
  const auto t = learnTargets(44, extra);
  std::vector<std::string> script = {"key e"};
  for (size_t i = 0; i < 44; ++i) {
    script.push_back("wait 2000");
    script.push_back(i % 11 == 5 ? "key 1" : keyFor(t[i]));
  }
  const auto run = runScript(script, extra);
  ASSERT_EQ(run.frame.width, 640);
  int placed = 0;
  for (const char *row : {"found", "missed"})
    for (const auto &e : run.events(row)) {
      ++placed;
      const int sx = 15 + e.num("x"), sy = 26 + e.num("y");
      int lit = 0;
      for (int y = sy - 12; y < sy + 12; ++y)
        for (int x = sx - 12; x < sx + 12; ++x) lit += run.frame.at(x, y) != 0;
      EXPECT_GT(lit, 10) << row << " " << e.num("count");
      // The cell after the last one of the row is empty.
      int next = 0;
      for (int y = sy - 12; y < sy + 12; ++y)
        for (int x = sx + 18; x < sx + 42 && x < 625; ++x) next += run.frame.at(x, y) != 0;
      if (e.num("count") == (std::string(row) == "found" ? 40 : 4)) {
        EXPECT_EQ(next, 0) << row;
      }
    }
  EXPECT_EQ(placed, 44);
}

TEST(FindTheLetter, The47thFoundLetterBringsPraiseAndAFreshScreen) {
  const std::vector<std::string> extra = {"--max-ms", "1000000"};
  const auto t = learnTargets(48, extra);
  std::vector<std::string> script = {"key e"};
  for (size_t i = 0; i < 48; ++i) {
    script.push_back("wait 8000");  // room for the praise after the 47th
    script.push_back(keyFor(t[i]));
  }
  const auto run = runScript(script, extra);
  EXPECT_EQ(fieldOf(run, "found", "count").back(), 1);
  const auto found = indicesOf(run, "found");
  const auto letters = indicesOf(run, "letter");
  ASSERT_EQ(found.size(), 48u);
  ASSERT_GE(letters.size(), 49u);
  // Only after the 47th: "waytogo" from praise before the next letter.
  for (size_t k = 0; k < 48; ++k)
    EXPECT_EQ(clipsBetween(run, found[k], letters[k + 1]), k == 46 ? Clips{"WAYTOGO"} : Clips{})
        << "found " << k + 1;
  // Both rows were wiped: only the 48th letter's first place is lit.
  int lit = 0;
  for (int y = 26 + 15 - 12; y < 26 + 65 + 12; ++y)
    for (int x = 15 + 45; x < 624; ++x) lit += run.frame.at(x, y) != 0;
  EXPECT_EQ(lit, 0);
}

TEST(FindTheLetter, EscDuringTheFlyUpPlacesTheLetterAtItsLastSizeAndLeaves) {
  const auto t = learnTargets(1);
  ASSERT_GE(t.size(), 1u);
  // Esc typed with the right answer is read after the first step of the flight.
  const auto run = runScript({"key e", "wait 2000", keyFor(t[0]), "key esc", "wait 1000", "key z"});
  ASSERT_EQ(fieldOf(run, "found", "size"), std::vector<int>{7});
  EXPECT_EQ(indicesOf(run, "letter").size(), 1u);
  const auto clips = clipsBetween(run);
  ASSERT_FALSE(clips.empty());
  EXPECT_EQ(clips.back(), "MENULETTER");
}

// Missed letters past what the rows hold: every letter on the screen's rows
// (those since the rows were last cleared) is whole, in its 8x8 shape at
// its size, and inside the frame, on every display.
TEST(FindTheLetter, MissedLettersStayWholeInsideTheFrame) {
  for (const char *display : {"vga", "cga", "herc"}) {
    SCOPED_TRACE(display);
    const int misses = std::string(display) == "vga" ? 45 : 25;
    const int capacity = std::string(display) == "vga" ? 38 : 19;
    const auto run = runScript(concat({"key e"}, spacedKeys("1", misses, 2000)),
                               {"--display", display, "--max-ms", "1000000"});
    const auto missed = run.events("missed");
    ASSERT_EQ(missed.size(), static_cast<size_t>(misses));
    for (size_t i = missed.size() - (misses - 1) % capacity - 1; i < missed.size(); ++i) {
      const auto &e = missed[i];
      const int size = static_cast<int>(e.num("size"));
      const int left = 15 + e.num("x") - 4 * size, top = 26 + e.num("y") - 4 * size;
      EXPECT_GE(left, 15);
      EXPECT_LE(left + 8 * size, run.frame.width - 15);
      EXPECT_TRUE(showsText(run.frame, left, top, std::string(1, char(e.num("code"))), size))
          << "miss " << e.num("count");
    }
  }
}

// The letter to find, on twenty seeds: one colour with a contrast of at
// least 3:1 against the game's red background.
TEST(FindTheLetter, TheLetterColourAlwaysShowsOnTheBackground) {
  testing_support::ScratchDir dir;
  for (int seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string png = dir.file("shot.png");
    runScript({"key e", "wait 1000"}, {"--seed", std::to_string(seed), "--screenshot", png});
    const auto shown =
        coloursShown(png, 30, 100, 15 + 319 - 40, 26 + 174 - 40, 15 + 319 + 40, 26 + 174 + 30);
    ASSERT_EQ(shown.others.size(), 1u);
    EXPECT_GE(contrastOfRgb(shown.others[0], shown.background), 3.0);
  }
}

}  // namespace
