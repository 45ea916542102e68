// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/spell_rules.h"

namespace owl {

int spellTurnEntry(int turn, int previousEntry, const std::function<int()> &randomEntry) {
  if (turn >= kFirstRandomSpellTurn) return randomEntry();
  return previousEntry + 1;
}

bool spellSaysPlease(int entry) {
  return entry == 1 || entry == 2 || entry == 5 || entry == 10;
}

bool spellPraiseAfterTurn(int turn) {
  return turn == 21 || turn == 42;
}

bool SpellTyping::done() const {
  return word_[position_] == '\0';
}

SpellAnswer SpellTyping::answer(int key) {
  const int at = position_;
  if (static_cast<unsigned char>(word_[at]) == key) {
    misses_ = 0;
    ++position_;
    return {SpellAnswer::kRight, at, 0};
  }
  const int misses = ++misses_;
  if (misses < kSpellMissesShown) return {SpellAnswer::kMiss, at, misses};
  misses_ = 0;
  ++position_;
  return {SpellAnswer::kShown, at, misses};
}

}  // namespace owl
