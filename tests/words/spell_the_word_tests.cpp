// SPDX-License-Identifier: GPL-3.0-or-later
// Spell the word game (menu item G), run headless from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "support/scratch.h"
#include "words_run_support.h"

namespace {

using namespace testing_support;
using namespace words_test;
using Clips = std::vector<std::string>;
using Ints = std::vector<int>;

const Clips praiseWords = {"GOOD",      "GREAT", "WAYTOGO", "THATIT",  "YOUGOTIT",
                           "EXCELLENT", "SUPER", "CORRECT", "PERFECT", "ALRIGHT"};
const Clips missWords = {"TRYAGAIN", "ALMOST", "OOPS", "NEXTTIME"};

bool oneOf(const Clips &list, const std::string &clip) {
  return std::find(list.begin(), list.end(), clip) != list.end();
}

// Clips said, leaving out the miss words and praise words, which are chosen
// at random; `chance` collects those left out.
Clips fixedClips(const Clips &clips, Clips *chance = nullptr) {
  Clips out;
  for (const auto &c : clips) {
    if (oneOf(praiseWords, c) || oneOf(missWords, c)) {
      if (chance) chance->push_back(c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Keys typed while the game asks are dropped; lower case counts as capitals;
// a finished word earns a praise word and the shapes kaleidoscope.
TEST(SpellTheWord, TheWordIsAskedThenSpelledLetterByLetter) {
  WordsData data;
  const auto run = runWords(data, {"key g", "key q", "wait 3000", "text hi", "wait 3000", "key esc",
                                   "wait 500", "key z"});
  EXPECT_EQ(entriesAsked(run), (Ints{1}));
  EXPECT_TRUE(run.events("miss").empty());
  EXPECT_EQ(fieldOf(run, "right", "code"), (Ints{'H', 'I'}));
  EXPECT_EQ(fieldOf(run, "right", "position"), (Ints{0, 1}));
  Clips chance;
  const auto word = indicesOf(run, "word")[0];
  EXPECT_EQ(fixedClips(clipsBetween(run, word), &chance),
            (Clips{"PLEASE", "SPELL", "HI", "HI", "H", "I", "MENULETTER"}));
  EXPECT_LE(chance.size(), 1u) << "one praise word at most (the top value says none)";
  // The kaleidoscope ran and Esc in it ended the game without a question.
  const auto patterns = run.events("pattern");
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].str("aborted"), "true");
  EXPECT_EQ(run.events("shape").size(), 1u);
  std::vector<int> waits;
  for (size_t i = word; i < run.log.size(); ++i)
    if (run.log[i].ev == "wait") waits.push_back(run.log[i].num("ms"));
  EXPECT_EQ(waits, (Ints{700, 1000, 500, 500}));
}

// "please" is said before "spell" for entries 1, 2, 5 and 10 only; the first
// 21 turns ask entries 1 to 21 in order, the later ones at random.
TEST(SpellTheWord, TurnOrderPleaseAndPraiseAfterTurns21And42) {
  std::string oneLetterWords;
  for (int i = 0; i < 22; ++i) oneLetterWords += "A\n";
  WordsData data(oneLetterWords.c_str());
  // A key either answers or, landing in a kaleidoscope, ends it; keys that
  // land while the game asks or praises are dropped.
  const auto run = runWords(data, concat({"key g"}, spacedKeys("a", 110, 3000)),
                            {"--speed", "0", "--max-ms", "400000"});
  const auto asked = entriesAsked(run);
  ASSERT_GE(asked.size(), 44u);
  const auto words = indicesOf(run, "word");
  for (size_t turn = 1; turn <= 43; ++turn) {
    const int entry = asked[turn - 1];
    if (turn <= 21)
      EXPECT_EQ(entry, static_cast<int>(turn));
    else
      EXPECT_TRUE(entry >= 0 && entry <= 22) << entry;
    const auto clips = clipsBetween(run, words[turn - 1], words[turn]);
    const bool please = !clips.empty() && clips[0] == "PLEASE";
    EXPECT_EQ(please, entry == 1 || entry == 2 || entry == 5 || entry == 10) << "turn " << turn;
    // praise is the only thing in this game that sounds tones.
    const bool praised = !tonesBetween(run, words[turn - 1], words[turn]).empty();
    EXPECT_EQ(praised, turn == 21 || turn == 42) << "turn " << turn;
  }
  const auto later = Ints(asked.begin() + 21, asked.end());
  EXPECT_NE(std::count(later.begin(), later.end(), later[0]), static_cast<long>(later.size()))
      << "later turns are not all the same entry";
}

// Esc as the first key of turn 21: no praise word, no kaleidoscope, but
// praise still runs; then the game ends.
TEST(SpellTheWord, PraiseFollowsTurn21AlsoWhenEscEndsIt) {
  std::string oneLetterWords;
  for (int i = 0; i < 22; ++i) oneLetterWords += "A\n";
  WordsData data(oneLetterWords.c_str());
  const auto probe = runWords(data, concat({"key g"}, spacedKeys("a", 50, 3000)),
                              {"--speed", "0", "--max-ms", "400000"});
  // The game asks for 1.8 s; Esc comes after that.
  const auto run = runWords(data, escInTurn(probe, "g", "a", 3000, 21, 2500),
                            {"--speed", "0", "--max-ms", "400000"});
  const auto words = indicesOf(run, "word");
  ASSERT_EQ(words.size(), 21u);
  const auto last = words.back();
  EXPECT_EQ(clipsBetween(run, last), (Clips{"SPELL", "HAPPY", "HAPPY", "WAYTOGO", "MENULETTER"}));
  EXPECT_FALSE(tonesBetween(run, last).empty()) << "praise's rising tone";
  const auto patterns = indicesOf(run, "pattern");
  EXPECT_TRUE(patterns.empty() || patterns.back() < last) << "no kaleidoscope after Esc";
}

// Five wrong keys in a row: the fifth is answered, then the right letter is
// shown and said with "thecorrect"; four wrong and a right one start the
// count afresh.
TEST(SpellTheWord, FiveMissesShowTheLetterAndFourDoNot) {
  WordsData data;
  auto script = std::vector<std::string>{"key g", "wait 3000"};
  for (const char *k : {"x", "x", "x", "x", "h", "q", "q", "q", "q", "q"}) {
    script.push_back(std::string("key ") + k);
    script.push_back("wait 500");
  }
  // Esc once the praise word's discard is past: it ends the kaleidoscope.
  script.insert(script.end(), {"wait 2000", "key esc", "wait 500", "key z"});
  const auto run = runWords(data, script);
  EXPECT_EQ(fieldOf(run, "miss", "misses"), (Ints{1, 2, 3, 4, 1, 2, 3, 4, 5}));
  EXPECT_EQ(fieldOf(run, "miss", "position"), (Ints{0, 0, 0, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(fieldOf(run, "right", "code"), (Ints{'H'}));
  EXPECT_EQ(fieldOf(run, "shown", "code"), (Ints{'I'}));
  Clips chance;
  const auto clips = fixedClips(clipsBetween(run, indicesOf(run, "word")[0]), &chance);
  EXPECT_EQ(clips, (Clips{"PLEASE", "SPELL", "HI", "HI", "X", "X", "X", "X", "H", "Q", "Q", "Q",
                          "Q", "Q", "THECORRECT", "I", "MENULETTER"}));
  // Nine miss words at most (each draw's top value says none), then a praise word.
  EXPECT_LE(chance.size(), 10u);
  EXPECT_GE(chance.size(), 7u);
}

// A key without a character is one miss (its 0); the scan code behind it is
// dropped. Digits and the space bar are misses too.
TEST(SpellTheWord, KeysWithoutACharacterDigitsAndSpaceAreMisses) {
  WordsData data;
  const auto run =
      runWords(data, {"key g", "wait 3000", "key f1", "wait 500", "key 5", "wait 500", "key space",
                      "wait 500", "key left", "wait 500", "key esc", "wait 500", "key z"});
  EXPECT_EQ(fieldOf(run, "miss", "code"), (Ints{0, '5', ' ', 0}));
  EXPECT_EQ(fieldOf(run, "miss", "misses"), (Ints{1, 2, 3, 4}));
  EXPECT_EQ(keysRead(run), (Ints{'g', 0, 0x3B, '5', ' ', 0, 0x4B, 27, 'z'}));
}

// Esc as the first key: no praise word, no kaleidoscope; the game ends.
TEST(SpellTheWord, EscAsTheFirstKeyEndsTheGame) {
  WordsData data;
  const auto run = runWords(data, {"key g", "wait 3000", "key esc", "wait 500", "key z"});
  EXPECT_EQ(fixedClips(clipsBetween(run, indicesOf(run, "word")[0])),
            (Clips{"PLEASE", "SPELL", "HI", "HI", "MENULETTER"}));
  EXPECT_EQ(clipsBetween(run, indicesOf(run, "word")[0]).size(), 5u) << "no praise word";
  EXPECT_TRUE(run.events("pattern").empty());
  const auto library = libraryEvents(run);
  const auto game = std::find(library.begin(), library.end(), "open alphabet.slb");
  ASSERT_LE(game + 2, library.end());
  EXPECT_EQ(game[1], "close");
}

// Without words1.lib the words are empty: no key is asked, the game says
// "spell" and the word clip twice, a praise word, and the kaleidoscope runs.
TEST(SpellTheWord, WithoutTheWordLibraryEachTurnAsksNoKey) {
  WordsData data(nullptr);
  const auto run = runWords(data, {"key g", "wait 8000", "key esc", "wait 500", "key z"});
  const auto words = indicesOf(run, "word");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(fixedClips(clipsBetween(run, words[0])),
            (Clips{"PLEASE", "SPELL", "HI", "HI", "MENULETTER"}));
  EXPECT_TRUE(run.events("right").empty());
  EXPECT_TRUE(run.events("miss").empty());
  // The kaleidoscope followed at once; Esc in it ended the game.
  ASSERT_EQ(run.events("pattern").size(), 1u);
  EXPECT_EQ(run.events("pattern")[0].str("aborted"), "true");
}

// The pixels not of the background in the rows from top to bottom of the
// frame's inside, and whether any lies within two columns of its sides.
struct Band {
  int pixels = 0;
  bool nearSide = false;
};
Band bandAt(const testing_support::IndexedFrame &f, int top, int bottom) {
  Band band;
  const int right = f.width - 16;
  for (int y = top; y < bottom; ++y)
    for (int x = 15; x <= right; ++x)
      if (f.at(x, y) != 0) {
        ++band.pixels;
        band.nearSide |= x <= 16 || x >= right - 1;
      }
  return band;
}

// Whether pixels are `count` whole letters c of the 8x8 font at one size.
bool wholeLetters(int pixels, int count, char c) {
  int glyph = 0;
  for (int r = 0; r < 8; ++r)
    for (uint8_t bits = platform::glyph8x8(static_cast<unsigned char>(c))[r]; bits; bits >>= 1)
      glyph += bits & 1;
  for (int size = 1; size <= 5; ++size)
    if (pixels == count * glyph * size * size) return true;
  return false;
}

// A word of 19 letters, spelled: its 19 dashes and the 19 letters typed on
// them stand whole inside the frame.
TEST(SpellTheWord, TheLongestWordsDashesAndLettersStayInsideTheFrame) {
  WordsData data(("GREAT\n" + std::string(19, 'W') + "\n").c_str());
  std::vector<std::string> script = {"key g", "wait 4000"};
  for (int i = 0; i < 19; ++i) script.insert(script.end(), {"key w", "wait 300"});
  for (const char *display : {"vga", "cga", "herc"}) {
    SCOPED_TRACE(display);
    const auto probe = runWords(data, script, {"--display", display});
    const auto rights = probe.events("right");
    ASSERT_EQ(rights.size(), 19u);
    const auto run = runWords(
        data, script, {"--display", display, "--max-ms", std::to_string(int(rights.back().t) + 1)});
    const int centreY = 26 + (run.frame.height - 1) / 2;
    const Band letters = bandAt(run.frame, centreY - 60, centreY - 20);
    const Band dashes = bandAt(run.frame, centreY - 20, centreY + 20);
    EXPECT_TRUE(wholeLetters(letters.pixels, 19, 'W')) << letters.pixels;
    EXPECT_TRUE(wholeLetters(dashes.pixels, 19, '-')) << dashes.pixels;
    EXPECT_FALSE(letters.nearSide);
    EXPECT_FALSE(dashes.nearSide);
  }
}

// The dashes of the first word, on twenty seeds (blue or red background):
// one colour with a contrast of at least 3:1 against the background.
TEST(SpellTheWord, TheLetterColourAlwaysShowsOnTheBackground) {
  WordsData data;
  testing_support::ScratchDir dir;
  for (int seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string png = dir.file("shot.png");
    runWords(data, {"key g", "wait 4000"}, {"--seed", std::to_string(seed), "--screenshot", png});
    const auto shown =
        testing_support::coloursShown(png, 30, 100, 100, 26 + 174 - 10, 540, 26 + 174 + 10);
    ASSERT_EQ(shown.others.size(), 1u);
    EXPECT_GE(testing_support::contrastOfRgb(shown.others[0], shown.background), 3.0);
  }
}

}  // namespace
