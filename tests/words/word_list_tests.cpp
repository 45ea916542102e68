// SPDX-License-Identifier: GPL-3.0-or-later
// The word list: reading words1.lib, where it is found, what a failed open
// leaves, and the spoken word table that pairs with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/dosfile.h"
#include "platform/framebuffer.h"
#include "shell/state.h"
#include "speech/clip_catalog.h"
#include "support/program_fixture.h"
#include "words/spoken_words.h"
#include "words/word_list.h"
#include "words_run_support.h"

namespace {

namespace fs = std::filesystem;
using owl::WordList;
using owl::wordList;
using words_test::shippedWords;
using words_test::spokenClips;
using Words = std::vector<std::string>;

// All 25 entries as texts.
Words entries(const WordList &list) {
  Words out;
  for (const auto &slot : list.words) out.emplace_back(slot, strnlen(slot, sizeof slot));
  return out;
}

// A list whose every entry holds "OLD", so that what a load leaves shows.
WordList oldList() {
  WordList list;
  for (auto &slot : list.words) std::strcpy(slot, "OLD");
  return list;
}

// The first words of a load, then "OLD" for every entry it does not reach.
Words expected(const Words &loaded) {
  Words out = loaded;
  out.resize(owl::kWordSlots, "OLD");
  return out;
}

Words allWords() {
  return spokenClips();
}

std::string joined(const Words &words, const std::string &gap) {
  std::string out;
  for (const auto &w : words) out += (out.empty() ? "" : gap) + w;
  return out;
}

struct ReadCase {
  const char *name;
  std::string text;
  Words loaded;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase &c, std::ostream *os) {
  *os << c.name;
}

class WordReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WordReading, FillsTheEntriesItReachesAndKeepsTheRest) {
  WordList list = oldList();
  owl::WordReader reader(list);
  reader.feed(GetParam().text);
  reader.finish();
  EXPECT_EQ(entries(list), expected(GetParam().loaded));
}

const Words tenWords = {"HI", "BYE", "ON", "OFF", "UP", "HUG", "CUP", "I", "LOVE", "YOU"};
const Words twentyFive = [] {
  Words w = allWords();
  w.insert(w.end(), {"EXTRA", "MORE", "LAST"});
  return w;
}();

INSTANTIATE_TEST_SUITE_P(
    DosText, WordReading,
    ::testing::Values(
        ReadCase{"OnePerLine", shippedWords, allWords()},
        ReadCase{"AllOnOneLineWithBlanksAndTabs", "  " + joined(allWords(), " \t  ") + "   ",
                 allWords()},
        ReadCase{"DosLineEnds", joined(tenWords, "\r\n") + "\r\n", tenWords},
        ReadCase{"FormFeedAndVerticalTabSeparate", "HI\fBYE\vON", {"HI", "BYE", "ON"}},
        ReadCase{"CtrlZEndsTheText", joined(tenWords, "\n") + "\n\x1a" + "MORE WORDS\n", tenWords},
        ReadCase{"CtrlZEndsAWordItInterrupts",
                 "HI BY\x1a"
                 "E",
                 {"HI", "BY"}},
        ReadCase{"MoreThan22TakesTheFirst22", joined(twentyFive, "\n"), allWords()},
        ReadCase{"FewerThan22", joined(tenWords, "\n"), tenWords},
        ReadCase{"LastWordWithoutLineEnd", "HI\nBYE", {"HI", "BYE"}}, ReadCase{"EmptyText", "", {}},
        ReadCase{"NineteenCharactersFit", "ABCDEFGHIJKLMNOPQRS HI", {"ABCDEFGHIJKLMNOPQRS", "HI"}},
        // The rest of a long run is skipped: it does not become the next word.
        ReadCase{"LongerWordsKeepTheirFirst19",
                 "ABCDEFGHIJKLMNOPQRST ABCDEFGHIJKLMNOPQRSTUVWXYZ HI",
                 {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS", "HI"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SpokenWords, TheTableSaysEachEntryAndNothingOutsideIt) {
  for (int i = 0; i < owl::kWordsLoaded; ++i)
    EXPECT_STREQ(owl::spokenWordClip(i), allWords()[static_cast<size_t>(i)].c_str()) << i;
  EXPECT_EQ(owl::spokenWordClip(-1), nullptr);
  EXPECT_EQ(owl::spokenWordClip(22), nullptr);
}

TEST(SpokenWords, TheAlphabetLibraryHoldsEveryClipTheWordActivitiesSay) {
  const auto &catalog = owl::clipCatalog();
  const auto alphabet = std::find_if(catalog.begin(), catalog.end(),
                                     [](const auto &lib) { return lib.file == "alphabet.slb"; });
  ASSERT_NE(alphabet, catalog.end());
  Words said = allWords();
  said.insert(said.end(), {"PLEASE", "SPELL", "THECORRECT", "TRYAGAIN", "ALMOST", "OOPS",
                           "NEXTTIME", "GOOD", "GREAT", "WAYTOGO", "THATIT", "YOUGOTIT",
                           "EXCELLENT", "SUPER", "CORRECT", "PERFECT", "ALRIGHT"});
  for (char c = 'A'; c <= 'Z'; ++c) said.emplace_back(1, c);
  for (const auto &clip : said)
    EXPECT_NE(std::find(alphabet->clips.begin(), alphabet->clips.end(), clip),
              alphabet->clips.end())
        << clip;
}

// The shipped word library lists the words of the spoken word table, in its order.
TEST(ShippedWords, MatchTheSpokenWordTable) {
  std::ifstream in(std::string(HAPPYOWL_SOURCE_DIR) + "/data/words1.lib", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  WordList list;
  owl::WordReader reader(list);
  reader.feed(text);
  reader.finish();
  Words loaded = entries(list);
  loaded.resize(owl::kWordsLoaded);
  EXPECT_EQ(loaded, allWords());
}

// Loading words1.lib from the data folder, on the EGA screen.
class WordListFile : public testing_support::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    platform::setDataDir(data_.path());
    wordList() = {};
    // The drawing state the main menu leaves for a message.
    bgi::setviewport(0, 0, bgi::getmaxx(), bgi::getmaxy(), 1);
    bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
    bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
    bgi::setcolor(15);
  }

  // Pixels of colour 15 in the message's band at the screen centre: 30
  // characters of 8x8, centred on (320, 175).
  int messagePixels() const {
    int n = 0;
    for (int y = 171; y <= 178; ++y)
      for (int x = 200; x < 440; ++x) n += pixel(x, y) == 15;
    return n;
  }

  words_test::WordsData data_;
};

TEST_F(WordListFile, LoadsFromTheDataFolderWhateverTheCaseOfItsName) {
  words_test::WordsData upper(shippedWords, "WORDS1.LIB");
  platform::setDataDir(upper.path());
  owl::loadWordList();
  EXPECT_EQ(entries(wordList()), [] {
    Words w = allWords();
    w.resize(owl::kWordSlots);
    return w;
  }());
  EXPECT_EQ(messagePixels(), 0);
}

TEST_F(WordListFile, AWordAcrossTheReadChunksIsReadWhole) {
  data_.write(std::string(510, ' ') + "ABCDEFGH HI");
  owl::loadWordList();
  EXPECT_STREQ(wordList().words[0], "ABCDEFGH");
  EXPECT_STREQ(wordList().words[1], "HI");
}

TEST_F(WordListFile, AShortFileLeavesLaterEntriesAndAFullOneLaterFillsThem) {
  data_.write(joined(tenWords, "\n"));
  owl::loadWordList();
  Words first = tenWords;
  first.resize(owl::kWordSlots);
  EXPECT_EQ(entries(wordList()), first);
  data_.write(shippedWords);
  owl::loadWordList();
  Words full = allWords();
  full.resize(owl::kWordSlots);
  EXPECT_EQ(entries(wordList()), full);
}

TEST_F(WordListFile, AMissingFileShowsTheMessageAndKeepsTheWordsLoadedBefore) {
  owl::loadWordList();
  const Words before = entries(wordList());
  data_.remove();
  owl::loadWordList();
  EXPECT_EQ(entries(wordList()), before);
  EXPECT_GT(messagePixels(), 100);
  // Drawn with the state in force: left-justified it lands elsewhere.
  bgi::clearviewport();
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  owl::loadWordList();
  int leftJustified = 0;
  for (int y = 175; y < 183; ++y)
    for (int x = 320; x < 560; ++x) leftJustified += pixel(x, y) == 15;
  EXPECT_GT(leftJustified, 100);
}

TEST_F(WordListFile, AFolderOfThatNameCannotBeReadAndGivesTheMessage) {
  data_.remove();
  fs::create_directory(data_.file());
  owl::loadWordList();
  EXPECT_GT(messagePixels(), 100);
  EXPECT_EQ(entries(wordList()), Words(owl::kWordSlots));
}

// words1.lib that is no regular file: a pipe, or a link to a device that
// never ends. Either is taken as a missing file, at once, and the words
// loaded before are kept.
TEST_F(WordListFile, APipeOrADeviceIsAMissingFile) {
  for (auto &slot : wordList().words) std::strcpy(slot, "OLD");
  const std::string file = data_.file();
  for (const char *kind : {"fifo", "/dev/zero", "/dev/null"}) {
    fs::remove(file);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << std::strerror(errno);
    else
      fs::create_symlink(kind, file);
    bgi::cleardevice();
    // Before the mend a pipe blocked the open and /dev/zero was read for
    // ever: the alarm ends such a run instead of the test's time limit.
    alarm(20);
    const auto start = std::chrono::steady_clock::now();
    owl::loadWordList();
    alarm(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << kind;
    EXPECT_GT(messagePixels(), 100) << kind << ": the missing-file message";
    EXPECT_STREQ(wordList().words[0], "OLD") << kind;
  }
  fs::remove(file);
}

// Run as an unprivileged user (root may write anything), in a child process:
// a read-only file loads; a file that cannot be read gives the message.
TEST_F(WordListFile, AReadOnlyFileLoadsAndAnUnreadableOneGivesTheMessage) {
  fs::permissions(data_.file(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto asUnprivileged = [] {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
  };
  EXPECT_EXIT(
      {
        asUnprivileged();
        owl::loadWordList();
        _exit(std::strcmp(wordList().words[21], "HAPPY") == 0 && messagePixels() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(data_.file(), fs::perms::none);
  EXPECT_EXIT(
      {
        asUnprivileged();
        owl::loadWordList();
        _exit(wordList().words[0][0] == 0 && messagePixels() > 100 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
