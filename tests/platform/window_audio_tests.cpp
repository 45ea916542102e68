// SPDX-License-Identifier: GPL-3.0-or-later
// The window's speaker on an audio output of the test's own: the output asks
// for its buffers on the test's clock, as a sound card would on its own, so
// what is heard when is judged exactly, however busy the machine is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/hosts/window_audio.h"
#include "platform/hosts/window_audio_idle.h"

namespace {

constexpr int kRate = 48000;
constexpr double kSamplesPerMs = kRate / 1000.0;

// What the output is and did, kept by the test (the speaker owns the output).
struct OutputState {
  bool available = true;  // a device to open
  bool realTime = true;   // a sound card rather than a file
  bool open = false, paused = true;
  int opens = 0;
  int frames = 0;
  platform::AudioOutput::Fill fill;
};

class FakeOutput final : public platform::AudioOutput {
 public:
  static constexpr uint32_t kId = 7;
  explicit FakeOutput(OutputState &state) : s_(state) {}
  bool open(int rateHz, int frames, Fill fill, Opened *opened) override {
    if (!s_.available) return false;
    s_.open = true;
    s_.paused = true;
    ++s_.opens;
    s_.frames = frames;
    s_.fill = std::move(fill);
    *opened = {rateHz, frames, s_.realTime};
    return true;
  }
  void pause(bool paused) override { s_.paused = paused; }
  void close() override {
    s_.open = false;
    s_.fill = nullptr;
  }
  bool is(uint32_t deviceId) const override { return s_.open && deviceId == kId; }

 private:
  OutputState &s_;
};

// The speaker and its output, with the host's part played by the test: a
// sound opens the output when it is due (as the window host does), and time
// passes a buffer at a time, each buffer asked for at its start and the
// speaker's rest looked at after it, as the host's waits do.
struct Speaker {
  OutputState out;
  int64_t now = 0;  // the host's clock, µs
  platform::WindowAudio audio{[this] { return now; }, std::make_unique<FakeOutput>(out)};
  std::vector<int16_t>
      heard;              // what the output played, from time 0; silence while paused or closed
  int64_t samples = 0;    // the device's clock, in samples played
  int64_t stalledUs = 0;  // how far the host's clock is ahead of the device's

  void ensure() {
    if (audio.shouldOpen()) audio.open();
  }
  void tone(int hz) {
    ensure();
    audio.tone(hz);
  }
  void levels(const std::vector<uint8_t> &clip) {
    ensure();
    audio.levels(now, clip.data(), clip.size());
  }
  // Plays for ms of the device's clock.
  void play(double ms) {
    const int64_t until = samples + int64_t(ms * kSamplesPerMs);
    while (samples < until) {
      const int frames = out.open ? out.frames : 128;
      now = stalledUs + samples * 1000000 / kRate;
      std::vector<int16_t> buffer(frames, 0);
      if (out.open && !out.paused) out.fill(buffer.data(), frames);
      heard.insert(heard.end(), buffer.begin(), buffer.end());
      samples += frames;
      now = stalledUs + samples * 1000000 / kRate;
      audio.restWhenSilent();
    }
  }
  // The device takes nothing for ms (the program stopped and continued, a
  // device held up) while the host's clock goes on.
  void stall(double ms) {
    stalledUs += int64_t(ms * 1000);
    now += int64_t(ms * 1000);
  }
  double heardMs() const { return heard.size() / kSamplesPerMs; }
};

bool loud(int16_t v) {
  return std::abs(int(v)) > 3000;
}

// The loud stretch of `heard` that starts at or after fromMs: its first and
// last loud sample, in ms (a stretch ends at 100 ms without a loud sample).
struct Stretch {
  double fromMs = -1, toMs = -1;
  double hz = 0;  // rising zero crossings over its middle half
};
Stretch loudAfter(const std::vector<int16_t> &heard, double fromMs) {
  Stretch s;
  size_t i = size_t(fromMs * kSamplesPerMs);
  while (i < heard.size() && !loud(heard[i])) ++i;
  if (i == heard.size()) return s;
  size_t last = i;
  for (size_t j = i; j < heard.size() && j < last + 100 * size_t(kSamplesPerMs); ++j)
    if (loud(heard[j])) last = j;
  s.fromMs = i / kSamplesPerMs;
  s.toMs = last / kSamplesPerMs;
  const size_t a = i + (last - i) / 4, b = last - (last - i) / 4;
  int crossings = 0;
  for (size_t j = a + 1; j < b; ++j) crossings += heard[j - 1] < 0 && heard[j] >= 0;
  s.hz = b > a ? crossings * double(kRate) / double(b - a) : 0;
  return s;
}

int peak(const std::vector<int16_t> &heard, double fromMs, double toMs) {
  int p = 0;
  for (size_t i = size_t(fromMs * kSamplesPerMs); i < heard.size() && i < toMs * kSamplesPerMs; ++i)
    p = std::max(p, std::abs(int(heard[i])));
  return p;
}

// 0.5 s of levels holding a 259 Hz buzz of 836 bytes (8 ticks of the
// 1,193,182 Hz timer a byte) from byte 100; the rest is the speaker at rest.
std::vector<uint8_t> buzzClip() {
  std::vector<uint8_t> clip(1036, 0xAA);
  for (size_t i = 100; i < 936; ++i) clip[i] = (i / 4) % 2 ? 0xFF : 0x00;
  return clip;
}
constexpr double kBuzzMs = 836 * 8 * 1000 / 16572.0;
constexpr double kBuzzHz = 1193182.0 / 72 / 64;
constexpr double kBufferMs = 128 / kSamplesPerMs;

// A tone, a pause, a clip, a rest of the device, and the clip again: each is
// heard a buffer or less after it was asked for, as long as it was asked
// for, at its pitch; the rest is silent to the last bit (the sound stops and
// starts from exact zeros: no click).
TEST(WindowAudio, SoundsAreHeardWhenAndAsLongAsTheyWereAskedFor) {
  Speaker sp;
  sp.play(100);
  EXPECT_EQ(sp.out.opens, 0) << "the device opens at the first sound";
  sp.tone(1000);
  sp.play(300);
  sp.audio.off();
  sp.play(200);
  const double clipAtMs = sp.heardMs();
  sp.levels(buzzClip());
  sp.play(500);
  sp.play(400);
  EXPECT_TRUE(sp.out.paused) << "silent for a while: the device rests";
  const double againAtMs = sp.heardMs();
  sp.levels(buzzClip());
  EXPECT_FALSE(sp.out.paused);
  sp.play(800);
  EXPECT_EQ(sp.out.opens, 1);

  const Stretch tone = loudAfter(sp.heard, 0);
  EXPECT_NEAR(tone.fromMs, 100, kBufferMs);
  // The off keeps its time against the tone: heard a buffer and the margin
  // (audio_clock.h) after it was asked for, where the tone, the first sound
  // after a silence, started with the next buffer.
  EXPECT_NEAR(tone.toMs - tone.fromMs, 300 + kBufferMs + 3, 2);
  EXPECT_NEAR(tone.hz, 1000, 10);
  const Stretch buzz = loudAfter(sp.heard, tone.toMs + 50);
  EXPECT_NEAR(buzz.fromMs, clipAtMs + 100 * 8 * 1000 / 16572.0, kBufferMs + 3);
  EXPECT_NEAR(buzz.toMs - buzz.fromMs, kBuzzMs, 2);
  EXPECT_NEAR(buzz.hz, kBuzzHz, 5);
  const Stretch again = loudAfter(sp.heard, buzz.toMs + 50);
  EXPECT_NEAR(again.fromMs, againAtMs + 100 * 8 * 1000 / 16572.0, kBufferMs);
  EXPECT_NEAR(again.toMs - again.fromMs, kBuzzMs, 2);
  EXPECT_NEAR(again.hz, kBuzzHz, 5);
  EXPECT_EQ(peak(sp.heard, buzz.toMs + 100, again.fromMs - 100), 0) << "the rest is exact silence";
  EXPECT_EQ(loudAfter(sp.heard, again.toMs + 1).fromMs, -1) << "and silence after the clip";
}

// At a long rest a sound card is closed (paused, SDL still wakes for every
// buffer); the next sound opens it again and starts with its first buffer.
// A file output stays open, and one that cannot be opened again leaves the
// speaker silent until the retry is due.
TEST(WindowAudio, ClosedAtALongRestAndOpenedAgainByTheNextSound) {
  constexpr double kCloseMs = platform::kAudioCloseAfterUs / 1000.0;
  Speaker sp;
  sp.tone(500);
  sp.play(50);
  sp.audio.off();
  sp.play(300);
  ASSERT_TRUE(sp.out.open);
  ASSERT_TRUE(sp.out.paused);
  sp.play(kCloseMs - 100);
  EXPECT_TRUE(sp.out.open) << "a short rest keeps the device";
  sp.play(100);
  EXPECT_FALSE(sp.out.open) << "closed after a long rest";

  const double askedMs = sp.heardMs() + 1;
  sp.play(1);
  sp.tone(1000);
  EXPECT_EQ(sp.out.opens, 2);
  sp.play(200);
  sp.audio.off();
  sp.play(50);
  const Stretch tone = loudAfter(sp.heard, askedMs);
  EXPECT_NEAR(tone.fromMs, askedMs, kBufferMs);
  EXPECT_NEAR(tone.toMs - tone.fromMs, 200 + kBufferMs + 3, 2);
  EXPECT_NEAR(tone.hz, 1000, 10);

  Speaker file;
  file.out.realTime = false;
  file.tone(500);
  file.play(50);
  file.audio.off();
  file.play(300 + 3 * kCloseMs);
  EXPECT_TRUE(file.out.open) << "opening a file again would start it anew";

  sp.play(kCloseMs + 300);
  ASSERT_FALSE(sp.out.open);
  sp.out.available = false;  // the device went away while it rested
  sp.tone(1000);
  EXPECT_EQ(sp.out.opens, 2);
  sp.out.available = true;
  sp.play(100);
  sp.tone(1000);
  EXPECT_FALSE(sp.out.open) << "not tried again at every sound";
  sp.play(platform::kAudioRetryUs / 1000.0);
  sp.tone(1000);
  EXPECT_TRUE(sp.out.open) << "tried again a while later";
}

// A 1.5 s buzz, and the device taking nothing for 0.8 s in its middle: what
// was asked for meanwhile is passed over, so the buzz ends when it was asked
// to (0.7 s of it heard), not 0.8 s late.
TEST(WindowAudio, AClipAskedForBeforeAStallEndsOnTime) {
  Speaker sp;
  std::vector<uint8_t> clip(3108);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = (i / 4) % 2 ? 0xFF : 0x00;
  const double clipMs = 3108 * 8 * 1000 / 16572.0;
  sp.levels(clip);
  sp.play(300);
  sp.stall(800);
  sp.play(1500);
  const Stretch buzz = loudAfter(sp.heard, 0);
  EXPECT_NEAR(buzz.toMs - buzz.fromMs, clipMs - 800, 2);
  EXPECT_NEAR(buzz.hz, 1193182.0 / 72 / 64, 5);
}

}  // namespace
