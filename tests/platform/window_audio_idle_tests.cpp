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
