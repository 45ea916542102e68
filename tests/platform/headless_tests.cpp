// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_fake.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/hosts/hosts.h"
#include "platform/image_files.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "platform/wav_file.h"
#include "platform/whole_file.h"

using headless_test::FakeRun;
using headless_test::runFake;
using platform::delayMs;
using platform::host;
using platform::keyWaiting;
using platform::nowUs;
using platform::readKey;

namespace {

// Clip length in microseconds for n bytes: 8 one-bit ticks a byte at
// 1,193,182 / 72 ticks a second.
int64_t clipUs(size_t bytes) {
  return std::llround(8.0 * bytes * 72.0 * 1e6 / 1193182.0);
}

TEST(HeadlessClock, WaitsAdvanceTheVirtualClockExactly) {
  std::vector<int64_t> seen;
  runFake("", [&] {
    seen.push_back(nowUs());
    delayMs(250);
    seen.push_back(nowUs());
    delayMs(0);
    delayMs(-40);
    seen.push_back(nowUs());
    delayMs(1);
    seen.push_back(platform::nowMs());
  });
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 250000, 250000, 251}));
}

TEST(HeadlessClock, ClipBlocksForItsExactLengthAndHoldsKeysTypedMeanwhile) {
  // 1 byte: 8 ticks = 482.74 us; 16,572 bytes: 8.0000134 s.
  ASSERT_EQ(clipUs(1), 483);
  ASSERT_EQ(clipUs(16572), 8000013);
  std::vector<uint8_t> clip(16572, 0xA5);
  int64_t afterShort = -1, afterLong = -1;
  bool waitingAfterClip = false;
  auto run = runFake("key a; wait 100; key b; wait 100; key c", [&] {
    EXPECT_EQ(readKey(), 'a');
    host().playLevels(clip.data(), 1);
    afterShort = nowUs();
    host().playLevels(clip.data(), clip.size());
    afterLong = nowUs();
    waitingAfterClip = keyWaiting();
    EXPECT_EQ(readKey(), 'b');
    EXPECT_EQ(readKey(), 'c');
  });
  EXPECT_EQ(afterShort, 483);
  EXPECT_EQ(afterLong, 483 + 8000013);
  EXPECT_TRUE(waitingAfterClip);
  // Both keys were read right after the clip, though typed during it.
  ASSERT_EQ(run.log.size(), 4u);
  EXPECT_DOUBLE_EQ(run.log[1].t, 8000.496);
  EXPECT_DOUBLE_EQ(run.log[2].t, 8000.496);
}

TEST(HeadlessClock, ScriptStartsWhenTheProgramFirstWaitsForAKey) {
  std::vector<int> discarded;
  auto run = runFake("key a; wait 200; key b", [&] {
    // Start-up: discard whatever is waiting, then draw for three seconds.
    while (keyWaiting()) discarded.push_back(readKey());
    delayMs(3000);
    for (;;) readKey();
  });
  EXPECT_TRUE(discarded.empty()) << "no scripted key may be lost to start-up's discard";
  ASSERT_EQ(run.keys(), (std::vector<long>{'a', 'b'}));
  EXPECT_EQ(run.log[1].t, 3000);  // after the "wait" event
  EXPECT_EQ(run.log[2].t, 3200);
}

// A program that polls for a key (long enough to sleep) before it ever
// blocks starts the script there: its keys come at that moment plus their
// waits, to the poll and then to the blocking read.
TEST(HeadlessClock, ScriptStartsWhenTheProgramFirstPollsForAKey) {
  std::vector<int64_t> readAtUs;
  auto run = runFake("key a; wait 200; key b", [&] {
    delayMs(1000);
    while (nowUs() < 3'000'000 && !keyWaiting()) {
    }
    readAtUs.push_back(nowUs());
    EXPECT_EQ(readKey(), 'a');
    EXPECT_EQ(readKey(), 'b');
    readAtUs.push_back(nowUs());
  });
  EXPECT_EQ(run.keys(), (std::vector<long>{'a', 'b'}));
  EXPECT_EQ(readAtUs, (std::vector<int64_t>{1'000'000, 1'200'000}));
}

TEST(HeadlessEnd, BlockingReadEndsTheRunWhenTheScriptIsUsedUp) {
  int reads = 0;
  auto run = runFake("key a; wait 500", [&] {
    for (;;) {
      readKey();
      ++reads;
    }
  });
  EXPECT_TRUE(run.quit);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(run.endUs, 500000) << "the trailing wait still runs its course";

  auto waiting = runFake("", [] { platform::waitForKeyWaiting(); });
  EXPECT_TRUE(waiting.quit);
  EXPECT_EQ(waiting.endUs, 0);
}

TEST(HeadlessEnd, PollLoopEndsTenSecondsAfterTheScriptIsUsedUp) {
  auto run = runFake("key a", [] {
    readKey();
    for (;;) keyWaiting();
  });
  EXPECT_TRUE(run.quit);
  EXPECT_GE(run.endUs, 10'000'000);
  EXPECT_LE(run.endUs, 10'002'000);
}

TEST(HeadlessEnd, PollLoopThatStillDrawsIsLeftToFinish) {
  // An animation polls for keys while it draws: as long as the screen keeps
  // changing the run goes on, and it ends ten seconds after the last change.
  auto run = runFake("key a", [] {
    readKey();
    for (;;) {
      if (nowUs() < 30'000'000 && nowUs() % 100'000 == 0) ++platform::screen().generation;
      keyWaiting();
    }
  });
  EXPECT_TRUE(run.quit);
  EXPECT_GE(run.endUs, 39'900'000);
  EXPECT_LE(run.endUs, 40'002'000);
}

TEST(HeadlessEnd, CleanupAfterTheEndNeitherWaitsNorHangs) {
  int64_t afterCleanupUs = -1;
  bool readThrewAgain = false;
  auto run = runFake("key a", [&] {
    try {
      for (;;) readKey();
    } catch (const platform::QuitRequest &) {
      delayMs(500);  // the program's own way out, as a confirmed exit
      afterCleanupUs = nowUs();
      try {
        readKey();
      } catch (const platform::QuitRequest &) {
        readThrewAgain = true;
      }
    }
  });
  EXPECT_FALSE(run.quit);
  EXPECT_EQ(afterCleanupUs, 0);
  EXPECT_TRUE(readThrewAgain);
}

TEST(HeadlessEnd, ClockLimitEndsTheRun) {
  platform::Options o;
  o.maxMs = 5000;
  auto run = runFake(o, [] {
    for (;;) delayMs(700);
  });
  EXPECT_TRUE(run.quit);
  EXPECT_EQ(run.endUs, 5'000'000);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().ev, "exit");
  EXPECT_EQ(run.log.back().t, 5000);

  // Also while the script still has keys to come.
  o.keys = "wait 10000; key a";
  auto blocked = runFake(o, [] { readKey(); });
  EXPECT_TRUE(blocked.quit);
  EXPECT_EQ(blocked.endUs, 5'000'000);
  EXPECT_TRUE(blocked.keys().empty());
}

TEST(HeadlessLog, EveryLineCarriesTimeAndEvent) {
  const testing_support::ScratchDir scratch("headless");
  const std::string &dir = scratch.path();
  platform::Options o;
  o.keys = "key x";
  o.log = dir + "/log.jsonl";
  uint8_t clip[1] = {0xFF};
  auto run = runFake(o, [&] {
    readKey();
    platform::sound(440);
    platform::sound(18);  // too low for the timer: ignored, not logged
    platform::sound(19);
    delayMs(250);
    platform::nosound();
    host().playLevels(clip, 1);
    host().logEvent("clip", {{"name", "A"}});
  });
  EXPECT_FALSE(run.quit);
  std::vector<std::string> evs;
  for (const auto &l : run.log) evs.push_back(l.ev);
  EXPECT_EQ(evs,
            (std::vector<std::string>{"key", "tone", "tone", "wait", "nosound", "clip", "exit"}));
  ASSERT_EQ(run.log.size(), 7u);
  EXPECT_EQ(run.log[0].num("code"), 'x');
  EXPECT_EQ(run.log[1].num("hz"), 440);
  EXPECT_EQ(run.log[2].num("hz"), 19);
  EXPECT_EQ(run.log[3].num("ms"), 250);
  EXPECT_EQ(run.log[3].t, 0);
  EXPECT_EQ(run.log[4].t, 250);
  EXPECT_DOUBLE_EQ(run.log[5].t, 250.483);
  EXPECT_EQ(run.log[5].fields.at("name"), "A");
  EXPECT_EQ(run.log[6].num("status"), 0);

  std::ifstream in(o.log);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("{\"t\":250.483,\"ev\":\"clip\",\"name\":\"A\"}\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"t\":250,\"ev\":\"nosound\"}\n"), std::string::npos) << text;
}

// A 640x350 EGA screen in 16 vertical stripes of 40 pixels, colour = stripe.
void paintStripes(platform::Framebuffer &fb) {
  fb.width = 640;
  fb.height = 350;
  fb.colours = 16;
  fb.monochrome = false;
  fb.bkcolor = 0;
  fb.pixels.assign(640 * 350, 0);
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) fb.pixels[y * 640 + x] = static_cast<uint8_t>(x / 40);
  ++fb.generation;
}

struct Outputs {
  platform::RgbImage png;
  platform::GreyImage pgm;
};

Outputs runAndCapture(const std::function<void()> &program) {
  const testing_support::ScratchDir scratch("headless");
  const std::string &dir = scratch.path();
  platform::Options o;
  o.screenshot = dir + "/shot.png";
  o.dumpIndexed = dir + "/dump.pgm";
  runFake(o, program);
  platform::screen() = platform::Framebuffer{};
  Outputs out;
  std::string error;
  EXPECT_TRUE(platform::readPng(o.screenshot, &out.png, &error)) << error;
  EXPECT_TRUE(platform::readPgm(o.dumpIndexed, &out.pgm, &error)) << error;
  return out;
}

uint32_t rgbAt(const platform::RgbImage &im, int x, int y) {
  const size_t i = 3 * (static_cast<size_t>(y) * im.width + x);
  return (uint32_t{im.rgb[i]} << 16) | (uint32_t{im.rgb[i + 1]} << 8) | im.rgb[i + 2];
}

TEST(HeadlessOutputs, ScreenshotShowsColoursAndDumpStoresIndices) {
  auto out = runAndCapture([] {
    paintStripes(platform::screen());
    platform::screen().bkcolor = 1;  // background blue: what index 0 shows
  });
  ASSERT_EQ(out.pgm.width, 640);
  ASSERT_EQ(out.pgm.height, 350);
  for (int stripe = 0; stripe < 16; ++stripe)
    EXPECT_EQ(out.pgm.grey[349 * 640 + stripe * 40 + 39], stripe);
  ASSERT_EQ(out.png.width, 640);
  ASSERT_EQ(out.png.height, 350);
  EXPECT_EQ(rgbAt(out.png, 0, 0), 0x0000AAu);      // index 0 shows the background colour
  EXPECT_EQ(rgbAt(out.png, 40, 10), 0x0000AAu);    // 1 blue
  EXPECT_EQ(rgbAt(out.png, 160, 349), 0xAA0000u);  // 4 red
  EXPECT_EQ(rgbAt(out.png, 240, 5), 0xAA5500u);    // 6 brown
  EXPECT_EQ(rgbAt(out.png, 639, 0), 0xFFFFFFu);    // 15 white
}

TEST(HeadlessOutputs, ScreenAsLastShownSurvivesClosingGraphics) {
  auto out = runAndCapture([] {
    paintStripes(platform::screen());
    host().closeScreen();
    platform::screen() = platform::Framebuffer{};  // graphics closed
  });
  ASSERT_EQ(out.pgm.width, 640);
  EXPECT_EQ(out.pgm.grey[100 * 640 + 600], 15);
  EXPECT_EQ(rgbAt(out.png, 600, 100), 0xFFFFFFu);
}

TEST(HeadlessOutputs, AudioHoldsEverythingTheSpeakerPlayed) {
  const testing_support::ScratchDir scratch("headless");
  const std::string &dir = scratch.path();
  platform::Options o;
  o.audio = dir + "/run.wav";
  runFake(o, [] {
    platform::sound(440);
    delayMs(1000);
    platform::nosound();
    delayMs(500);
  });
  std::vector<int16_t> pcm;
  int rate = 0;
  ASSERT_TRUE(platform::readWav16Mono(o.audio, &pcm, &rate));
  EXPECT_EQ(rate, 48000);
  EXPECT_NEAR(static_cast<double>(pcm.size()), 72000.0, 48.0);  // 1.5 s
  // A 440 Hz square wave crosses zero about 880 times a second.
  int crossings = 0;
  double loud = 0, quiet = 0;
  for (size_t i = 4800; i < 43200 && i < pcm.size(); ++i) {
    if ((pcm[i - 1] < 0) != (pcm[i] < 0)) ++crossings;
    loud = std::max(loud, std::abs(static_cast<double>(pcm[i])));
  }
  for (size_t i = 60000; i < pcm.size(); ++i)
    quiet = std::max(quiet, std::abs(static_cast<double>(pcm[i])));
  EXPECT_NEAR(crossings, 704, 20);
  EXPECT_GT(loud, 3000);
  EXPECT_LT(quiet, loud / 20);
}

// Every output file is checked before the program runs: a folder that is
// missing (or a path that is a folder) is refused with a message naming it.
TEST(HeadlessOutputs, AnOutputThatCannotBeWrittenIsRefusedAtStart) {
  const testing_support::ScratchDir scratch("headless");
  for (const std::string &bad : {scratch.file("missing/out"), scratch.path()}) {
    for (std::string platform::Options::*field :
         {&platform::Options::screenshot, &platform::Options::dumpIndexed,
          &platform::Options::audio, &platform::Options::log}) {
      platform::Options o;
      o.headless = true;
      o.*field = bad;
      std::string error;
      EXPECT_FALSE(platform::makeHeadlessHost(o, &error)) << bad;
      EXPECT_NE(error.find("cannot write the"), std::string::npos) << error;
      EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
  }
}

// An output that fails as it is written at the end turns a successful run
// into status 2; a failed run keeps its own status. (The file passes the
// check at start and is then made a folder, which cannot be written.)
TEST(HeadlessOutputs, AWriteFailureAtTheEndIsANonZeroStatus) {
  for (std::string platform::Options::*field :
       {&platform::Options::screenshot, &platform::Options::dumpIndexed,
        &platform::Options::audio}) {
    for (int status : {0, 1}) {
      const testing_support::ScratchDir scratch("headless");
      platform::Options o;
      o.headless = true;
      o.*field = scratch.file("out");
      std::string error;
      auto h = platform::makeHeadlessHost(o, &error);
      ASSERT_TRUE(h) << error;
      std::filesystem::remove(o.*field);
      std::filesystem::create_directory(o.*field);
      platform::setHost(h.get());
      int d = bgi::EGA, m = bgi::EGAHI;
      bgi::initgraph(&d, &m, "");
      EXPECT_EQ(h->finish(status), status == 0 ? 2 : status);
      bgi::closegraph();
      platform::setHost(nullptr);
    }
  }
}

// The check at start leaves nothing beside the outputs but the log and the
// sound, written as the run goes under their temporary names; a host that ends without
// finishing (the program killed by an error) leaves nothing at all.
TEST(HeadlessOutputs, ARunThatNeverFinishedLeavesNoFileBehind) {
  const testing_support::ScratchDir scratch("headless");
  auto entries = [&scratch] {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(scratch.path()))
      names.push_back(e.path().filename().string());
    return names;
  };
  platform::Options o;
  o.headless = true;
  o.log = scratch.file("run.jsonl");
  o.screenshot = scratch.file("shot.png");
  o.dumpIndexed = scratch.file("shot.pgm");
  o.audio = scratch.file("run.wav");
  std::string error;
  auto h = platform::makeHeadlessHost(o, &error);
  ASSERT_TRUE(h) << error;
  // The log and the sound, each under a temporary name of its own.
  std::vector<std::string> names = entries();
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind("run.jsonl.part", 0), 0u) << names[0];
  EXPECT_EQ(names[1].rfind("run.wav.part", 0), 0u) << names[1];
  h->logEvent("key", {{"code", 97}});
  h.reset();
  EXPECT_TRUE(entries().empty());
}

TEST(HeadlessHost, DisplayComesFromTheOptions) {
  platform::Options o;
  o.headless = true;
  std::string error;
  EXPECT_EQ(platform::makeHeadlessHost(o, &error)->display(), platform::Display::Vga);
  o.display = platform::Display::Herc;
  EXPECT_EQ(platform::makeHeadlessHost(o, &error)->display(), platform::Display::Herc);
  EXPECT_TRUE(platform::makeHeadlessHost(o, &error)->openScreen());
}

}  // namespace
