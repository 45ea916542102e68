// SPDX-License-Identifier: GPL-3.0-or-later
// The word list: the written words of the word activities, read from the
// text file words1.lib in the data folder, and the entry in use.
#pragma once

#include <cstdint>
#include <string_view>

namespace owl {

constexpr int kWordSlots = 25;      // entries 22..24 are never loaded and stay empty
constexpr int kWordSlotChars = 20;  // at most 19 characters and the terminating NUL
constexpr int kWordsLoaded = 22;    // a load fills entries 0..21

struct WordList {
  char words[kWordSlots][kWordSlotChars] = {};
  int16_t currentIndex = 0;
};

// The one list of the run: empty at start, kept between activities.
WordList &wordList();
// The word of the current entry ("" for an index outside the list).
const char *currentWord();

// Takes the first 22 words of a DOS text into entries 0..21 in order: carriage
// returns are dropped, Ctrl-Z ends the text, any white space separates words.
// A word of 20 or more characters keeps its first 19; the rest of that run of
// characters is skipped. Entries after the last word keep what they held.
class WordReader {
 public:
  explicit WordReader(WordList &list) : list_(list) {}
  // Takes the next characters; false once the reader wants no more (Ctrl-Z
  // or 22 words read).
  bool feed(std::string_view chars);
  // The end of the text: a word still open is stored.
  void finish();

 private:
  void endWord();
  WordList &list_;
  int index_ = 0;
  char word_[kWordSlotChars] = {};
  int length_ = 0;
  bool inWord_ = false;
  bool done_ = false;
};

// Loads words1.lib afresh, reading at most its first MiB. When it is not a
// regular file (missing, a folder, a pipe, a device) or cannot be opened for
// reading the message
// "CAN NOT OPEN WORDS1.LIB FILE  " is drawn at the screen centre with the
// drawing state in force and the list stays as it was.
void loadWordList();

}  // namespace owl
