// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own clock on a host whose clock is real: waits that
// oversleep, and time spent working between waits, are taken out of the next
// paced step instead of being added to the program's pace.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/speaker.h"
#include "platform/timing.h"
#include "support/fake_host.h"

namespace {

using testing_support::FakeHost;

// A fake host that behaves like a real one: every wait that runs to its
// deadline wakes `lateUs` after it, as timers and event waits do.
class LateHost : public FakeHost {
 public:
  explicit LateHost(int64_t lateUs) : lateUs_(lateUs) {}
  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    const bool sleeps = nowUs() < deadlineUs;
    FakeHost::waitUntil(deadlineUs, wakeOnKey);
    if (sleeps && nowUs() >= deadlineUs && deadlineUs != INT64_MAX) setNowUs(nowUs() + lateUs_);
  }
  // Real time spent on work between waits (drawing, presenting).
  void work(int64_t us) { setNowUs(nowUs() + us); }

 private:
  int64_t lateUs_;
};

class Timeline : public ::testing::Test {
 protected:
  explicit Timeline(int64_t lateUs = 700) : host_(lateUs) { platform::setHost(&host_); }
  ~Timeline() override {
    platform::setDrawingSpeed(1.0);
    platform::setHost(nullptr);
  }
  LateHost host_;
};

// Many short waits, each woken late: the lateness is made up by the next
// wait, so the whole takes its length plus one lateness, not a lateness each.
TEST_F(Timeline, ShortWaitsThatOversleepKeepThePace) {
  for (int i = 0; i < 100; ++i) platform::delayMs(3);
  EXPECT_GE(host_.nowUs(), 300'000);
  EXPECT_LE(host_.nowUs(), 300'000 + 700);
}

// Drawing time charged with real work done meanwhile: the work is part of
// the drawing time, not added to it.
TEST_F(Timeline, WorkWhileDrawingCountsAgainstThePace) {
  platform::delayMs(1);
  for (int i = 0; i < 50; ++i) {
    host_.work(1000);
    platform::chargeDrawing(2000);
  }
  platform::settleDrawing();
  EXPECT_GE(host_.nowUs(), 101'000);
  EXPECT_LE(host_.nowUs(), 101'000 + 700);
}

// A clip is heard whole from when it starts; the lateness of the host that
// played it is made up by the step after it.
TEST_F(Timeline, ClipsTakeTheirLengthOnTheProgramsClock) {
  const std::vector<uint8_t> clip(2072, 0x55);  // about 1 s
  const int64_t length = platform::levelsDurationUs(clip.size());
  platform::delayMs(5);
  host_.work(2000);  // the host started the clip a little late
  platform::playLevels(clip.data(), clip.size());
  platform::delayMs(100);
  EXPECT_EQ(platform::timelineUs(), 5'000 + length + 100'000);
  EXPECT_LE(host_.nowUs(), 5'000 + length + 100'000 + 700);
}

// Input ends the program's step: a wait for a key, or a poll that a key cut
// short, goes on from the moment it came, whatever the clock said before.
TEST_F(Timeline, InputSetsTheProgramsClockToWhenItCame) {
  host_.typeAt(50, 'a');
  platform::delayMs(10);
  EXPECT_EQ(platform::readKey(), 'a');
  EXPECT_EQ(host_.nowUs(), 50'000);
  platform::delayMs(10);
  EXPECT_EQ(host_.nowUs(), 60'000 + 700);

  // The polls sleep in 1 ms slices on the program's clock. The key comes at
  // the end of a slice (where the host then oversleeps by 700 us), or in the
  // middle of one, after a clip of 13 bytes (6,276 us) has moved the slices
  // 276 us off the millisecond: the key then cuts that slice short.
  for (const bool midSlice : {false, true}) {
    SCOPED_TRACE(midSlice ? "key in the middle of a poll's sleep" : "key at its end");
    const int64_t keyMs = host_.nowUs() / 1000 + 100;
    if (midSlice) {
      const std::vector<uint8_t> clip(13, 0x55);
      ASSERT_EQ(platform::levelsDurationUs(clip.size()) % 1000, 276);
      platform::playLevels(clip.data(), clip.size());
    }
    host_.typeAt(keyMs, 'b');
    int polls = 0;
    while (!platform::keyWaiting()) ++polls;
    EXPECT_GT(polls, 0);
    EXPECT_EQ(platform::timelineUs(), keyMs * 1000);
    EXPECT_EQ(platform::readKey(), 'b');
  }
}

// A host that fell far behind (stalled, a tab in the background) is not made
// to rush through the lost time: the next step is measured from now.
TEST_F(Timeline, AHostFarBehindIsNotMadeToRush) {
  platform::delayMs(10);
  host_.work(platform::kMaxLagUs + 1);
  const int64_t before = host_.nowUs();
  platform::delayMs(20);
  EXPECT_EQ(host_.nowUs(), before + 20'000 + 700);

  // Behind by less than that, the next step makes it up.
  host_.work(30'000);
  const int64_t behind = host_.nowUs();
  platform::delayMs(20);
  EXPECT_EQ(host_.nowUs(), behind);  // due already: no wait at all
}

}  // namespace
