// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/speaker_filter.h"
#include "source_trim.h"

namespace {

constexpr double kRateHz = platform::kSpeechTickRateHz;

size_t samples(double ms) {
  return size_t(ms * kRateHz / 1000.0);
}

// silenceMs of nothing, then toneMs of a 300 Hz tone at 0.5, then tailMs at
// tailLevel (relative to the tone), then 100 ms of nothing.
std::vector<float> recording(double silenceMs, double toneMs, double tailMs, double tailLevel) {
  std::vector<float> x(samples(silenceMs), 0.0f);
  for (size_t i = 0; i < samples(toneMs); ++i)
    x.push_back(float(0.5 * std::sin(2 * M_PI * 300 * i / kRateHz)));
  for (size_t i = 0; i < samples(tailMs); ++i)
    x.push_back(float(0.5 * tailLevel * std::sin(2 * M_PI * 3000 * i / kRateHz)));
  x.resize(x.size() + samples(100), 0.0f);
  return x;
}

// Where the first sample of at least a tenth of the peak lies, in ms.
double onsetMs(const std::vector<float> &x) {
  const auto it = std::find_if(x.begin(), x.end(), [](float v) { return std::fabs(v) >= 0.1f; });
  return double(it - x.begin()) * 1000.0 / kRateHz;
}

TEST(TrimAndNormalise, SpeechStartsAtOnceAndEndsWithItsTail) {
  const std::vector<float> out = voice::trimAndNormalise(recording(250, 200, 0, 0));
  ASSERT_FALSE(out.empty());
  EXPECT_LT(onsetMs(out), 5.0);
  EXPECT_GE(onsetMs(out), 1.0);  // a few milliseconds of lead-in are kept
  EXPECT_NEAR(double(out.size()) * 1000.0 / kRateHz, 3 + 200 + 30, 4);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_FLOAT_EQ(peak, 1.0f);
}

TEST(TrimAndNormalise, KeepsASoftEndingAndDropsOneUnder50Db) {
  // 45 dB under the tone: kept whole; 60 dB under: cut like silence.
  const std::vector<float> kept =
      voice::trimAndNormalise(recording(50, 200, 80, std::pow(10.0, -45 / 20.0)));
  EXPECT_NEAR(double(kept.size()) * 1000.0 / kRateHz, 3 + 200 + 80 + 30, 4);
  const std::vector<float> cut =
      voice::trimAndNormalise(recording(50, 200, 80, std::pow(10.0, -60 / 20.0)));
  EXPECT_NEAR(double(cut.size()) * 1000.0 / kRateHz, 3 + 200 + 30, 4);
}

TEST(TrimAndNormalise, SilenceGivesNothing) {
  EXPECT_TRUE(voice::trimAndNormalise(std::vector<float>(1000, 0.0f)).empty());
  EXPECT_TRUE(voice::trimAndNormalise({}).empty());
}

}  // namespace
