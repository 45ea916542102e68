// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of Spell the word (menu item G) apart from its screens and
// sounds: which entry of the word list a turn asks, when "please" is said,
// after which turns praise runs, and how the keys typed on a word are
// counted, up to the letter the game shows after five misses.
#pragma once

#include <functional>

namespace owl {

// Turns 1 to 21 ask entries 1 to 21 in order; from this turn on the entry
// comes at random.
constexpr int kFirstRandomSpellTurn = 22;
// Wrong keys in a row on one letter after which the game shows it.
constexpr int kSpellMissesShown = 5;

// The entry turn (1, 2, ...) asks: the one after previousEntry, or from
// turn 22 on randomEntry(), which is called only then (it draws from the
// game's random numbers).
int spellTurnEntry(int turn, int previousEntry, const std::function<int()> &randomEntry);
// Whether "please" comes before "spell": for the entries spoken "HI", "BYE",
// "UP" and "YOU" (1, 2, 5 and 10).
bool spellSaysPlease(int entry);
// Whether praise runs after turn: after the list's first and second rounds
// (turns 21 and 42), and never again.
bool spellPraiseAfterTurn(int turn);

// What one key typed on a word did.
struct SpellAnswer {
  enum Kind { kRight, kMiss, kShown };  // kShown: a miss after which the letter is shown
  Kind kind;
  int position;  // the letter the key was typed for
  int misses;    // wrong keys in a row on it, this one included; 0 for a right one
};

// The keys typed on one word, letter by letter. The miss count starts again
// at 0 after each right letter and after each letter the game shows.
class SpellTyping {
 public:
  explicit SpellTyping(const char *word) : word_(word) {}
  // The letter asked next.
  int position() const { return position_; }
  // Whether every letter is typed or shown (at once for an empty word).
  bool done() const;
  // Takes a key (its character upper-cased; 0 for a key without one) typed
  // for the letter asked, and moves on when it is right or shown.
  SpellAnswer answer(int key);

 private:
  const char *word_;
  int position_ = 0;
  int misses_ = 0;
};

}  // namespace owl
