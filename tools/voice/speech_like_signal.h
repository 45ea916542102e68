// SPDX-License-Identifier: GPL-3.0-or-later
// Speech-like audio for the encoder's tests and benchmark: a voiced buzz
// through a moving formant, in syllables of 250 ms with pauses, and some
// breath noise, at the speech tick rate.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "platform/speaker_filter.h"

namespace voice {

inline std::vector<float> speechLikeSignal(double seconds) {
  const double rateHz = platform::kSpeechTickRateHz;
  std::vector<float> x(size_t(seconds * rateHz));
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  double phase = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = i / rateHz;
    const double syllable = std::fmod(t, 0.35);
    const double envelope = syllable < 0.25 ? std::sin(M_PI * syllable / 0.25) : 0.0;
    phase += 2 * M_PI * (180 + 30 * std::sin(2 * M_PI * 2 * t)) / rateHz;
    double v = 0;
    for (int h = 1; h <= 20; ++h) {
      const double formant = 1200 + 900 * std::sin(2 * M_PI * 1.3 * t);
      v += std::sin(h * phase) / (1 + std::pow((h * 180 - formant) / 400, 2));
    }
    x[i] = float(0.3 * envelope * v + envelope * noise(random));
  }
  return x;
}

}  // namespace voice
