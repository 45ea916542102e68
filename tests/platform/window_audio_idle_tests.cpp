// SPDX-License-Identifier: GPL-3.0-or-later
// When the window's audio device rests and wakes.
#include <gtest/gtest.h>

#include "platform/hosts/window_audio_idle.h"

namespace {

using platform::AudioIdle;

// Buffers of 5 ms; rest after 250 ms of silent sound.
TEST(AudioIdle, RestsOnlyAfterEnoughSilentSound) {
  AudioIdle idle(250000);
  EXPECT_FALSE(idle.shouldRest()) << "nothing rendered yet";
  idle.rendered(false, 5000);
  for (int i = 0; i < 49; ++i) idle.rendered(true, 5000);
  EXPECT_FALSE(idle.shouldRest());
  idle.rendered(false, 5000);  // a sound: the silence counts from the start again
  for (int i = 0; i < 49; ++i) idle.rendered(true, 5000);
  EXPECT_FALSE(idle.shouldRest());
  idle.rendered(true, 5000);
  EXPECT_TRUE(idle.shouldRest());
  idle.rest();
  EXPECT_TRUE(idle.resting());
  EXPECT_FALSE(idle.shouldRest()) << "already resting";
}

TEST(AudioIdle, ASoundWakesARestingDeviceOnly) {
  AudioIdle idle(250000);
  for (int i = 0; i < 60; ++i) idle.rendered(true, 5000);
  ASSERT_TRUE(idle.shouldRest());
  EXPECT_FALSE(idle.wake()) << "running: nothing to start";
  // The silence before the request no longer counts, however late the next
  // callback comes, so a sound asked for is not paused before it is heard.
  EXPECT_FALSE(idle.shouldRest());
  idle.rendered(true, 5000);  // the first buffer, before the sound is due
  EXPECT_FALSE(idle.shouldRest());
  for (int i = 0; i < 50; ++i) idle.rendered(true, 5000);
  ASSERT_TRUE(idle.shouldRest());
  idle.rest();
  EXPECT_TRUE(idle.wake());
  EXPECT_FALSE(idle.resting());
  EXPECT_FALSE(idle.wake());
  EXPECT_FALSE(idle.shouldRest()) << "woken: no silence rendered since";
}

}  // namespace

namespace {

// When a sound tries to open the audio device (none being open).
TEST(AudioOpen, FirstSoundThenANewDeviceOrARetryAWhileAfterALossOrAfterARest) {
  constexpr int64_t kRetry = platform::kAudioRetryUs;
  const struct {
    const char *why;
    bool tried, added, lost, rested;
    int64_t lastUs, nowUs;
    bool open;
  } cases[] = {
      {"the first sound", false, false, false, false, 0, 0, true},
      {"no device at first: not asked again", true, false, false, false, 0, 100 * kRetry, false},
      {"a new device reported", true, true, false, false, 0, 1, true},
      {"lost just now", true, false, true, false, 5000, 5000 + kRetry - 1, false},
      {"lost a while ago", true, false, true, false, 5000, 5000 + kRetry, true},
      {"lost, and a new device reported", true, true, true, false, 5000, 5001, true},
      {"closed at a rest just now", true, false, false, true, 5000, 5000, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::audioOpenDue(c.tried, c.added, c.lost, c.rested, c.lastUs, c.nowUs), c.open)
        << c.why;
}

// When a paused device is closed: a real-time one, after two seconds at rest.
TEST(AudioClose, ARealTimeDeviceAtRestForTwoSeconds) {
  constexpr int64_t kClose = platform::kAudioCloseAfterUs;
  const struct {
    const char *why;
    bool resting, realTime;
    int64_t nowUs;
    bool close;
  } cases[] = {
      {"running", false, true, 10 * kClose, false},
      {"resting, not long enough", true, true, 7000 + kClose - 1, false},
      {"resting long enough", true, true, 7000 + kClose, true},
      {"a file output stays open", true, false, 7000 + 10 * kClose, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::audioCloseDue(c.resting, c.realTime, 7000, c.nowUs), c.close) << c.why;
}

}  // namespace

namespace {

// Whether a sound starts afresh with the next buffer (after a tenth of a
// second of silence) or keeps its time against the sound before it.
TEST(QuietRun, ASoundAfterATenthOfSilenceIsFresh) {
  constexpr int64_t kBuffer = 5000;  // 5 ms buffers
  platform::QuietRun run;
  auto quiet = [&](int buffers) {
    for (int i = 0; i < buffers; ++i) run.rendered(true, kBuffer);
  };
  quiet(19);
  EXPECT_FALSE(run.asked(true, false)) << "95 ms of silence";
  quiet(1);
  EXPECT_TRUE(run.asked(true, false)) << "100 ms of silence";
  EXPECT_FALSE(run.asked(true, false)) << "at once after a fresh sound";
  quiet(20);
  EXPECT_FALSE(run.asked(false, false)) << "the speaker still sounds";
  run.rendered(false, kBuffer);
  quiet(19);
  EXPECT_FALSE(run.asked(true, false)) << "a sound rendered restarts the count";
  quiet(1);
  EXPECT_TRUE(run.asked(true, false));
  run.rendered(false, kBuffer);
  quiet(10);
  EXPECT_FALSE(run.asked(true, true)) << "50 ms of silence, the device woken";
  quiet(15);
  EXPECT_FALSE(run.asked(true, false)) << "a wake restarts the count too: 75 ms since";
}

}  // namespace
