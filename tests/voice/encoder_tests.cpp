#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "iir.h"
#include "onebit_encoder.h"
#include "platform/speaker_filter.h"
#include "slb_read.h"

namespace {

constexpr double rateHz = platform::speechTickRateHz;

std::vector<float> tone(double hz, double seconds, double amplitude) {
  std::vector<float> x(size_t(seconds * rateHz));
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(amplitude * std::sin(2 * M_PI * hz * i / rateHz));
  return x;
}

bool bitAt(const std::vector<uint8_t> &packed, size_t i) { return (packed[i / 8] >> (7 - i % 8)) & 1; }

// Amplitude and phase of one frequency in a signal (a single-bin DFT).
double amplitudeAt(const std::vector<float> &x, size_t from, size_t to, double hz) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    re += x[i] * std::cos(2 * M_PI * hz * i / rateHz);
    im += x[i] * std::sin(2 * M_PI * hz * i / rateHz);
  }
  return 2 * std::hypot(re, im) / double(to - from);
}

TEST(OneBitEncoder, PacksEightSamplesPerByteAndIsDeterministic) {
  const std::vector<float> x = tone(440, 0.1, 0.8);
  const std::vector<uint8_t> a = voice::encodeOneBit(x);
  EXPECT_EQ(a.size(), (x.size() + 7) / 8);
  EXPECT_EQ(a, voice::encodeOneBit(x));
  EXPECT_TRUE(voice::encodeOneBit({}).empty());
  EXPECT_EQ(voice::encodeOneBit(std::vector<float>(9, 0.0f)).size(), 2u);
}

TEST(OneBitEncoder, SilenceBecomesTheAlternationTheSpeakerCannotPlay) {
  const std::vector<uint8_t> bits = voice::encodeOneBit(std::vector<float>(4000, 0.0f));
  for (size_t i = 1; i < bits.size() * 8; ++i) ASSERT_NE(bitAt(bits, i), bitAt(bits, i - 1)) << "sample " << i;
  const std::vector<float> heard = voice::playThroughSpeaker(bits);
  // Once the first step has died away (18 ms): 80 dB under full scale.
  for (size_t i = 300; i < heard.size(); ++i) ASSERT_NEAR(heard[i], 0.0, 1e-4) << "sample " << i;
}

// A tone in the speech band comes out of the speaker at its own frequency,
// well above the noise of the other frequencies.
TEST(OneBitEncoder, ToneSurvivesThePlaybackFilter) {
  for (double hz : {300.0, 1000.0, 2500.0}) {
    const std::vector<float> x = tone(hz, 0.5, 0.9);
    const std::vector<float> heard = voice::playThroughSpeaker(voice::encodeOneBit(x));
    const size_t from = heard.size() / 4, to = heard.size() * 3 / 4;
    const double wanted = amplitudeAt(heard, from, to, hz);
    double total = 0;
    for (size_t i = from; i < to; ++i) total += double(heard[i]) * heard[i];
    const double power = total / double(to - from);
    // The tone's share of the output power (a pure sine has power a^2 / 2).
    const double share = wanted * wanted / 2 / power;
    EXPECT_GT(share, 0.5) << hz << " Hz";
    EXPECT_GT(wanted, 0.1) << hz << " Hz";
  }
}

// A quiet passage between two loud ones falls under the gate and is silent,
// and the loud ones are not.
TEST(OneBitEncoder, GateSilencesPassages40DbBelowTheLoudest) {
  std::vector<float> x = tone(500, 0.3, 0.9);
  const std::vector<float> quiet = tone(500, 0.3, 0.9 * 0.003);
  const std::vector<float> loud = tone(500, 0.3, 0.9);
  x.insert(x.end(), quiet.begin(), quiet.end());
  x.insert(x.end(), loud.begin(), loud.end());
  const std::vector<float> heard = voice::playThroughSpeaker(voice::encodeOneBit(x));
  const size_t third = size_t(0.3 * rateHz);
  const size_t margin = size_t(0.05 * rateHz);
  EXPECT_LT(amplitudeAt(heard, third + margin, 2 * third - margin, 500), 1e-4);
  EXPECT_GT(amplitudeAt(heard, margin, third - margin, 500), 0.1);
  EXPECT_GT(amplitudeAt(heard, 2 * third + margin, 3 * third - margin, 500), 0.1);
}

// Butterworth sections: -3 dB at the cutoff, and the right side passes.
TEST(Iir, ButterworthIsThreeDecibelsDownAtTheCutoff) {
  struct Case {
    bool lowPass;
    int order;
    double cutoffHz, probeHz, expectedGain;
  };
  const Case cases[] = {
      {true, 2, 3000, 3000, std::sqrt(0.5)}, {true, 4, 5000, 5000, std::sqrt(0.5)},
      {false, 4, 100, 100, std::sqrt(0.5)},  {false, 4, 5000, 5000, std::sqrt(0.5)},
      {true, 4, 5000, 500, 1.0},             {false, 2, 100, 2000, 1.0},
  };
  for (const Case &c : cases) {
    const auto sections = c.lowPass ? voice::butterworthLowPass(c.order, c.cutoffHz, rateHz)
                                    : voice::butterworthHighPass(c.order, c.cutoffHz, rateHz);
    ASSERT_EQ(sections.size(), size_t(c.order / 2));
    const std::vector<float> out = voice::filterCascade(sections, tone(c.probeHz, 1.0, 1.0));
    const size_t n = out.size();
    EXPECT_NEAR(amplitudeAt(out, n / 2, n, c.probeHz), c.expectedGain, 0.01)
        << (c.lowPass ? "low" : "high") << "-pass " << c.order << " at " << c.cutoffHz;
  }
}

}  // namespace
