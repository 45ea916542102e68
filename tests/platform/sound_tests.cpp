// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker as pure code: speaker states in, 16-bit PCM out, checked against
// the physics of a square wave and of the speaker filter rather than against
// earlier output. Also the WAV writer that dumps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound_generator.h"
#include "platform/speaker.h"
#include "platform/wav_file.h"
#include "support/scratch.h"

namespace {

using platform::SoundGenerator;

constexpr int kRate = 48000;
constexpr double kTickRate = 1193182.0 / 72.0;

// Sample index of time tUs.
size_t at(int64_t tUs) {
  return size_t(tUs * kRate / 1000000);
}

double rms(const std::vector<int16_t> &s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

int peak(const std::vector<int16_t> &s, size_t from, size_t to) {
  int p = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

// Frequency from rising zero crossings, interpolated, over [from, to).
double zeroCrossingHz(const std::vector<int16_t> &s, size_t from, size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double x = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = x;
      last = x;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * kRate / (last - first);
}

// Amplitude of the component at hz (one DFT bin by correlation).
double amplitudeAt(const std::vector<int16_t> &s, size_t from, size_t to, double hz) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * hz * double(i) / kRate;
    re += s[i] * std::cos(w);
    im += s[i] * std::sin(w);
  }
  return 2 * std::hypot(re, im) / double(to - from);
}

// A 1-bit stream of n bytes, all of one value.
std::vector<uint8_t> bytesOf(size_t n, uint8_t value) {
  return std::vector<uint8_t>(n, value);
}

// Speech tick count to microseconds.
int64_t ticksUs(double ticks) {
  return int64_t(ticks * 1e6 / kTickRate);
}

// Each render hands out exactly the samples up to its time, at any output
// rate, whether asked for a whole run at once or in a device's small pieces.
TEST(SoundGenerator, RendersExactlyTheSamplesUpToEachTime) {
  std::vector<uint8_t> clip(4000);
  uint32_t x = 7;
  for (auto &b : clip) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  for (int outRate : {8000, 11025, 22050, 44100, 48000, 96000}) {
    SCOPED_TRACE(outRate);
    SoundGenerator gen(outRate);
    EXPECT_EQ(gen.outputRateHz(), outRate);
    std::vector<int16_t> out;
    gen.tone(0, 440);
    gen.levels(100000, clip.data(), clip.size());
    for (int64_t t = 0; t <= 3000000; t += 5333) {
      gen.render(t, out);
      ASSERT_EQ(out.size(), size_t(t * outRate / 1000000)) << "at " << t;
    }
    gen.render(3000000, out);
    gen.render(3000000, out);  // nothing new
    EXPECT_EQ(out.size(), size_t(3 * outRate));
  }
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  gen.render(1000000, out);
  EXPECT_EQ(out.size(), 48000u);
}

// A tone is the timer's square wave: 1,193,182 / d Hz with the divisor
// d = 1,193,181 / hz (1000 Hz sounds at 1000.15 Hz, 5000 Hz at 5013.4 Hz).
// The box average over each tick keeps the harmonics that fold back below the
// 8.3 kHz limit of the tick rate well under the tone; a square wave merely
// sampled at the tick rate would fold its third harmonic back at a third of
// the fundamental.
TEST(SoundGenerator, ToneSoundsAtTheTimersFrequencyWithoutStrongAliases) {
  for (int hz : {100, 440, 1000, 2500, 3500, 5000}) {
    SCOPED_TRACE(hz);
    const double timerHz = 1193182.0 / double(1193181 / hz);
    SoundGenerator gen(kRate);
    std::vector<int16_t> out;
    gen.tone(0, hz);
    gen.render(1000000, out);
    const size_t from = at(200000), to = at(1000000);
    EXPECT_NEAR(zeroCrossingHz(out, from, to), timerHz, timerHz * 0.0005);
    const double fundamental = amplitudeAt(out, from, to, timerHz);
    EXPECT_GT(fundamental, 3000);
    EXPECT_GT(fundamental, 10 * amplitudeAt(out, from, to, 2 * timerHz));
    for (int k : {3, 5, 7}) {
      const double harmonic = k * timerHz;
      if (harmonic < kTickRate / 2) continue;
      const double folded = std::fabs(harmonic - std::round(harmonic / kTickRate) * kTickRate);
      EXPECT_GT(fundamental, 5 * amplitudeAt(out, from, to, folded))
          << "harmonic " << k << " at " << folded;
    }
  }
}

// A key's answer is heard at once: a tone is heard under a millisecond after
// its time (the resampler's filter and the few samples rendering keeps in
// hand), at the usual device rates, when the generator says.
TEST(SoundGenerator, ToneIsHeardUnderAMillisecondAfterItsTime) {
  for (int outRate : {22050, 44100, 48000, 96000}) {
    SCOPED_TRACE(outRate);
    SoundGenerator gen(outRate);
    EXPECT_GT(gen.delayUs(), 0);
    EXPECT_LT(gen.delayUs(), 1000);
    std::vector<int16_t> out;
    gen.tone(100000, 1000);
    gen.render(200000, out);
    size_t first = 0;
    while (first < out.size() && std::abs(out[first]) < 1000) ++first;
    const double heardUs = double(first) * 1e6 / outRate;
    EXPECT_GT(heardUs, 100000.0 + double(gen.delayUs()) - 300);
    EXPECT_LT(heardUs, 100000.0 + double(gen.delayUs()) + 300);
  }
  EXPECT_EQ(SoundGenerator(SoundGenerator::kTickRateOutput).delayUs(), 0);
}

// Resampling from the tick rate leaves images of each tone mirrored about
// the tick rate (16,572 - f and 16,572 + f Hz, which a child hears); the
// resampler's filter puts them at least 40 dB under the tone.
TEST(SoundGenerator, TickRateImagesAreFarBelowTheTone) {
  for (int hz : {440, 1000, 2500, 3500}) {
    SCOPED_TRACE(hz);
    const double timerHz = 1193182.0 / double(1193181 / hz);
    SoundGenerator gen(kRate);
    std::vector<int16_t> out;
    gen.tone(0, hz);
    gen.render(600000, out);
    const size_t from = at(100000), to = at(600000);
    const double tone = amplitudeAt(out, from, to, timerHz);
    for (double image : {kTickRate - timerHz, kTickRate + timerHz})
      EXPECT_LT(amplitudeAt(out, from, to, image), tone / 100) << "image at " << image;
  }
}

TEST(SoundGenerator, SilenceIsZero) {
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  gen.render(500000, out);
  ASSERT_EQ(out.size(), at(500000));
  EXPECT_EQ(peak(out, 0, out.size()), 0);
}

TEST(SoundGenerator, OffAfterAToneFallsSilent) {
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  gen.tone(0, 440);
  gen.off(300000);
  gen.render(600000, out);
  EXPECT_GT(rms(out, at(100000), at(300000)), 3000);
  EXPECT_LT(peak(out, at(350000), at(600000)), 30);
}

TEST(SoundGenerator, ToneLastsUntilTheNextChange) {
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  gen.tone(100000, 1000);
  gen.tone(400000, 2000);
  gen.off(700000);
  gen.render(900000, out);
  EXPECT_LT(peak(out, 0, at(90000)), 30);
  EXPECT_NEAR(zeroCrossingHz(out, at(150000), at(390000)), 1000, 3);
  EXPECT_NEAR(zeroCrossingHz(out, at(450000), at(690000)), 2000, 6);
  EXPECT_LT(peak(out, at(750000), at(900000)), 30);
}

// The output's edges from sample from on: where the output jumps by more
// than a held level's decay ever moves it in a sample, at the largest step
// of each jump, with the jump's direction.
std::vector<std::pair<size_t, int>> edgesFrom(const std::vector<int16_t> &s, size_t from) {
  std::vector<std::pair<size_t, int>> edges;
  auto step = [&](size_t i) { return int(s[i]) - int(s[i - 1]); };
  for (size_t i = std::max<size_t>(from, 2); i + 1 < s.size(); ++i)
    if (std::abs(step(i)) > 3000 && std::abs(step(i)) > std::abs(step(i - 1)) &&
        std::abs(step(i)) >= std::abs(step(i + 1)))
      edges.push_back({i, step(i) > 0 ? 1 : -1});
  return edges;
}

// A tone that follows another starts its own cycle afresh, as the timer does
// when it is loaded: its edges fall where they fall for the same tone started
// alone, wherever the tone before was in its cycle (440 Hz, 2,711 clocks a
// cycle: 1,056 clocks into it at 110 ms, high, and 2,164 at 120 ms, low).
TEST(SoundGenerator, AToneThatFollowsAnotherStartsAFreshCycle) {
  for (int64_t startUs : {110000, 120000}) {
    SCOPED_TRACE(startUs);
    SoundGenerator alone(SoundGenerator::kTickRateOutput), after(SoundGenerator::kTickRateOutput);
    alone.tone(startUs, 150);
    after.tone(0, 440);
    after.tone(startUs, 150);
    std::vector<int16_t> a, b;
    alone.render(startUs + 100000, a);
    after.render(startUs + 100000, b);
    // From a few ticks in: the change from the first tone is no edge alone.
    const size_t from = size_t(double(startUs) * kTickRate / 1e6) + 3;
    const auto edges = edgesFrom(a, from);
    ASSERT_GE(edges.size(), 28u) << "15 cycles of 150 Hz";
    EXPECT_EQ(edgesFrom(b, from), edges);
  }
}

// A full-scale square wave: the held level between edges decays through the
// high-pass, so the slowest tones have the tallest edges. None may clip.
TEST(SoundGenerator, FullScaleSquareWavesStayWithinSixteenBits) {
  for (int hz : {19, 40, 120, 440, 1000, 3000, 8000}) {
    SCOPED_TRACE(hz);
    SoundGenerator gen(kRate);
    std::vector<int16_t> out;
    gen.tone(0, hz);
    gen.render(1500000, out);
    const int p = peak(out, 0, out.size());
    EXPECT_LT(p, 32000);
    if (hz <= 1000) {
      EXPECT_GT(p, 8000);  // and still a comfortable level
    }
  }
  // The same for the roughest 1-bit streams: long runs of one level against
  // runs of the other, and a stream that starts on a held level.
  for (uint8_t pattern : {0x00, 0xFF, 0xF0, 0xCC}) {
    SCOPED_TRACE(int(pattern));
    SoundGenerator gen(kRate);
    std::vector<uint8_t> bits = bytesOf(8000, pattern);
    for (size_t i = 0; i < bits.size(); i += 40)
      std::fill_n(bits.begin() + i, 20, uint8_t(~pattern));
    std::vector<int16_t> out;
    gen.levels(0, bits.data(), bits.size());
    gen.render(ticksUs(8.0 * bits.size()) + 100000, out);
    EXPECT_LT(peak(out, 0, out.size()), 32000);
  }
}

// 1010... is the speaker's highest note, exactly half the tick rate; the
// filter has its zero there, so the pattern that starts and ends our clips is
// silent.
TEST(SoundGenerator, AlternatingBitsAreNearlySilent) {
  SoundGenerator gen(kRate);
  std::vector<uint8_t> bits = bytesOf(16572 / 8, 0xAA);  // one second
  std::vector<int16_t> out;
  gen.levels(0, bits.data(), bits.size());
  gen.render(1200000, out);
  EXPECT_LT(peak(out, at(20000), at(1200000)), 200);
  EXPECT_LT(rms(out, at(20000), at(1000000)), 20);
}

// A held level is only the cone pushed out: the 120 Hz high-pass lets it
// through at first and then returns to rest within a few time constants (1.3 ms).
TEST(SoundGenerator, HeldLevelDecays) {
  for (uint8_t value : {0xFF, 0x00}) {
    SCOPED_TRACE(int(value));
    SoundGenerator gen(kRate);
    std::vector<uint8_t> bits = bytesOf(4000, value);  // about 1.9 s
    std::vector<int16_t> out;
    gen.levels(100000, bits.data(), bits.size());
    gen.render(1500000, out);
    const size_t start = at(100000);
    EXPECT_GT(peak(out, start, start + at(20000)), 5000);
    EXPECT_LT(peak(out, start + at(40000), start + at(1000000)), 300);
  }
}

// Starting and stopping a clip framed by 1010 makes no click: the output never
// rises above the quiet pattern's own level at either edge, even while a tone
// was sounding before.
TEST(SoundGenerator, ClipFramedByAlternatingBitsStartsAndEndsWithoutAClick) {
  SoundGenerator gen(kRate);
  std::vector<uint8_t> clip = bytesOf(2000, 0xAA);
  for (size_t i = 500; i < 1500; ++i)
    clip[i] = (i / 4) % 2 ? 0xFF : 0x00;  // a 259 Hz buzz in the middle
  std::vector<int16_t> out;
  const int64_t start = 200000;
  gen.levels(start, clip.data(), clip.size());
  gen.render(1000000, out);
  const int64_t end = start + ticksUs(8.0 * clip.size());
  EXPECT_LT(peak(out, 0, at(start + 10000)), 200);
  EXPECT_GT(peak(out, at(start + ticksUs(8.0 * 700)), at(start + ticksUs(8.0 * 1300))), 5000);
  EXPECT_LT(peak(out, at(end - 10000 + 8000), out.size()), 200);
}

// The stream's bits sound at their ticks: a burst in the middle of a quiet
// clip comes out at its time (give or take the millisecond or so that
// rendering keeps in hand), and lasts as long as its bytes.
TEST(SoundGenerator, ClipBitsSoundAtTheirTimes) {
  SoundGenerator gen(kRate);
  std::vector<uint8_t> clip = bytesOf(4000, 0xAA);
  const size_t burstFrom = 1000, burstTo = 2000;  // bytes
  for (size_t i = burstFrom; i < burstTo; ++i) clip[i] = (i / 2) % 2 ? 0xFF : 0x00;
  const int64_t start = 300000;
  gen.levels(start, clip.data(), clip.size());
  std::vector<int16_t> out;
  gen.render(2000000, out);

  auto firstLoud = [&](size_t from) {
    for (size_t i = from; i < out.size(); ++i)
      if (std::abs(out[i]) > 4000) return i;
    return out.size();
  };
  auto lastLoud = [&]() {
    for (size_t i = out.size(); i-- > 0;)
      if (std::abs(out[i]) > 4000) return i;
    return size_t(0);
  };
  const double burstStartUs = double(start) + 8.0 * burstFrom * 1e6 / kTickRate;
  const double burstEndUs = double(start) + 8.0 * burstTo * 1e6 / kTickRate;
  const double heardFrom = firstLoud(0) * 1e6 / kRate, heardTo = lastLoud() * 1e6 / kRate;
  EXPECT_GT(heardFrom, burstStartUs);
  EXPECT_LT(heardFrom, burstStartUs + 2000);
  EXPECT_GT(heardTo, burstEndUs);
  EXPECT_LT(heardTo, burstEndUs + 2000);
  // The speaker is silent after the last bit.
  EXPECT_LT(peak(out, at(int64_t(burstEndUs + 100000)), out.size()), 200);
}

// A set bit pushes the cone out, a clear bit pulls it in: a run of ones into
// a silent speaker first swings the output up, a run of zeros down.
TEST(SoundGenerator, SetBitsPushAndClearBitsPull) {
  for (uint8_t value : {0xFF, 0x00}) {
    SCOPED_TRACE(int(value));
    SoundGenerator gen(kRate);
    std::vector<uint8_t> bits = bytesOf(40, value);
    std::vector<int16_t> out;
    gen.levels(0, bits.data(), bits.size());
    gen.render(100000, out);
    auto first = std::find_if(out.begin(), out.end(), [](int16_t s) { return std::abs(s) > 2000; });
    ASSERT_NE(first, out.end());
    EXPECT_EQ(*first > 0, value != 0);
  }
}

TEST(SoundGenerator, RenderingInPiecesGivesTheSameSound) {
  std::vector<uint8_t> clip(3000);
  uint32_t x = 12345;
  for (auto &b : clip) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  SoundGenerator whole(kRate), pieces(kRate);
  std::vector<int16_t> a, b;
  for (SoundGenerator *g : {&whole, &pieces}) {
    g->tone(10000, 700);
    g->levels(150000, clip.data(), clip.size());
    g->tone(800000, 300);
    g->off(900000);
  }
  whole.render(1000000, a);
  for (int64_t t = 0; t <= 1000000; t += 5333) pieces.render(t, b);
  pieces.render(1000000, b);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a, b);
}

// A state stamped before what was already rendered takes effect at once
// rather than rewriting the past.
TEST(SoundGenerator, LateChangeTakesEffectAtTheRenderedPoint) {
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  gen.render(200000, out);
  gen.tone(100000, 1000);
  gen.render(600000, out);
  ASSERT_EQ(out.size(), at(600000));
  EXPECT_LT(peak(out, 0, at(200000)), 30);
  EXPECT_NEAR(zeroCrossingHz(out, at(300000), at(600000)), 1000, 3);
}

TEST(SoundGenerator, EmptyClipLeavesTheSpeakerSilent) {
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  gen.tone(0, 440);
  gen.levels(100000, nullptr, 0);
  gen.render(400000, out);
  EXPECT_LT(peak(out, at(150000), out.size()), 30);
}

// A clip's quiet stretch (1010, exactly silent once the filter settles) is
// not the end of the sound: a sink that rests on silence must not rest there.
// Only once the clip is over and the sound has died away is it silent.
TEST(SoundGenerator, SilentOnlyAfterTheLastSoundDiedAway) {
  SoundGenerator gen(kRate);
  std::vector<int16_t> out;
  EXPECT_FALSE(gen.silent()) << "nothing rendered yet";
  gen.render(50000, out);
  EXPECT_TRUE(gen.silent());
  std::vector<uint8_t> clip = bytesOf(4000, 0xAA);  // about 1.9 s, quiet from end to end
  clip[3990] = 0xFF;
  gen.levels(100000, clip.data(), clip.size());
  EXPECT_FALSE(gen.silent()) << "a clip was asked for";
  gen.render(1000000, out);
  EXPECT_EQ(peak(out, at(200000), at(1000000)), 0) << "the quiet middle is exact silence";
  EXPECT_FALSE(gen.silent()) << "in the middle of the clip";
  // 10 ms after the clip's last bit the loud byte near its end is still
  // dying away in the filter (it takes about 30 ms).
  const int64_t clipEndUs = 100000 + ticksUs(8.0 * double(clip.size()));
  gen.render(clipEndUs + 10000, out);
  EXPECT_FALSE(gen.silent()) << "the sound has not died away";
  gen.render(2500000, out);
  EXPECT_TRUE(gen.silent());
  gen.tone(2500000, 440);
  gen.render(2600000, out);
  EXPECT_FALSE(gen.silent());
}

// At the tick rate itself the filtered ticks are the samples: one a tick,
// with no resampler delay, so a tone starts on its own tick.
TEST(SoundGenerator, TickRateOutputIsOneSampleATickWithNoDelay) {
  SoundGenerator ticks(SoundGenerator::kTickRateOutput);
  EXPECT_EQ(ticks.outputRateHz(), 16572);
  std::vector<int16_t> out;
  ticks.render(100000, out);
  EXPECT_EQ(out.size(), size_t(0.1 * kTickRate));
  EXPECT_EQ(peak(out, 0, out.size()), 0);
  ticks.tone(100000, 1000);
  ticks.render(1100000, out);
  EXPECT_EQ(out.size(), size_t(1.1 * kTickRate));
  const size_t start = size_t(0.1 * kTickRate);
  EXPECT_GT(std::abs(int(out[start + 1])), 3000) << "sounding from the tone's first tick";
  int crossings = 0;
  for (size_t i = start + 2; i < out.size(); ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
  EXPECT_NEAR(crossings / 2.0, 1000, 3);
}

// Each test writes in a folder of its own: CTest runs the tests of this
// fixture side by side, in processes of their own.
class WavFile : public ::testing::Test {
 protected:
  testing_support::ScratchDir scratch{"wav"};
  std::string path = scratch.file("sound.wav");
  std::vector<uint8_t> fileBytes() {
    std::vector<uint8_t> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
      std::fclose(f);
    }
    return bytes;
  }
};

TEST_F(WavFile, WritesTheCanonicalHeaderAndLittleEndianSamples) {
  ASSERT_TRUE(platform::writeWav16Mono(path, {1, -2, 0x1234, -32768}, 48000));
  const std::vector<uint8_t> expected = {
      'R',  'I',  'F',  'F',  44,   0,    0,    0,   'W', 'A', 'V', 'E',  // 36 + 8 data bytes
      'f',  'm',  't',  ' ',  16,   0,    0,    0,   1,   0,   1,   0,    // PCM, mono
      0x80, 0xBB, 0,    0,    0x00, 0x77, 1,    0,   2,   0,   16,  0,    // 48000 Hz, 96000 B/s
      'd',  'a',  't',  'a',  8,    0,    0,    0,                        //
      1,    0,    0xFE, 0xFF, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(fileBytes(), expected);

  std::vector<int16_t> back;
  int backRate = 0;
  ASSERT_TRUE(platform::readWav16Mono(path, &back, &backRate));
  EXPECT_EQ(back, (std::vector<int16_t>{1, -2, 0x1234, -32768}));
  EXPECT_EQ(backRate, 48000);
}

TEST_F(WavFile, EmptyAndUnwritable) {
  ASSERT_TRUE(platform::writeWav16Mono(path, {}, 8000));
  EXPECT_EQ(fileBytes().size(), 44u);
  std::vector<int16_t> back = {1};
  int backRate = 0;
  ASSERT_TRUE(platform::readWav16Mono(path, &back, &backRate));
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(backRate, 8000) << "the rate as the file gives it";
  EXPECT_FALSE(platform::writeWav16Mono("/nonexistent-dir/x.wav", {1}, 8000));
  EXPECT_FALSE(platform::writeWav16Mono(path, {1}, 0));
}

// Every host holds the program for this long while a clip plays: 8 ticks a
// byte, one tick every 72 clocks of the 1,193,182 Hz timer, to the nearest
// microsecond (the exact value, never truncated).
TEST(SpeechTicks, ClipDurationIsTheTickTimeRoundedToTheMicrosecond) {
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{113}, size_t{2072},
                       size_t{16572}, size_t{65534}}) {
    const long double exactUs = 8.0L * bytes * 72 * 1e6L / 1193182;
    EXPECT_EQ(platform::levelsDurationUs(bytes), std::llround(exactUs)) << bytes;
  }
  EXPECT_EQ(platform::levelsDurationUs(1), 483) << "482.74 us rounds up";
  EXPECT_EQ(platform::levelsDurationUs(65534), 31'636'066);
}

}  // namespace
