// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "clip_end.h"
#include "iir.h"
#include "onebit_encoder.h"
#include "platform/speaker_filter.h"
#include "quiet_stretch.h"
#include "slb_read.h"
#include "speech_like_signal.h"

namespace {

constexpr double kRateHz = platform::kSpeechTickRateHz;

std::vector<float> tone(double hz, double seconds, double amplitude) {
  std::vector<float> x(size_t(seconds * kRateHz));
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = float(amplitude * std::sin(2 * M_PI * hz * i / kRateHz));
  return x;
}

bool bitAt(const std::vector<uint8_t> &packed, size_t i) {
  return (packed[i / 8] >> (7 - i % 8)) & 1;
}

// Amplitude and phase of one frequency in a signal (a single-bin DFT).
double amplitudeAt(const std::vector<float> &x, size_t from, size_t to, double hz) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    re += x[i] * std::cos(2 * M_PI * hz * i / kRateHz);
    im += x[i] * std::sin(2 * M_PI * hz * i / kRateHz);
  }
  return 2 * std::hypot(re, im) / double(to - from);
}

// Mean over 15 one-third-octave bands (150 Hz to 4.3 kHz) of the correlation
// between the band envelopes of two signals: 25.6 ms Hann frames every
// 12.8 ms, starting 3 ms in so that the grid is not one the encoder uses.
double bandEnvelopeCorrelation(const std::vector<float> &a, const std::vector<float> &b) {
  const int frame = 424, step = 212, start = 50, dft = 848;
  std::vector<std::vector<double>> ea(15), eb(15);
  for (size_t at = start; at + frame <= std::min(a.size(), b.size()); at += step) {
    double pa[15] = {}, pb[15] = {};
    for (int k = 1; k < dft / 2; ++k) {
      const double hz = k * kRateHz / dft;
      const int band = int(std::floor(std::log2(hz / 150.0) * 3.0 + 0.5));
      if (hz < 150.0 * std::pow(2.0, -1.0 / 6) || band > 14) continue;
      std::complex<double> sa = 0, sb = 0;
      for (int i = 0; i < frame; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (i + 1) / (frame + 1));
        const std::complex<double> e = std::polar(w, -2 * M_PI * k * i / dft);
        sa += double(a[at + i]) * e;
        sb += double(b[at + i]) * e;
      }
      pa[band] += std::norm(sa);
      pb[band] += std::norm(sb);
    }
    for (int j = 0; j < 15; ++j) {
      ea[j].push_back(std::sqrt(pa[j]));
      eb[j].push_back(std::sqrt(pb[j]));
    }
  }
  double total = 0;
  for (int j = 0; j < 15; ++j) {
    const size_t m = ea[j].size();
    double ma = 0, mb = 0;
    for (size_t i = 0; i < m; ++i) ma += ea[j][i] / m, mb += eb[j][i] / m;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < m; ++i) {
      sab += (ea[j][i] - ma) * (eb[j][i] - mb);
      saa += (ea[j][i] - ma) * (ea[j][i] - ma);
      sbb += (eb[j][i] - mb) * (eb[j][i] - mb);
    }
    total += sab / std::sqrt(saa * sbb + 1e-30);
  }
  return total / 15;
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
  for (size_t i = 1; i < bits.size() * 8; ++i)
    ASSERT_NE(bitAt(bits, i), bitAt(bits, i - 1)) << "sample " << i;
  const std::vector<float> heard = voice::playThroughSpeaker(bits);
  // Once the first step has died away (18 ms), up to where the stream fades
  // out: 80 dB under full scale.
  for (size_t i = 300; i + platform::kStreamFadeTicks < heard.size(); ++i)
    ASSERT_NEAR(heard[i], 0.0, 1e-4) << "sample " << i;
}

TEST(OneBitEncoder, NonFiniteSamplesCountAsSilence) {
  std::vector<float> x = tone(440, 0.2, 0.8);
  std::vector<float> damaged = x;
  damaged.insert(damaged.begin(), {NAN, INFINITY, -INFINITY});
  x.insert(x.begin(), {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(voice::encodeOneBit(damaged), voice::encodeOneBit(x));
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
  const size_t third = size_t(0.3 * kRateHz);
  const size_t margin = size_t(0.05 * kRateHz);
  EXPECT_LT(amplitudeAt(heard, third + margin, 2 * third - margin, 500), 1e-4);
  EXPECT_GT(amplitudeAt(heard, margin, third - margin, 500), 0.1);
  EXPECT_GT(amplitudeAt(heard, 2 * third + margin, 3 * third - margin, 500), 0.1);
}

// The second stage exists to make the band envelopes of what the speaker
// plays follow the source's more closely than the waveform search alone does.
TEST(OneBitEncoder, EnvelopeStageBringsBandEnvelopesCloser) {
  const std::vector<float> x = voice::speechLikeSignal(1.5);
  voice::EncoderSettings searchOnly;
  searchOnly.refinePasses = 0;
  const double before =
      bandEnvelopeCorrelation(x, voice::playThroughSpeaker(voice::encodeOneBit(x, searchOnly)));
  const double after =
      bandEnvelopeCorrelation(x, voice::playThroughSpeaker(voice::encodeOneBit(x)));
  EXPECT_GT(after, before + 0.02) << "before " << before << ", after " << after;
}

// Speech whose last vowel's voicing fades out slowly, low (about 150 Hz),
// as the recordings' often does: the envelope stage used to add that energy
// as a burst after the speech, or in the silence that ends the clip.
TEST(OneBitEncoder, ClipsEndWithTheirSpeech) {
  int burstsLeftByTheEnvelopeStage = 0;
  for (int variant = 0; variant < 8; ++variant) {
    std::vector<float> x = voice::speechLikeSignal(0.25 + 0.02 * variant);
    const double fadeSeconds = 0.10 + 0.01 * variant;
    for (size_t i = 0; i < size_t(fadeSeconds * kRateHz); ++i) {
      const double t = i / kRateHz;
      x.push_back(float(0.1 * std::pow(10.0, -2.0 * t / fadeSeconds) *
                        std::sin(2 * M_PI * (140 + 3 * variant) * t)));
    }
    x.resize(x.size() + size_t(0.03 * kRateHz), 0.0f);
    const std::vector<float> heard = voice::playThroughSpeaker(voice::encodeOneBit(x));
    EXPECT_EQ(voice::strayEndBurst(heard), "") << "variant " << variant;
    EXPECT_EQ(voice::loudOverFaintSource(x, heard), "") << "variant " << variant;

    voice::EncoderSettings withoutEndPasses;
    withoutEndPasses.endPasses = 0;
    const std::vector<float> left =
        voice::playThroughSpeaker(voice::encodeOneBit(x, withoutEndPasses));
    burstsLeftByTheEnvelopeStage +=
        !voice::strayEndBurst(left).empty() || !voice::loudOverFaintSource(x, left).empty();
  }
  // The signals show the fault the end passes mend.
  EXPECT_GE(burstsLeftByTheEnvelopeStage, 4);
}

// Syllables parted by pauses that hold soft breath, 46 to 58 dB under the
// speech: the channel cannot play it soft, and the envelope stage used to add
// it as crackle 20 dB and more over it; now the pauses play soft or silent.
TEST(OneBitEncoder, QuietStretchesPlayQuiet) {
  int crackleLeftByTheOldStage = 0;
  for (int variant = 0; variant < 6; ++variant) {
    std::vector<float> x = voice::speechLikeSignal(1.05);
    std::mt19937 random(11 + variant);
    std::normal_distribution<float> breath(0.0f, 1.0f);
    const float level = float(0.3 * std::pow(10.0, -(46.0 + 2.4 * variant) / 20.0));
    for (size_t i = 0; i < x.size(); ++i)
      if (std::fmod(i / kRateHz, 0.35) >= 0.25) x[i] = level * breath(random);
    const std::vector<float> heard = voice::playThroughSpeaker(voice::encodeOneBit(x));
    EXPECT_EQ(voice::loudOverQuietSource(x, heard), "") << "variant " << variant;

    voice::EncoderSettings oldStage;
    oldStage.quietHeadroomDb = 1000;
    oldStage.endPasses = 0;
    crackleLeftByTheOldStage +=
        !voice::loudOverQuietSource(x, voice::playThroughSpeaker(voice::encodeOneBit(x, oldStage)))
             .empty();
  }
  // The signals show the fault.
  EXPECT_GE(crackleLeftByTheOldStage, 4);
}

// Butterworth sections: -3 dB at the cutoff, and the right side passes.
TEST(Iir, ButterworthIsThreeDecibelsDownAtTheCutoff) {
  struct Case {
    bool lowPass;
    int order;
    double cutoffHz, probeHz, expectedGain;
  };
  const Case cases[] = {
      {true, 2, 3000, 3000, std::sqrt(0.5)},
      {true, 4, 5000, 5000, std::sqrt(0.5)},
      {false, 4, 100, 100, std::sqrt(0.5)},
      {false, 4, 5000, 5000, std::sqrt(0.5)},
      {true, 4, 5000, 500, 1.0},
      {false, 2, 100, 2000, 1.0},
  };
  for (const Case &c : cases) {
    const auto sections = c.lowPass ? voice::butterworthLowPass(c.order, c.cutoffHz, kRateHz)
                                    : voice::butterworthHighPass(c.order, c.cutoffHz, kRateHz);
    ASSERT_EQ(sections.size(), size_t(c.order / 2));
    const std::vector<float> out = voice::filterCascade(sections, tone(c.probeHz, 1.0, 1.0));
    const size_t n = out.size();
    EXPECT_NEAR(amplitudeAt(out, n / 2, n, c.probeHz), c.expectedGain, 0.01)
        << (c.lowPass ? "low" : "high") << "-pass " << c.order << " at " << c.cutoffHz;
  }
}

}  // namespace
