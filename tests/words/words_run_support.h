// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the word activities' tests: a data folder with the quiet
// stand-in sound libraries and a word library of the test's choosing, and the
// program run headless on it.
#pragma once

#include <string>
#include <vector>

#include "support/activity_run.h"

namespace words_test {

using testing_support::HeadlessRun;

// The 22 words in the order of the spoken word table, one per line.
extern const char *const shippedWords;
// Their clip names, by entry.
std::vector<std::string> spokenClips();

// A folder under the temporary directory holding the quiet libraries and,
// unless told otherwise, words1.lib; removed with the object.
class WordsData {
 public:
  explicit WordsData(const char *words = shippedWords, const std::string &fileName = "words1.lib");
  ~WordsData();
  WordsData(const WordsData &) = delete;
  WordsData &operator=(const WordsData &) = delete;

  const std::string &path() const { return dir_; }
  std::string file() const { return dir_ + "/" + fileName_; }
  void write(const std::string &words) const;  // replaces the word library
  void remove() const;                         // deletes it

 private:
  std::string dir_;
  std::string fileName_;
};

// Runs the program headless on data with the script (events joined by ';').
HeadlessRun runWords(const WordsData &data, const std::vector<std::string> &script,
                     const std::vector<std::string> &extra = {});

// A script that replays a probe run's menu key and the keys typed every
// spacingMs, up to the start of turn `turn`, then types Esc escAfterMs into
// that turn, and z at the menu 8 s later. The run is the probe's until then.
std::vector<std::string> escInTurn(const HeadlessRun &probe, const std::string &menuKey,
                                   const std::string &key, int spacingMs, size_t turn,
                                   int escAfterMs);

// The entries asked, one per turn, and the text of each.
std::vector<int> entriesAsked(const HeadlessRun &run);
std::vector<std::string> textsAsked(const HeadlessRun &run);

}  // namespace words_test
