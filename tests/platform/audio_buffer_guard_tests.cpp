// SPDX-License-Identifier: GPL-3.0-or-later
// When the window host's audio device gets a larger buffer: only after the
// device ran out of sound again and again while something sounded.
#include <gtest/gtest.h>

#include "platform/hosts/audio_buffer_guard.h"

namespace {

using platform::AudioBufferGuard;
using platform::kAudioFirstFrames;
using platform::kAudioLargestFrames;

// A device at 48 kHz asking for one buffer after another. Host time minus
// device time starts at 4 ms; each gap (the device ran out) adds to it for
// good, jitter only for the one callback.
struct Device {
  AudioBufferGuard guard;
  int64_t takenUs = 0;
  int64_t lagUs = 4000;
  int grew = 0;

  int64_t bufferUs() const { return int64_t(guard.frames()) * 1000000 / 48000; }

  // One callback; returns whether it grew the buffer.
  bool call(int64_t jitterUs = 0, bool sounding = true) {
    const bool g = guard.callback(takenUs + lagUs + jitterUs, takenUs, bufferUs(), sounding);
    takenUs += bufferUs();
    grew += g;
    return g;
  }
  // The host opened the device again with the larger buffer, at a rest.
  void reopen() {
    ASSERT_TRUE(guard.wantsLarger());
    guard.opened(guard.frames());
    lagUs += 1000000;
    call();  // the new device's first callback
  }
  // The device ran dry for gapUs before this callback.
  bool callAfterGap(int64_t gapUs, bool sounding = true) {
    lagUs += gapUs;
    return call(0, sounding);
  }
  // Sound for about ms, callbacks on time.
  void play(int64_t ms) {
    for (int64_t t = 0; t < ms * 1000; t += bufferUs()) call();
  }
};

TEST(AudioBufferGuard, StartsSmallAndKeepsItWithJitterAndDrift) {
  Device d;
  EXPECT_EQ(d.guard.frames(), 128);
  // Ten minutes of callbacks, now and then up to 4 ms late (more than the
  // 2.67 ms buffer, less than it and the slack), while the device's clock
  // runs slow by 900 parts in a million (far more than real clocks drift;
  // without the allowance for it the band would leave its floor every 5 s).
  const int64_t jitter[] = {0, 4000, 0, 1200, 2500, 0, 3900, 300, 0, 1900};
  for (int i = 0; i < 600 * 375; ++i) {
    d.lagUs = 4000 + int64_t(i) * 24 / 10;  // 2.4 us more every 2.67 ms
    d.call(jitter[i % 10]);
  }
  EXPECT_EQ(d.grew, 0);
  EXPECT_EQ(d.guard.frames(), 128);
}

TEST(AudioBufferGuard, RepeatedGapsInSoundDoubleTheBufferUpToTheLargest) {
  Device d;
  // Gaps of 5 ms (late by more than a 2.67 ms buffer and the 2 ms slack).
  d.play(1000);
  EXPECT_FALSE(d.callAfterGap(5000));
  d.play(5000);
  EXPECT_FALSE(d.callAfterGap(5000));
  d.play(5000);
  EXPECT_TRUE(d.callAfterGap(5000)) << "the third within 30 s";
  EXPECT_EQ(d.guard.frames(), 256);
  // Until the device is opened again, more gaps ask for nothing more.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(d.callAfterGap(5000));
    d.play(1000);
  }
  EXPECT_EQ(d.guard.frames(), 256);
  d.reopen();
  EXPECT_FALSE(d.guard.wantsLarger());
  // Each gap counts once: the callbacks after it are on time again.
  d.play(60000);
  EXPECT_EQ(d.grew, 1);
  // At 256 frames (5.33 ms) a 5 ms gap is within a buffer and the slack...
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(d.callAfterGap(5000));
    d.play(1000);
  }
  EXPECT_EQ(d.guard.frames(), 256);
  // ...but not a 20 ms one, which 1024 frames (21.3 ms) would have bridged.
  for (int size : {512, 1024}) {
    for (int i = 0; i < 3; ++i) {
      d.callAfterGap(20000);
      d.play(1000);
    }
    EXPECT_EQ(d.guard.frames(), size);
    d.reopen();
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(d.callAfterGap(50000));
    d.play(1000);
  }
  EXPECT_EQ(d.guard.frames(), kAudioLargestFrames);
  EXPECT_EQ(d.grew, 3);
}

TEST(AudioBufferGuard, GapsInSilenceOrFarApartAreNotCounted) {
  Device d;
  for (int i = 0; i < 20; ++i) {
    d.callAfterGap(8000, /*sounding=*/false);
    d.play(100);
  }
  EXPECT_EQ(d.guard.frames(), kAudioFirstFrames) << "silence running out is not heard";
  for (int i = 0; i < 10; ++i) {
    d.callAfterGap(8000);
    d.play(16000);  // two in any 30 s, never three
  }
  EXPECT_EQ(d.guard.frames(), kAudioFirstFrames);
  d.callAfterGap(8000);
  d.play(1000);
  EXPECT_EQ(d.guard.frames(), kAudioFirstFrames);
  d.callAfterGap(8000);
  EXPECT_EQ(d.guard.frames(), 256) << "now three within 30 s";
}

TEST(AudioBufferGuard, StallsNoBufferBridgesAreNotCounted) {
  Device d;
  // The whole machine stalled for 30 ms, more than 1024 frames and the slack:
  // a larger buffer would not have helped, and costs every key its wait.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(d.callAfterGap(30000));
    d.play(500);
  }
  EXPECT_EQ(d.guard.frames(), kAudioFirstFrames);
  EXPECT_FALSE(d.guard.wantsLarger());
}

TEST(AudioBufferGuard, TakesTheBufferTheDeviceGave) {
  Device d;
  d.guard.opened(200);  // asked for 128
  d.call();
  EXPECT_EQ(d.guard.frames(), 200);
  EXPECT_FALSE(d.guard.wantsLarger()) << "no opening again for it";
  for (int i = 0; i < 3; ++i) {
    d.callAfterGap(8000);
    d.play(1000);
  }
  EXPECT_EQ(d.guard.frames(), 400);
}

TEST(AudioBufferGuard, ARestIsNotAGap) {
  Device d;
  for (int i = 0; i < 10; ++i) {
    d.play(500);
    // The device rested (here only 10 ms, a jump a larger buffer would have
    // bridged), playing silence of its own, and the next sound started it again.
    d.lagUs += 10000;
    d.guard.restart();
    d.call();
  }
  EXPECT_EQ(d.grew, 0);
  // Without the restart the same jump is a gap.
  for (int i = 0; i < 3; ++i) {
    d.play(500);
    d.callAfterGap(10000);
  }
  EXPECT_EQ(d.grew, 1);
}

}  // namespace
