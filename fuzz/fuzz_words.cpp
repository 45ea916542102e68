// SPDX-License-Identifier: GPL-3.0-or-later
// The word list as the word games load it: words1.lib from the data folder,
// read 512 bytes at a time into 22 slots of 19 characters.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "platform/dosfile.h"
#include "words/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = (platform::setDataDir(fuzz::scratchDir()), true);
  (void)ready;
  fuzz::writeScratch("WORDS1.LIB", data, size);
  owl::WordList &list = owl::wordList();
  list = owl::WordList{};
  owl::loadWordList();
  for (const auto &word : list.words) {
    if (std::memchr(word, '\0', sizeof word) == nullptr) fuzz::broken("a word without its end");
    for (const char *p = word; *p; ++p)
      if (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == 26)
        fuzz::broken("a separator inside a word");
  }
  return 0;
}
