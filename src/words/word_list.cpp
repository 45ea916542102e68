// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/word_list.h"

#include <cstring>

#include "platform/bgi.h"
#include "platform/dosfile.h"
#include "shell/state.h"

namespace owl {

namespace {

constexpr char kCtrlZ = 26;
constexpr uint32_t kMaxWordFileBytes = 1 << 20;

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

WordList &wordList() {
  static WordList list;
  return list;
}

const char *currentWord() {
  const WordList &list = wordList();
  if (list.currentIndex < 0 || list.currentIndex >= kWordSlots) return "";
  return list.words[list.currentIndex];
}

bool WordReader::feed(std::string_view chars) {
  for (char c : chars) {
    if (done_) break;
    if (c == '\r') continue;  // DOS line ends read as plain line ends
    if (c == kCtrlZ) {
      finish();
      break;
    }
    if (isWhiteSpace(c)) {
      if (inWord_) endWord();
      continue;
    }
    inWord_ = true;
    // The slot holds 19 characters; the rest of a longer run is skipped, so
    // it never overruns the slot nor becomes a word of its own.
    if (length_ < kWordSlotChars - 1) word_[length_++] = c;
  }
  return !done_;
}

void WordReader::finish() {
  if (inWord_) endWord();
  done_ = true;
}

void WordReader::endWord() {
  std::memset(list_.words[index_], 0, kWordSlotChars);
  std::memcpy(list_.words[index_], word_, static_cast<size_t>(length_));
  ++index_;
  length_ = 0;
  inWord_ = false;
  if (index_ == kWordsLoaded) done_ = true;
}

void loadWordList() {
  // Opened for reading only: nothing is ever written to it, and an install
  // whose data folder is read-only must still find its words.
  // Only a regular file counts: a pipe would block the open and a device
  // such as /dev/zero would never end, so either is taken as missing.
  int handle = 0;
  if (platform::dosFindFirst("words1.lib") != 0 ||
      platform::dosOpen("words1.lib", platform::DosAccess::Read, &handle) != 0) {
    const SharedState &st = state();
    bgi::outtextxy(st.centreX, st.centreY, "CAN NOT OPEN WORDS1.LIB FILE  ");
    return;
  }
  WordReader reader(wordList());
  char chunk[512];
  // 22 words need far less than this; a larger file is read this far.
  for (uint32_t total = 0; total < kMaxWordFileBytes;) {
    uint32_t got = 0;
    // A read error ends the text as its end would.
    if (platform::dosRead(handle, chunk, sizeof chunk, &got) != 0 || got == 0) break;
    total += got;
    if (!reader.feed(std::string_view(chunk, got))) break;
  }
  reader.finish();
  platform::dosClose(handle);
}

}  // namespace owl
