// SPDX-License-Identifier: GPL-3.0-or-later
// words1.lib that is no regular file: a pipe, or a link to a device that
// never ends. Either is taken as a missing file, at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "letters/letters_fixture_support.h"
#include "platform/bgi.h"
#include "platform/dosfile.h"
#include "shell/state.h"
#include "support/scratch.h"
#include "words/word_list.h"

namespace {

class WordFileSpecial : public letters_test::LettersFixture {
 protected:
  void SetUp() override {
    LettersFixture::SetUp();
    platform::setDataDir(dir_.path());
    for (auto &slot : owl::wordList().words) std::strcpy(slot, "OLD");
    bgi::setviewport(0, 0, bgi::getmaxx(), bgi::getmaxy(), 1);
    bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
    bgi::setcolor(15);
  }
  // Pixels of the message's band at the screen centre.
  int messagePixels() const {
    int n = 0;
    for (int y = 171; y <= 178; ++y)
      for (int x = 200; x < 440; ++x) n += pixel(x, y) == 15;
    return n;
  }
  testing_support::ScratchDir dir_{"special-words"};
};

TEST_F(WordFileSpecial, APipeOrADeviceIsAMissingFile) {
  const std::string file = dir_.path() + "/words1.lib";
  for (const char *kind : {"fifo", "/dev/zero", "/dev/null"}) {
    std::filesystem::remove(file);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << std::strerror(errno);
    else
      std::filesystem::create_symlink(kind, file);
    bgi::cleardevice();
    // Before the mend a pipe blocked the open and /dev/zero was read for
    // ever: the alarm ends such a run instead of the test's time limit.
    alarm(20);
    const auto start = std::chrono::steady_clock::now();
    owl::loadWordList();
    alarm(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << kind;
    EXPECT_GT(messagePixels(), 100) << kind << ": the missing-file message";
    EXPECT_STREQ(owl::wordList().words[0], "OLD") << kind;
  }
  std::filesystem::remove(file);
}

}  // namespace
