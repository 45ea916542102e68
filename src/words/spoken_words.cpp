// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/spoken_words.h"

#include "speech/speech.h"
#include "words/word_list.h"

namespace owl {

namespace {

const char *const kSpokenWords[kWordsLoaded] = {
    "GREAT", "HI",   "BYE",  "ON",   "OFF", "UP",   "HUG",  "CUP",  "I",    "LOVE",  "YOU",
    "DADA",  "MAMA", "GOOD", "BALL", "EAR", "NOSE", "HAND", "FOOT", "HELP", "DRINK", "HAPPY"};

}  // namespace

const char *spokenWordClip(int index) {
  return index >= 0 && index < kWordsLoaded ? kSpokenWords[index] : nullptr;
}

void sayCurrentWord() {
  if (const char *clip = spokenWordClip(wordList().currentIndex)) sayClip(clip);
}

}  // namespace owl
