// SPDX-License-Identifier: GPL-3.0-or-later
// The frame-paced wait of the window and browser hosts (wait_loop.h), on a
// host whose clock moves only when it sleeps or presents.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/hosts/wait_loop.h"
#include "platform/keyboard.h"

namespace {

struct Sleep {
  int64_t now, wakeUs;
  bool inputOnly;
  bool operator==(const Sleep &o) const {
    return std::tie(now, wakeUs, inputOnly) == std::tie(o.now, o.wakeUs, o.inputOnly);
  }
};

std::ostream &operator<<(std::ostream &out, const Sleep &s) {
  return out << "{" << s.now << ", " << s.wakeUs << ", " << s.inputOnly << "}";
}

struct FakeSteps {
  int64_t clock = 0;
  int64_t frameUs = 16667;
  int64_t lastPresentUs = INT64_MIN / 2;
  int64_t moveEveryUs = 0;  // the pointer moves this often, each move ending a sleep
  bool dirty = false;       // the screen changed since it was shown
  int64_t presentCostUs = 0;
  int64_t timerUs = INT64_MAX;  // a timer of the host's own, cleared once due
  int yieldsLeft = 0;
  int keyAtSleep = -1;  // the sleep during which a key comes (it ends the sleep 1 ms in)
  int tends = 0;
  std::vector<int64_t> presents;
  std::vector<Sleep> sleeps;

  int64_t tend() {
    ++tends;
    if (clock >= timerUs) timerUs = INT64_MAX;
    return clock;
  }
  int64_t nowUs() { return clock; }
  bool presentWanted() { return dirty; }
  int64_t nextFrameUs() { return lastPresentUs + frameUs; }
  void present() {
    presents.push_back(clock);
    dirty = false;
    clock += presentCostUs;
    lastPresentUs = clock;
  }
  bool yieldWhenDue(int64_t) { return yieldsLeft-- > 0; }
  int64_t wakeUs(int64_t, int64_t atUs) { return std::min(atUs, timerUs); }
  void sleep(int64_t now, int64_t wakeUs, bool inputOnly) {
    sleeps.push_back({now, wakeUs, inputOnly});
    if (int(sleeps.size()) - 1 == keyAtSleep) {
      platform::typeAhead().push(platform::KeyStroke{'a', 0x1E});
      clock += 1000;
    } else if (moveEveryUs > 0 && clock + moveEveryUs < wakeUs) {
      clock += moveEveryUs;
      dirty = true;
    } else if (wakeUs == INT64_MAX || sleeps.size() > 100) {
      throw std::runtime_error("a sleep that nothing ends");
    } else {
      clock = std::max(clock, wakeUs);
    }
  }
};

class WaitLoop : public ::testing::Test {
 protected:
  void SetUp() override { platform::typeAhead().clear(); }
  void TearDown() override { platform::typeAhead().clear(); }
};

// A pointer that moves all the time is shown once a frame, not at every
// move, and the wait ends at its deadline, not at a frame.
TEST_F(WaitLoop, PresentsAtMostOnceAFrameAndEndsAtTheDeadline) {
  FakeSteps steps;
  steps.dirty = true;
  steps.moveEveryUs = 5000;
  platform::waitFramePaced(steps, 50000, false);
  EXPECT_EQ(steps.presents, (std::vector<int64_t>{0, 16667, 33334}));
  EXPECT_EQ(steps.clock, 50000);
}

// The time a present takes counts towards the deadline: a wait it has used
// up ends without a sleep.
TEST_F(WaitLoop, APresentThatOverrunsTheDeadlineEndsTheWait) {
  FakeSteps steps;
  steps.dirty = true;
  steps.presentCostUs = 5000;
  platform::waitFramePaced(steps, 3000, false);
  EXPECT_EQ(steps.presents, (std::vector<int64_t>{0}));
  EXPECT_TRUE(steps.sleeps.empty());
  EXPECT_EQ(steps.clock, 5000);
}

// One change is shown at once and then nothing more: the wait sleeps
// through to the deadline, waking early only for the host's own timer.
TEST_F(WaitLoop, ShowsAChangeOnceAndWakesForTheHostsOwnTimer) {
  FakeSteps steps;
  steps.dirty = true;
  steps.timerUs = 20000;
  platform::waitFramePaced(steps, 50000, false);
  EXPECT_EQ(steps.presents, (std::vector<int64_t>{0}));
  EXPECT_EQ(steps.sleeps, (std::vector<Sleep>{{0, 20000, false}, {20000, 50000, false}}));
  EXPECT_EQ(steps.clock, 50000);
}

// A change that comes within a frame of the last present waits for the
// next frame rather than going out at once.
TEST_F(WaitLoop, AChangeSoonAfterAPresentWaitsForTheNextFrame) {
  FakeSteps steps;
  steps.lastPresentUs = -4000;
  steps.dirty = true;
  platform::waitFramePaced(steps, 40000, false);
  EXPECT_EQ(steps.presents, (std::vector<int64_t>{12667}));
  EXPECT_EQ(steps.sleeps, (std::vector<Sleep>{{0, 12667, false}, {12667, 40000, false}}));
}

// A key ends a wait that wakes on keys, whatever its deadline; a wait for
// input alone (no deadline, no timer of the host's) is the one that sleeps
// as a prompt; a wait that does not wake on keys lets them wait for later.
TEST_F(WaitLoop, AKeyEndsAWaitThatWakesOnKeysAndOnlyAnEndlessOneIsAPrompt) {
  struct Case {
    int64_t deadlineUs;
    bool wakeOnKey;
    int64_t timerUs;
    std::vector<Sleep> sleeps;
    int64_t endUs;
  };
  const Case cases[] = {
      {INT64_MAX, true, INT64_MAX, {{0, INT64_MAX, true}}, 1000},
      {INT64_MAX, true, 30000, {{0, 30000, false}}, 1000},
      {50000, true, INT64_MAX, {{0, 50000, false}}, 1000},
      {50000, false, INT64_MAX, {{0, 50000, false}, {1000, 50000, false}}, 50000},
  };
  for (const Case &c : cases) {
    platform::typeAhead().clear();
    FakeSteps steps;
    steps.timerUs = c.timerUs;
    steps.keyAtSleep = 0;
    platform::waitFramePaced(steps, c.deadlineUs, c.wakeOnKey);
    EXPECT_EQ(steps.sleeps, c.sleeps) << c.deadlineUs << " " << c.wakeOnKey;
    EXPECT_EQ(steps.clock, c.endUs) << c.deadlineUs << " " << c.wakeOnKey;
  }
  // A key typed before the wait ends it at once.
  platform::typeAhead().clear();
  platform::typeAhead().push(platform::KeyStroke{'a', 0x1E});
  FakeSteps steps;
  platform::waitFramePaced(steps, INT64_MAX, true);
  EXPECT_TRUE(steps.sleeps.empty());
}

// A wait that is due goes round again for as long as the host yields (the
// browser giving itself a turn), taking in what came meanwhile each time.
TEST_F(WaitLoop, ADueWaitGoesRoundAgainWhileTheHostYields) {
  FakeSteps steps;
  steps.yieldsLeft = 2;
  platform::waitFramePaced(steps, 0, false);
  EXPECT_EQ(steps.tends, 3);
  EXPECT_TRUE(steps.sleeps.empty());
}

}  // namespace
