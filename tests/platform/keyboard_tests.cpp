// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fake.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "support/fake_host.h"

using headless_test::runFake;
using platform::keyWaiting;
using platform::readKey;

namespace {

// Reads keys until the script is used up; the codes as the program saw them.
std::vector<int> readAll(const std::string &keys) {
  std::vector<int> codes;
  runFake(keys, [&] {
    for (;;) codes.push_back(readKey());
  });
  return codes;
}

struct KeyCase {
  const char *script;
  std::vector<int> codes;  // what successive reads return
};

class KeyCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, ReadAsOnDos) {
  EXPECT_EQ(readAll(GetParam().script), GetParam().codes);
}

// Extended keys read as 0 and then their PC scan code.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodes,
    testing::Values(
        KeyCase{"key a", {97}}, KeyCase{"key A", {65}}, KeyCase{"key 5", {53}},
        KeyCase{"key esc", {27}}, KeyCase{"key enter", {13}}, KeyCase{"key backspace", {8}},
        KeyCase{"key tab", {9}}, KeyCase{"key space", {32}}, KeyCase{"key ctrl+a", {1}},
        KeyCase{"key ctrl+y", {25}}, KeyCase{"key ctrl+z", {26}}, KeyCase{"key f1", {0, 0x3B}},
        KeyCase{"key f10", {0, 0x44}}, KeyCase{"key f11", {0, 0x85}}, KeyCase{"key f12", {0, 0x86}},
        KeyCase{"key up", {0, 72}}, KeyCase{"key down", {0, 80}}, KeyCase{"key left", {0, 75}},
        KeyCase{"key right", {0, 77}}, KeyCase{"key home", {0, 71}}, KeyCase{"key end", {0, 79}},
        KeyCase{"key pgup", {0, 73}}, KeyCase{"key pgdn", {0, 81}}, KeyCase{"key insert", {0, 82}},
        KeyCase{"key delete", {0, 83}}, KeyCase{"text Hi!", {'H', 'i', '!'}},
        KeyCase{"key semicolon; key #", {';', '#'}}));

TEST(Keyboard, ExtendedKeyLeavesItsScanCodeWaiting) {
  runFake("key f2", [] {
    platform::waitForKeyWaiting();
    EXPECT_TRUE(keyWaiting());
    EXPECT_EQ(readKey(), 0);
    EXPECT_TRUE(keyWaiting()) << "the scan code is still to be read";
    EXPECT_EQ(readKey(), 0x3C);
    EXPECT_FALSE(keyWaiting());
  });
}

TEST(Keyboard, EveryCodeReadIsLogged) {
  auto run = runFake("key b; key up", [] {
    for (;;) readKey();
  });
  EXPECT_EQ(run.keys(), (std::vector<long>{'b', 0, 72}));
}

TEST(Keyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
  platform::TypeAhead buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push({static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(buffer.push({'z', 0}));
  EXPECT_EQ(buffer.size(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.pop().ascii, 'a' + i);
  EXPECT_TRUE(buffer.empty());
  // The ring wraps: after draining, it takes 15 again in order.
  for (int i = 0; i < 15; ++i) buffer.push({static_cast<uint8_t>('A' + i), 0});
  EXPECT_EQ(buffer.pop().ascii, 'A');
  EXPECT_TRUE(buffer.push({'!', 0}));
  EXPECT_FALSE(buffer.push({'?', 0}));
}

TEST(Keyboard, ScriptedKeysTypedAheadOverflowLikeARealBuffer) {
  // Seventeen keys typed at one instant while the program is busy: the first
  // fifteen wait in the buffer, the last two are lost.
  std::vector<int> codes;
  runFake("text abcdefghijklmnopq", [&] {
    platform::waitForKeyWaiting();
    platform::delayMs(1000);
    for (;;) codes.push_back(readKey());
  });
  EXPECT_EQ(std::string(codes.begin(), codes.end()), "abcdefghijklmno");
}

TEST(Keyboard, KeysTypedDuringAWaitAreReadAfterIt) {
  std::vector<int> codes;
  int64_t readAtMs = -1;
  runFake("key a; wait 100; key b; wait 100; key c", [&] {
    codes.push_back(readKey());  // a, at script time 0
    platform::delayMs(1000);     // b and c are typed meanwhile
    readAtMs = platform::nowMs();
    codes.push_back(readKey());
    codes.push_back(readKey());
  });
  EXPECT_EQ(codes, (std::vector<int>{'a', 'b', 'c'}));
  EXPECT_EQ(readAtMs, 1000);
}

TEST(Keyboard, PollingWaitsForAKeyWithoutLosingTime) {
  int64_t arrivedUs = -1;
  long polls = 0;
  auto run = runFake("key a; wait 100; key b", [&] {
    readKey();
    while (!keyWaiting()) ++polls;
    arrivedUs = platform::nowUs();
    EXPECT_EQ(readKey(), 'b');
  });
  // The poll loop advances the clock and notices the key the moment it is typed.
  EXPECT_EQ(arrivedUs, 100000);
  // About 50 us a test: roughly 2,000 tests in 100 ms, never a spin of millions.
  EXPECT_GT(polls, 1000);
  EXPECT_LT(polls, 4000);
}

TEST(Keyboard, UpcaseFoldsOnlyLowerCaseLetters) {
  const struct {
    int in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {'A', 'A'}, {'`', '`'}, {'{', '{'},
               {'1', '1'}, {27, 27},   {0, 0},     {200, 200}, {-1, -1}};
  for (const auto &c : cases) EXPECT_EQ(platform::upcase(c.in), c.out) << c.in;
}

// The tests' fake host never lets a test hang: a key read with no key
// scripted fails the test at once and ends the run, unless the test asked
// for that end; a wait with neither a deadline nor a key fails too.
TEST(FakeHost, AKeyReadWithNoKeyScriptedFailsTheTestAtOnce) {
  testing_support::ScopedFakeHost host;
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW(platform::readKey(), platform::QuitRequest),
                          "none is scripted");
  EXPECT_NONFATAL_FAILURE(
      EXPECT_THROW(platform::host().waitUntil(INT64_MAX, false), platform::QuitRequest),
      "never end");
  host->type("a", 500);
  EXPECT_EQ(platform::readKey(), 'a');
  EXPECT_EQ(host->nowUs(), 500'000) << "the wait moved the clock to the key";
  host->endRunWhenKeysRunOut();
  EXPECT_THROW(platform::readKey(), platform::QuitRequest);
}

}  // namespace
