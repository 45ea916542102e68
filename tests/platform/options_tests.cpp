// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/options.h"

using platform::Display;
using platform::Options;

namespace {

std::optional<Options> parse(std::vector<std::string> args, std::string *error) {
  args.insert(args.begin(), "happyowl");
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return platform::parseOptions(static_cast<int>(args.size()), argv.data(), error);
}

TEST(Options, NoArgumentsGiveTheDefaults) {
  std::string error;
  auto o = parse({}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->headless);
  EXPECT_FALSE(o->window);
  EXPECT_FALSE(o->noMouse);
  EXPECT_FALSE(o->display);
  EXPECT_FALSE(o->seed);
  EXPECT_EQ(o->speed, 1.0);
  EXPECT_EQ(o->maxMs, 600000);
  EXPECT_TRUE(o->keys.empty() && o->inputFile.empty() && o->log.empty());
}

TEST(Options, EveryHeadlessOptionIsTaken) {
  std::string error;
  auto o = parse({"--headless",
                  "--display",
                  "CGA",
                  "--seed",
                  "4294967295",
                  "--speed",
                  "0",
                  "--data",
                  "/d",
                  "--keys",
                  "key a;wait 5",
                  "--max-ms=1234",
                  "--screenshot",
                  "s.png",
                  "--dump-indexed",
                  "d.pgm",
                  "--log",
                  "l.jsonl",
                  "--audio",
                  "a.wav"},
                 &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->display, Display::Cga);
  EXPECT_EQ(o->seed, 4294967295u);
  EXPECT_EQ(o->speed, 0.0);
  EXPECT_EQ(o->dataDir, "/d");
  EXPECT_EQ(o->keys, "key a;wait 5");
  EXPECT_EQ(o->maxMs, 1234);
  EXPECT_EQ(o->screenshot, "s.png");
  EXPECT_EQ(o->dumpIndexed, "d.pgm");
  EXPECT_EQ(o->log, "l.jsonl");
  EXPECT_EQ(o->audio, "a.wav");

  o = parse({"--window", "--speed=2.5", "--display=herc", "--no-mouse"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->window);
  EXPECT_TRUE(o->noMouse);
  EXPECT_EQ(o->speed, 2.5);
  EXPECT_EQ(o->display, Display::Herc);
  EXPECT_EQ(o->keyboard, platform::Options::Keyboard::kAuto);

  for (const auto &[arg, keyboard] :
       {std::pair{"--keyboard=on", platform::Options::Keyboard::kOn},
        std::pair{"--keyboard=OFF", platform::Options::Keyboard::kOff}}) {
    o = parse({"--window", arg}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->keyboard, keyboard) << arg;
  }
}

TEST(Options, MistakesAreRefusedWithAMessage) {
  const struct {
    std::vector<std::string> args;
    const char *mentions;
  } cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"extra"}, "extra"},
      {{"--display"}, "--display"},
      {{"--display", "svga"}, "svga"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "12x"}, "--seed"},
      {{"--speed", "-2"}, "--speed"},
      {{"--speed", "fast"}, "--speed"},
      // Slower than a thousandth would overflow the pace or stall the run.
      {{"--speed", "1e-15"}, "0.001"},
      {{"--speed", "0.0009"}, "--speed"},
      {{"--speed", "1e-300"}, "--speed"},
      {{"--speed", "1000001"}, "--speed"},
      {{"--headless", "--max-ms", "ten"}, "--max-ms"},
      {{"--headless", "--keys", "key a", "--input", "f"}, "--input"},
      {{"--headless", "--window"}, "--window"},
      {{"--keys", "key a"}, "--headless"},
      {{"--screenshot", "s.png"}, "--headless"},
      {{"--audio", "a.wav"}, "--headless"},
      {{"--headless=yes"}, "--headless"},
      {{"--no-mouse=1"}, "--no-mouse"},
      {{"--keyboard", "auto"}, "--keyboard"},
      {{"--keyboard"}, "--keyboard"},
  };
  for (const auto &c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.args[0] << " gave: " << error;
  }
  std::string error;
  const auto slowest = parse({"--speed", "0.001"}, &error);
  ASSERT_TRUE(slowest) << error;
  EXPECT_EQ(slowest->speed, 0.001);
}

// A WAV file's data is at most 4,294,967,259 bytes (its 32-bit RIFF size
// less the 36 header bytes it counts): 2,147,483,629 samples, 44,739,242 ms
// at 48 kHz. A run that could pass that with --audio is refused before it
// starts; without --audio, or under the limit, --max-ms is taken.
TEST(Options, AnAudioRunLongerThanAWavFileHoldsIsRefused) {
  const struct {
    const char *maxMs;
    bool audio;
    bool taken;
  } cases[] = {
      {"44739242", true, true},
      {"44739243", true, false},
      {"9223372036854775", true, false},
      {"44739243", false, true},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--headless", "--max-ms", c.maxMs};
    if (c.audio) args.insert(args.end(), {"--audio", "run.wav"});
    std::string error;
    EXPECT_EQ(parse(args, &error).has_value(), c.taken) << c.maxMs << " " << c.audio;
    if (!c.taken) {
      EXPECT_NE(error.find("--max-ms"), std::string::npos) << error;
    }
  }
}

// Asking for help is a run of its own (main prints the usage and ends with
// status 0), whatever else the command line says.
TEST(Options, HelpIsAskedForWhateverFollows) {
  std::string error;
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--help"}, {"--speed", "2", "-h", "--no-such-option"}}) {
    const auto options = parse(args, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->help);
  }
  EXPECT_FALSE(parse({"--headless"}, &error)->help);
}

TEST(Options, DisplayNamesIgnoreCase) {
  EXPECT_EQ(platform::parseDisplay("ega"), Display::Ega);
  EXPECT_EQ(platform::parseDisplay("VGA"), Display::Vga);
  EXPECT_EQ(platform::parseDisplay("Cga"), Display::Cga);
  EXPECT_EQ(platform::parseDisplay("mcga"), Display::Mcga);
  EXPECT_EQ(platform::parseDisplay("HERC"), Display::Herc);
  EXPECT_FALSE(platform::parseDisplay("none"));
  EXPECT_FALSE(platform::parseDisplay(""));
}

TEST(Options, UsageNamesEveryOption) {
  const std::string usage = platform::usageText();
  for (const char *name : {"--headless", "--window", "--display", "--seed", "--speed", "--data",
                           "--no-mouse", "--keys", "--input", "--max-ms", "--screenshot",
                           "--dump-indexed", "--log", "--audio", "--keyboard", "--help"})
    EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
