// SPDX-License-Identifier: GPL-3.0-or-later
// Spell the word's rules without its screens and sounds: the entry each turn
// asks, "please", the turns praise follows, and the counting of the keys
// typed on a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "words/spell_rules.h"

namespace {

using owl::SpellAnswer;
using owl::SpellTyping;

// Turns 1 to 21 ask entries 1 to 21; from turn 22 on every turn draws its
// entry at random, and only those turns draw. Praise follows turns 21 and 42
// and no later round (63 would be the third).
TEST(SpellRules, EntriesInOrderThenAtRandomAndPraiseAfterTwoRoundsOnly) {
  int entry = 0, draws = 0;
  for (int turn = 1; turn <= 70; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    const int drawsBefore = draws;
    entry = owl::spellTurnEntry(turn, entry, [&draws] { return 100 + ++draws; });
    if (turn <= 21) {
      EXPECT_EQ(entry, turn);
      EXPECT_EQ(draws, 0);
    } else {
      EXPECT_EQ(draws, drawsBefore + 1);
      EXPECT_EQ(entry, 100 + draws);
    }
    EXPECT_EQ(owl::spellPraiseAfterTurn(turn), turn == 21 || turn == 42);
  }
}

TEST(SpellRules, PleaseForHiByeUpAndYouOnly) {
  for (int entry = 0; entry <= 24; ++entry)
    EXPECT_EQ(owl::spellSaysPlease(entry), entry == 1 || entry == 2 || entry == 5 || entry == 10)
        << entry;
}

// Each answer as the log writes it: r (right), m (miss) or s (shown), the
// position, and the misses in a row.
std::string answers(const char *word, const std::string &keys) {
  SpellTyping typing(word);
  std::string out;
  for (char key : keys) {
    if (typing.done()) return out + " done too soon";
    const SpellAnswer a = typing.answer(static_cast<unsigned char>(key));
    out += a.kind == SpellAnswer::kRight ? 'r' : a.kind == SpellAnswer::kMiss ? 'm' : 's';
    out += std::to_string(a.position) + std::to_string(a.misses) + " ";
  }
  return out + (typing.done() ? "done" : "at " + std::to_string(typing.position()));
}

TEST(SpellRules, MissesInARowShowTheLetterAfterFive) {
  const struct {
    const char *word;
    std::string keys;
    const char *want;
  } cases[] = {
      {"HI", "HI", "r00 r10 done"},
      {"HI", "HXI", "r00 m11 r10 done"},
      // Four misses, then the right letter: the count starts afresh.
      {"HI", "XXXXHQQQQQ", "m01 m02 m03 m04 r00 m11 m12 m13 m14 s15 done"},
      // The count starts afresh after a shown letter too: ten misses show two.
      {"HIS", "XXXXXXXXXXS", "m01 m02 m03 m04 s05 m11 m12 m13 m14 s15 r20 done"},
      {"HIS", "XXXXXXXX", "m01 m02 m03 m04 s05 m11 m12 m13 at 1"},
      // A key without a character (0), a digit, the space bar, a lower-case
      // letter (the game upper-cases keys before they come here).
      {"A",
       std::string("\0"
                   "5 a",
                   4),
       "m01 m02 m03 m04 at 0"},
      {"", "", "done"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(answers(c.word, c.keys), c.want) << c.word << " " << c.keys.c_str();
}

}  // namespace
