// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's rules for placing sound on the audio device's clock,
// driven as its audio callback and its speaker calls drive them: a device
// that asks for 256 frames at 48 kHz every 5.33 ms, the sound generator
// behind it, and requests made on the host's clock in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/hosts/audio_clock.h"
#include "platform/sound_generator.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 256;
constexpr int64_t kBufferUs = 5333;

struct Device {
  platform::SoundGenerator gen{kRate};
  int64_t offsetUs = 0, samples = 0;
  bool anchored = false;
  std::vector<int16_t> out;  // everything handed to the device

  int64_t renderedUs() const { return (samples * 1000000 + kRate - 1) / kRate; }
  // One callback at host time nowUs, as the window host's fillAudio.
  void callback(int64_t nowUs) {
    const int64_t endUs = ((samples + kFrames) * 1000000 + kRate - 1) / kRate;
    offsetUs = platform::slewAudioOffset(offsetUs, anchored, nowUs, endUs);
    anchored = true;
    gen.render(endUs, out);
    samples += kFrames;
  }
  // The generator's time for a request at host time nowUs.
  int64_t request(int64_t nowUs, bool fresh) {
    offsetUs = platform::audioRequestOffset(offsetUs, fresh, nowUs, renderedUs());
    return nowUs + offsetUs;
  }
};

// Once anchored, the offset moves a sixteenth of the way to where the clocks
// line up, either way; before the first callback has anchored it, and after a
// stall of more than 100 ms, all of the way at once.
TEST(AudioClock, TheOffsetSlewsOnceAnchoredAndJumpsOtherwise) {
  const struct {
    int64_t offsetUs;
    bool anchored;
    int64_t linedUpUs, wantUs;
  } cases[] = {
      {0, true, 1600, 100},        {0, true, -1600, -100},   {5000, true, 5000, 5000},
      {0, false, 1600, 1600},      {0, false, -1600, -1600}, {0, true, 100001, 100001},
      {0, true, -100001, -100001}, {0, true, 100000, 6250},  {20000, false, 20000, 20000},
  };
  for (const auto &c : cases)
    EXPECT_EQ(platform::slewAudioOffsetTowards(c.offsetUs, c.anchored, c.linedUpUs), c.wantUs)
        << c.offsetUs << (c.anchored ? " anchored " : " not anchored ") << c.linedUpUs;
}

size_t firstLoud(const std::vector<int16_t> &s, size_t from) {
  while (from < s.size() && std::abs(s[from]) < 1000) ++from;
  return from;
}

// A key's answer after a pause: wherever between two callbacks it is asked
// for, the sound starts with the next buffer the device takes (its first
// samples, after the generator's own fraction of a millisecond), not a buffer
// and the margin later as a sound that follows another.
TEST(AudioClock, AFreshSoundStartsWithTheNextBuffer) {
  for (int64_t phaseUs : {100, 2600, 5200}) {
    SCOPED_TRACE(phaseUs);
    Device d;
    int64_t now = 0;
    for (int i = 0; i < 100; ++i) d.callback(now += kBufferUs);  // half a second of silence
    d.gen.tone(d.request(now + phaseUs, true), 1000);
    const size_t nextBuffer = d.out.size();
    for (int i = 0; i < 10; ++i) d.callback(now += kBufferUs);
    const size_t heard = firstLoud(d.out, 0);
    const size_t delaySamples = size_t(d.gen.delayUs() * kRate / 1000000);
    EXPECT_GE(heard, nextBuffer + delaySamples - 12);
    EXPECT_LE(heard, nextBuffer + delaySamples + 12);
  }
}

// Callbacks that come early (here every fifth, nearly a buffer early, as a
// device catching up does) leave requests falling before what is rendered,
// by up to the early time less the margin (2 ms). Each such request is heard
// that much late and moves the clock on with it, so those after it keep their
// spacing: of twenty tones of 20 ms with 20 ms between them, one whose start
// lands late keeps its length, and one whose end lands late is longer by no
// more than that. None is cut short.
TEST(AudioClock, RequestsBeforeWhatIsRenderedKeepTheirSpacing) {
  Device d;
  int64_t nominal = 0, lastAt = 0;
  auto next = [&] {  // the next callback's time
    const bool early = (d.samples / kFrames) % 5 == 4;
    return nominal + kBufferUs - (early ? 5000 : 0);
  };
  auto runUntil = [&](int64_t hostUs) {
    while (next() <= hostUs) {
      d.callback(lastAt = next());
      nominal += kBufferUs;
    }
  };
  runUntil(200000);
  int lateStarts = 0;
  for (int i = 0; i < 20; ++i) {
    // Each tone asked for just after a callback, the eighth after the last
    // one's: every fifth tone comes just after an early callback.
    while (d.samples / kFrames % 8 != 0) runUntil(next());
    const int64_t on = lastAt + 300;
    runUntil(on);
    lateStarts += on + d.offsetUs < d.renderedUs();
    d.gen.tone(d.request(on, false), 1000);
    runUntil(on + 20000);
    d.gen.off(d.request(on + 20000, false));
    runUntil(on + 21000);
  }
  runUntil(lastAt + 200000);
  EXPECT_GE(lateStarts, 3) << "the case at hand";
  // Each tone of exactly 20 cycles: from its first loud sample to its last.
  size_t at = 0;
  for (int i = 0; i < 20; ++i) {
    const size_t from = firstLoud(d.out, at);
    size_t to = from;
    for (size_t j = from; j < d.out.size() && j < to + 480; ++j)
      if (std::abs(d.out[j]) >= 1000) to = j;
    ASSERT_LT(from, d.out.size()) << "tone " << i;
    const double ms = double(to - from) * 1000.0 / kRate;
    EXPECT_GT(ms, 20.0 - 0.5) << "tone " << i;  // the slow following of the clocks aside
    EXPECT_LT(ms, 20.0 + 2.0 + 0.5) << "tone " << i;
    at = to + 1;
  }
}

}  // namespace
