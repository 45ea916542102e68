// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "headless_fake.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/script.h"

using platform::keyFromName;
using platform::parseScript;

namespace {

TEST(Script, KeysTextAndWaitsGetTheirScriptTimes) {
  std::string error;
  auto s = parseScript("key a\n\n# a comment line\nwait 250\ntext hi\r\nwait 5\nkey esc\nwait 40\n",
                       '\n', "input line", &error);
  ASSERT_TRUE(s) << error;
  const struct {
    int64_t atMs;
    uint8_t ascii;
    int line;
  } want[] = {{0, 'a', 1}, {250, 'h', 5}, {250, 'i', 5}, {255, 27, 7}};
  size_t i = 0;
  for (const auto &e : s->events) {
    for (const auto &k : platform::typedKeys(*s, e)) {
      ASSERT_LT(i, 4u);
      EXPECT_EQ(e.atMs, want[i].atMs) << i;
      EXPECT_EQ(k.ascii, want[i].ascii) << i;
      EXPECT_EQ(e.line, want[i].line) << i;
      ++i;
    }
  }
  EXPECT_EQ(i, 4u);
  EXPECT_EQ(s->endMs, 295) << "a trailing wait lengthens the script";
}

TEST(Script, KeysOptionSeparatesEventsWithSemicolons) {
  std::string error;
  auto s = parseScript(" key b ;wait 10;  text a b ;", ';', "--keys event", &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->events.size(), 2u);
  EXPECT_EQ(s->events[0].key.ascii, 'b');
  std::string typed;
  for (const auto &k : platform::typedKeys(*s, s->events[1])) typed += char(k.ascii);
  EXPECT_EQ(typed, "a b");
  EXPECT_EQ(s->events[1].atMs, 10);
  EXPECT_EQ(s->events[1].line, 3);
}

TEST(Script, ATapLineTypesNoKeyOfItsOwn) {
  std::string error;
  auto s = parseScript("wait 7;TAP  12   345 ;key x", ';', "--keys event", &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->events.size(), 2u);
  ASSERT_TRUE(s->events[0].tap);
  EXPECT_EQ(s->events[0].tap->x, 12);
  EXPECT_EQ(s->events[0].tap->y, 345);
  EXPECT_EQ(s->events[0].atMs, 7);
  EXPECT_TRUE(platform::typedKeys(*s, s->events[0]).empty());
  EXPECT_FALSE(s->events[1].tap);
}

TEST(Script, EmptyScriptHasNoEvents) {
  std::string error;
  auto s = parseScript("", ';', "--keys event", &error);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->events.empty());
  EXPECT_EQ(s->endMs, 0);
}

TEST(Script, BadLinesAreNamed) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    const char *mustMention;
  } cases[] = {
      {"key a\nkey foo\n", "input line 2: unknown key 'foo'"},
      {"key a\n\nwait -5", "input line 3"},
      {"wait 1.5", "input line 1"},
      {"wait", "input line 1"},
      {"key", "input line 1"},
      {"text", "input line 1"},
      {"jump 3", "input line 1: unknown event"},
      {"key ctrl+1", "input line 1"},
      {"key f13", "input line 1"},
      {"text h\xc3\xa9", "input line 1"},
      {"key a\ntap 5", "input line 2: 'tap' needs two whole numbers X Y"},
      {"tap 1 2 3", "input line 1: 'tap' needs"},
      {"tap -1 2", "input line 1: 'tap' needs"},
      // Waits past kMaxScriptMs would carry the virtual clock out of its range.
      {"key a\nwait 999999999999\nwait 2\nkey b", "input line 3: the waits add up"},
      // Control bytes quoted back are shown escaped: an ESC sequence or a BEL
      // would act on the terminal, and a NUL would end the message there.
      {"key \x1b[2J\x07", "input line 1: unknown key '\\x1b[2J\\x07'"},
      {"jump\0 and on"sv, "input line 1: unknown event 'jump\\0 and on'"},
  };
  for (const auto &c : cases) {
    std::string error;
    EXPECT_FALSE(parseScript(c.text, '\n', "input line", &error)) << c.text;
    EXPECT_NE(error.find(c.mustMention), std::string::npos) << c.text << " gave: " << error;
    for (const char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << error;
  }
}

TEST(Script, PrintableKeysCarryTheirUsKeyboardScanCodes) {
  const struct {
    const char *name;
    uint8_t ascii, scan;
  } cases[] = {
      {"a", 'a', 0x1E},     {"A", 'A', 0x1E},     {"q", 'q', 0x10},    {"Z", 'Z', 0x2C},
      {"m", 'm', 0x32},     {"1", '1', 0x02},     {"0", '0', 0x0B},    {"!", '!', 0x02},
      {";", ';', 0x27},     {"'", '\'', 0x28},    {"`", '`', 0x29},    {"\\", '\\', 0x2B},
      {"/", '/', 0x35},     {"?", '?', 0x35},     {"=", '=', 0x0D},    {"[", '[', 0x1A},
      {"space", ' ', 0x39}, {"esc", 27, 0x01},    {"enter", 13, 0x1C}, {"backspace", 8, 0x0E},
      {"tab", 9, 0x0F},     {"ctrl+y", 25, 0x15}, {"ctrl+a", 1, 0x1E}, {"Esc", 27, 0x01},
      {"F5", 0, 0x3F}};
  for (const auto &c : cases) {
    auto k = keyFromName(c.name);
    ASSERT_TRUE(k) << c.name;
    EXPECT_EQ(k->ascii, c.ascii) << c.name;
    EXPECT_EQ(k->scan, c.scan) << c.name;
  }
}

TEST(Script, HostRefusesABadScriptAtStart) {
  const testing_support::ScratchDir scratch("headless");
  const std::string &dir = scratch.path();
  { std::ofstream(dir + "/in.txt") << "key a\nwait 100\nkey nosuchkey\n"; }
  platform::Options o;
  o.headless = true;
  o.inputFile = dir + "/in.txt";
  std::string error;
  EXPECT_FALSE(platform::makeHeadlessHost(o, &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("nosuchkey"), std::string::npos) << error;

  o.inputFile = dir + "/missing.txt";
  error.clear();
  EXPECT_FALSE(platform::makeHeadlessHost(o, &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;

  o.inputFile.clear();
  o.keys = "key a;wiat 5";
  error.clear();
  EXPECT_FALSE(platform::makeHeadlessHost(o, &error));
  EXPECT_NE(error.find("--keys event 2"), std::string::npos) << error;
}

TEST(Script, InputFileDrivesTheRun) {
  const testing_support::ScratchDir scratch("headless");
  const std::string &dir = scratch.path();
  { std::ofstream(dir + "/in.txt") << "text ok\nwait 20\nkey enter\n"; }
  platform::Options o;
  o.inputFile = dir + "/in.txt";
  auto run = headless_test::runFake(o, [] {
    for (;;) platform::readKey();
  });
  EXPECT_EQ(run.keys(), (std::vector<long>{'o', 'k', 13}));
}

// Limits that keep a script's memory near its size: a line may be 4,096
// characters long (a 10 MB text line is refused at once, not typed), and a
// file without line ends (/dev/zero) is refused after its first chunk.
TEST(Script, OverlongLinesAreRefusedWithTheirNumber) {
  std::string error;
  const std::string fits = "text " + std::string(platform::kMaxScriptLineChars - 5, 'a');
  EXPECT_TRUE(parseScript("key a\n" + fits, '\n', "input line", &error)) << error;
  const std::string big = "key a\ntext " + std::string(10'000'000, 'a') + "\nkey b";
  EXPECT_FALSE(parseScript(big, '\n', "input line", &error));
  EXPECT_NE(error.find("input line 2: longer than 4096 characters"), std::string::npos) << error;

  // Text lines are kept as their characters, not as an event a character:
  // a thousand lines of 4,000 keys hold 4 MB, not 4 million events.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "text " + std::string(4000, 'a' + i % 26) + "\n";
  const auto kept = parseScript(many, '\n', "input line", &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->events.size(), 1000u);
  EXPECT_EQ(kept->text.size(), 4'000'000u);
  EXPECT_EQ(platform::typedKeys(*kept, kept->events[999]).size(), 4000u);
  EXPECT_EQ(platform::typedKeys(*kept, kept->events[999])[0].ascii, 'a' + 999 % 26);

  const testing_support::ScratchDir scratch("script-limits");
  { std::ofstream(scratch.file("big.txt")) << big; }
  for (const std::string &file : {scratch.file("big.txt"), std::string("/dev/zero")}) {
    platform::Options o;
    o.headless = true;
    o.inputFile = file;
    error.clear();
    EXPECT_FALSE(platform::makeHeadlessHost(o, &error)) << file;
    EXPECT_NE(error.find(" line "), std::string::npos) << file << " gave: " << error;
    EXPECT_NE(error.find("longer than 4096 characters"), std::string::npos) << error;
  }
}

}  // namespace
