// SPDX-License-Identifier: GPL-3.0-or-later
#include "words_run_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/headless_run.h"

namespace fs = std::filesystem;

namespace words_test {

const char *const shippedWords =
    "GREAT\nHI\nBYE\nON\nOFF\nUP\nHUG\nCUP\nI\nLOVE\nYOU\nDADA\nMAMA\nGOOD\nBALL\nEAR\nNOSE\n"
    "HAND\nFOOT\nHELP\nDRINK\nHAPPY\n";

std::vector<std::string> spokenClips() {
  return {"GREAT", "HI",   "BYE",  "ON",   "OFF", "UP",   "HUG",  "CUP",  "I",    "LOVE",  "YOU",
          "DADA",  "MAMA", "GOOD", "BALL", "EAR", "NOSE", "HAND", "FOOT", "HELP", "DRINK", "HAPPY"};
}

WordsData::WordsData(const char *words, const std::string &fileName) : fileName_(fileName) {
  static int counter = 0;
  const fs::path d = fs::temp_directory_path() /
                     ("owl-words-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(d);
  for (const auto &entry : fs::directory_iterator(testing_support::quietDataDir()))
    fs::copy_file(entry.path(), d / entry.path().filename());
  dir_ = d.string();
  if (words) write(words);
}

WordsData::~WordsData() {
  std::error_code ec;
  fs::permissions(file(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

void WordsData::write(const std::string &words) const {
  remove();
  std::ofstream f(file(), std::ios::binary);
  f << words;
}

void WordsData::remove() const {
  std::error_code ec;
  fs::remove_all(file(), ec);
}

HeadlessRun runWords(const WordsData &data, const std::vector<std::string> &script,
                     const std::vector<std::string> &extra) {
  return testing_support::runScript(script, extra, data.path());
}

std::vector<std::string> escInTurn(const HeadlessRun &probe, const std::string &menuKey,
                                   const std::string &key, int spacingMs, size_t turn,
                                   int escAfterMs) {
  const double origin = probe.events("key").at(0).t;
  const double turnStart = probe.events("word").at(turn - 1).t - origin;
  const int typed = static_cast<int>(turnStart / spacingMs);
  auto script = testing_support::concat({"key " + menuKey},
                                        testing_support::spacedKeys(key, typed, spacingMs));
  const int escAt = static_cast<int>(turnStart) - typed * spacingMs + escAfterMs;
  script.insert(script.end(), {"wait " + std::to_string(escAt), "key esc", "wait 8000", "key z"});
  return script;
}

std::vector<int> entriesAsked(const HeadlessRun &run) {
  std::vector<int> out;
  for (const auto &e : run.events("word")) out.push_back(e.num("index"));
  return out;
}

std::vector<std::string> textsAsked(const HeadlessRun &run) {
  std::vector<std::string> out;
  for (const auto &e : run.events("word")) out.push_back(e.str("text"));
  return out;
}

}  // namespace words_test
