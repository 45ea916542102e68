// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's sound after a stall of its audio device (the program
// stopped and continued, a device that took nothing for a while): what was
// asked for before the stall is passed over for the stall's length, so the
// sound keeps step with the program instead of running on late.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/audio_clock.h"
#include "platform/hosts/hosts.h"
#include "support/scratch.h"

namespace {

TEST(AudioStall, TheGeneratorMovesOnOverAStallUpToTheLongestClip) {
  using platform::audioStallSkipUs;
  const int64_t now = 2'000'000, end = 500'000;
  const int64_t lined = end - now + platform::kAudioMarginUs;
  EXPECT_EQ(audioStallSkipUs(lined + 400'000, false, now, end), 0) << "not anchored yet";
  EXPECT_EQ(audioStallSkipUs(lined, true, now, end), 0);
  EXPECT_EQ(audioStallSkipUs(lined + 100'000, true, now, end), 0) << "jitter and drift slew";
  EXPECT_EQ(audioStallSkipUs(lined - 5'000'000, true, now, end), 0) << "the device ahead";
  EXPECT_EQ(audioStallSkipUs(lined + 10'000'000, true, now, end), 10'000'000);
  EXPECT_EQ(audioStallSkipUs(lined + 3'600'000'000, true, now, end), platform::kAudioLongestSkipUs);
}

std::vector<int16_t> readPcm(const std::string &path) {
  std::vector<int16_t> pcm;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    int16_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 2, 4096, f)) > 0) pcm.insert(pcm.end(), buf, buf + n);
    std::fclose(f);
  }
  return pcm;
}

// A 1.5 s buzz, and the device held for 0.8 s in its middle (its lock, as a
// stopped process holds it): SDL's disk driver writes what the device took,
// which holds 0.7 s of the buzz, not all of it played late.
TEST(AudioStall, AClipAskedForBeforeAStallEndsOnTime) {
  const testing_support::ScratchDir scratch("audio-stall");
  const std::string path = scratch.file("audio.raw");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  platform::Options options;
  options.window = true;
  std::string error;
  auto host = platform::makeWindowHost(options, &error);
  ASSERT_TRUE(host) << error;
  platform::setHost(host.get());
  // A moment of silence opens the device; its id is found on this thread,
  // since SDL keeps the error of a wrong id in a text of the asking thread,
  // which a short-lived thread would leave behind unfreed.
  std::vector<uint8_t> silence(100, 0x00);
  host->playLevels(silence.data(), silence.size());
  const char *driver = SDL_GetCurrentAudioDriver();
  const bool disk = driver && SDL_strcmp(driver, "disk") == 0;
  SDL_AudioDeviceID device = 0;
  for (SDL_AudioDeviceID id = 2; id < 16 && !device; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) device = id;
  if (disk && device) {
    std::vector<uint8_t> clip(3108);  // 1.5 s of a 259 Hz buzz
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = (i / 4) % 2 ? 0xFF : 0x00;
    std::thread stall([device] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_LockAudioDevice(device);
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      SDL_UnlockAudioDevice(device);
    });
    host->playLevels(clip.data(), clip.size());
    stall.join();
    host->waitUntil(host->nowUs() + 800'000, false);
  }
  host->finish(0);
  platform::setHost(nullptr);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  if (!disk) GTEST_SKIP() << "SDL built without its disk audio driver";
  ASSERT_NE(device, 0u) << "the audio device was not found";

  const std::vector<int16_t> pcm = readPcm(path);
  size_t first = pcm.size(), last = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    if (std::abs(int(pcm[i])) <= 3000) continue;
    first = std::min(first, i);
    last = i;
  }
  ASSERT_LT(first, last) << "the buzz was heard";
  const double heardMs = double(last - first) / 48.0;
  // 700 ms after the stall's 800 are passed over; played late it was 1500.
  // (A busy machine that holds the disk driver up stalls it more, which
  // only shortens what it took.)
  EXPECT_LT(heardMs, 1100) << "the buzz ran on after the stall";
  EXPECT_GT(heardMs, 100);
}

}  // namespace
