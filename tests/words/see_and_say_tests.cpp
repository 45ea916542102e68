// SPDX-License-Identifier: GPL-3.0-or-later
// See & say the word (menu item F), run headless from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "words_run_support.h"

namespace {

using namespace testing_support;
using namespace words_test;
using Clips = std::vector<std::string>;
using Ints = std::vector<int>;

Ints repeated(Ints pair, int times) {
  Ints out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pair.begin(), pair.end());
  return out;
}

Ints joinedInts(std::initializer_list<Ints> parts) {
  Ints out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

bool has(const Clips &clips, const std::string &name) {
  return std::find(clips.begin(), clips.end(), name) != clips.end();
}

// The first turn shows entry 1: the word grows with rising tones, is said,
// spelled, said again; a key at the prompt lets it shrink with the same
// tones at the shorter waits, and the kaleidoscope follows until a key.
TEST(SeeAndSay, ATurnGrowsSaysSpellsAndShrinksTheWord) {
  WordsData data;
  const auto run = runWords(data, {"key f", "wait 4000", "key space", "wait 2000", "key x",
                                   "wait 4000", "key esc", "wait 1000", "key z"});
  EXPECT_EQ(entriesAsked(run), (Ints{1, 2}));
  EXPECT_EQ(textsAsked(run), (Clips{"HI", "BYE"}));
  const auto words = indicesOf(run, "word");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(clipsBetween(run, words[0], words[1]), (Clips{"HI", "H", "I", "HI"}));
  EXPECT_EQ(tonesBetween(run, words[0], words[1]), joinedInts({risingTones(6), risingTones(6)}));
  std::vector<int> waits;
  for (size_t i = words[0]; i < words[1]; ++i)
    if (run.log[i].ev == "wait") waits.push_back(run.log[i].num("ms"));
  EXPECT_EQ(waits, joinedInts({repeated({20, 15}, 6), {500, 500}, repeated({15, 10}, 6)}));
  // The kaleidoscope of the first turn ended on the x, and the second turn's
  // on Esc, which ends the activity without a question: z reaches the menu.
  const auto patterns = run.events("pattern");
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].str("aborted"), "true");
  EXPECT_EQ(clipsBetween(run, words[1]), (Clips{"BYE", "B", "Y", "E", "BYE", "MENULETTER"}));
  const auto library = libraryEvents(run);
  const auto game = std::find(library.begin(), library.end(), "open alphabet.slb");
  ASSERT_LE(game + 2, library.end());
  EXPECT_EQ(game[1], "close");
}

// Keys typed while the word grows wait until the first letter has been shown
// and said; Esc among them skips the other letters, the second word clip,
// the key wait, the shrinking and the kaleidoscope.
TEST(SeeAndSay, EscTypedDuringTheGrowthEndsTheTurnAfterTheFirstLetter) {
  WordsData data;
  const auto run = runWords(data, {"key f", "key esc", "wait 3000", "key z"});
  const auto words = indicesOf(run, "word");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(clipsBetween(run, words[0]), (Clips{"HI", "H", "MENULETTER"}));
  EXPECT_EQ(tonesBetween(run, words[0]), risingTones(6)) << "no shrinking";
  EXPECT_TRUE(run.events("pattern").empty());
  EXPECT_EQ(keysRead(run), (Ints{'f', 27, 'z'}));
}

TEST(SeeAndSay, EscAtThePromptSkipsTheShrinkingAndTheKaleidoscope) {
  WordsData data;
  const auto run = runWords(data, {"key f", "wait 4000", "key esc", "wait 1000", "key z"});
  const auto words = indicesOf(run, "word");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(clipsBetween(run, words[0]), (Clips{"HI", "H", "I", "HI", "MENULETTER"}));
  EXPECT_EQ(tonesBetween(run, words[0]), risingTones(6));
  EXPECT_TRUE(run.events("pattern").empty());
}

// A key without a character at the prompt continues like any other; the
// scan code behind its 0 is dropped before the kaleidoscope, which runs on
// until the next key.
TEST(SeeAndSay, AFunctionKeyAtThePromptContinues) {
  WordsData data;
  const auto run = runWords(
      data, {"key f", "wait 4000", "key f1", "wait 2000", "key esc", "wait 1000", "key z"});
  EXPECT_EQ(keysRead(run), (Ints{'f', 0, 0x3B, 27, 'z'}));
  const auto words = indicesOf(run, "word");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(tonesBetween(run, words[0]), joinedInts({risingTones(6), risingTones(6)}));
  const auto patterns = run.events("pattern");
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_GT(patterns[0].t, run.events("key")[2].t + 1000) << "the scan code did not end it";
}

// Entry 0 comes 22nd; praise follows the turn of entry 21 only, here ended
// by Esc at its prompt.
TEST(SeeAndSay, TheListComesRoundWithEntryZeroAndPraiseAfterEntry21) {
  WordsData data;
  // Two keys a turn: one for the prompt, one that ends the kaleidoscope.
  const auto run =
      runWords(data, concat({"key f"}, spacedKeys("x", 46, 3000)), {"--max-ms", "400000"});
  const auto asked = entriesAsked(run);
  ASSERT_GE(asked.size(), 23u);
  for (size_t turn = 0; turn < 23; ++turn)
    EXPECT_EQ(asked[turn], static_cast<int>((turn + 1) % 22)) << "turn " << turn + 1;
  const auto words = indicesOf(run, "word");
  for (size_t turn = 0; turn + 1 < words.size(); ++turn) {
    const bool praised = has(clipsBetween(run, words[turn], words[turn + 1]), "WAYTOGO");
    EXPECT_EQ(praised, asked[turn] == 21) << "turn " << turn + 1;
  }
  const auto entry0 = clipsBetween(run, words[21], words[22]);
  ASSERT_FALSE(entry0.empty());
  EXPECT_EQ(entry0.front(), "GREAT");
}

TEST(SeeAndSay, PraiseFollowsEntry21AlsoWhenEscEndsItsTurn) {
  WordsData data;
  const auto probe =
      runWords(data, concat({"key f"}, spacedKeys("x", 40, 3000)), {"--max-ms", "400000"});
  // Esc at the prompt of the 21st turn, which HAPPY reaches within 4 s.
  const auto run =
      runWords(data, escInTurn(probe, "f", "x", 3000, 21, 4000), {"--max-ms", "400000"});
  const auto asked = entriesAsked(run);
  ASSERT_EQ(asked.size(), 21u);
  const auto last = indicesOf(run, "word").back();
  EXPECT_EQ(clipsBetween(run, last),
            (Clips{"HAPPY", "H", "A", "P", "P", "Y", "HAPPY", "WAYTOGO", "MENULETTER"}));
  const auto patterns = indicesOf(run, "pattern");
  EXPECT_TRUE(patterns.empty() || patterns.back() < last) << "no kaleidoscope after Esc";
}

// Without words1.lib the message shows in the first turn, no word is drawn,
// and the word clips are still said by entry.
TEST(SeeAndSay, WithoutTheWordLibraryTheClipsAreStillSaid) {
  WordsData data(nullptr);
  const auto run = runWords(data, {"key f"});
  EXPECT_EQ(textsAsked(run), (Clips{""}));
  EXPECT_EQ(clipsBetween(run, indicesOf(run, "word")[0]), (Clips{"HI", "HI"}));
  // The message, drawn where the menu's text settings put it: left-justified
  // from the screen centre, in the menu's last colour, still on screen at the
  // prompt; nothing at the places the word and its letters are drawn.
  int message = 0, word = 0;
  for (int y = 175; y < 183; ++y)
    for (int x = 320; x < 560; ++x) message += run.frame.at(x, y) != 1 && run.frame.at(x, y) != 0;
  for (int y = 100; y < 300; ++y)
    for (int x = 200; x < 310; ++x) word += run.frame.at(x, y) != 0;
  EXPECT_GT(message, 100);
  EXPECT_EQ(word, 0);
}

// Pixels of one letter of the 8x8 font at size 1.
int glyphPixels(char c) {
  int n = 0;
  for (int r = 0; r < 8; ++r)
    for (uint8_t bits = platform::glyph8x8(static_cast<unsigned char>(c))[r]; bits; bits >>= 1)
      n += bits & 1;
  return n;
}

// A word of 19 letters (the longest the library holds) at each of the six
// steps of its growth: every letter is drawn whole (the word's pixels in its
// band, all that is not background there, are 19 whole W's at one size) and
// none touches the frame's sides.
TEST(SeeAndSay, TheLongestWordGrowsInsideTheFrame) {
  const std::string longWord(19, 'W');
  WordsData data(("GREAT\n" + longWord + "\n").c_str());
  for (const char *display : {"vga", "cga", "herc"}) {
    SCOPED_TRACE(display);
    const auto probe = runWords(data, {"key f", "wait 3000"}, {"--display", display});
    std::vector<double> steps;  // each step's first tone comes right after its drawing
    for (const auto &e : probe.log)
      if (e.ev == "tone" && steps.size() < 6 &&
          e.num("hz") == static_cast<long>((steps.size() + 61) * (steps.size() + 1)))
        steps.push_back(e.t);
    ASSERT_EQ(steps.size(), 6u);
    for (size_t s = 0; s < 6; ++s) {
      SCOPED_TRACE("step " + std::to_string(s + 1));
      const auto run =
          runWords(data, {"key f", "wait 3000"},
                   {"--display", display, "--max-ms", std::to_string(int(steps[s]) + 1)});
      const auto &f = run.frame;
      const int right = f.width - 16, wordY = 26 + (f.height - 1) / 2 - 50;
      int colour = -1, pixels = 0;
      for (int y = std::max(26, wordY - 24); y < wordY + 24; ++y)
        for (int x = 15; x <= right; ++x) {
          const int v = f.at(x, y);
          if (v == 0) continue;
          if (colour < 0) colour = v;
          ASSERT_EQ(v, colour);
          ++pixels;
          EXPECT_TRUE(x > 16 && x < right - 1) << x << "," << y;
        }
      bool whole = false;
      for (int size = 1; size <= 6; ++size) whole |= pixels == 19 * glyphPixels('W') * size * size;
      EXPECT_TRUE(whole) << pixels << " pixels";
    }
  }
}

// In the CURSIVE style the grown word is written in lower case and joined:
// "ON" at size 6 stands no higher than the script's small letters (under
// 60% of the 42-pixel capitals) and its ink runs on without a gap between
// the letters. In STANDARD the same word is capitals with a gap.
TEST(SeeAndSay, CursiveWritesTheWordInJoinedLowerCase) {
  WordsData data("GREAT\nON\n");
  const std::vector<std::string> cursive = {"key i", "wait 500", "key f", "wait 300",
                                            "key x", "wait 500", "key i", "wait 500",
                                            "key f", "wait 300", "key x", "wait 500"};
  for (const char *display : {"vga", "cga"}) {
    for (const bool script : {true, false}) {
      SCOPED_TRACE(std::string(display) + (script ? " cursive" : " standard"));
      auto keys = script ? cursive : std::vector<std::string>{};
      keys.insert(keys.end(), {"key f", "wait 3000"});
      const auto probe = runWords(data, keys, {"--display", display});
      double saidAt = -1;
      for (const auto &e : probe.log)
        if (e.ev == "clip" && e.str("name") == "HI") saidAt = e.t;
      ASSERT_GT(saidAt, 0);
      const auto run =
          runWords(data, keys, {"--display", display, "--max-ms", std::to_string(int(saidAt))});
      const auto &f = run.frame;
      const int wordY = 26 + (f.height - 1) / 2 - 50;
      int top = f.height, bottom = -1, left = f.width, right = -1;
      std::vector<bool> inked(f.width, false);
      for (int y = std::max(26, wordY - 30); y < wordY + 30; ++y)
        for (int x = 15; x < f.width - 15; ++x)
          if (f.at(x, y) != 0) {
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
            inked[x] = true;
          }
      ASSERT_GE(right, left);
      const bool gap =
          std::find(inked.begin() + left, inked.begin() + right, false) != inked.begin() + right;
      EXPECT_EQ(bottom - top + 1 < 0.6 * 42, script) << bottom - top + 1;
      EXPECT_EQ(gap, !script);
    }
  }
}

}  // namespace
