// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speaker_filter.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kLowPassHz = 3500.0;
constexpr double kHighPassHz = 120.0;
}  // namespace

double streamFadeGain(size_t edgeTicks) {
  if (edgeTicks >= size_t(kStreamFadeTicks)) return 1.0;
  return 0.5 - 0.5 * std::cos(M_PI * (double(edgeTicks) + 0.5) / kStreamFadeTicks);
}

SpeakerFilter::SpeakerFilter(double rateHz) {
  // Bilinear-transform Butterworth low-pass, Q = 1/sqrt(2).
  const double k = std::tan(M_PI * kLowPassHz / rateHz);
  const double q = 1.0 / std::sqrt(2.0);
  const double norm = 1.0 / (1.0 + k / q + k * k);
  b0_ = k * k * norm;
  b1_ = 2.0 * b0_;
  b2_ = b0_;
  a1_ = 2.0 * (k * k - 1.0) * norm;
  a2_ = (1.0 - k / q + k * k) * norm;
  // One-pole high-pass: y[n] = a * (y[n-1] + x[n] - x[n-1]).
  const double rc = 1.0 / (2.0 * M_PI * kHighPassHz);
  const double dt = 1.0 / rateHz;
  hpA_ = rc / (rc + dt);
}

double SpeakerFilter::step(double level) {
  const double hp = hpA_ * (hpPrevOut_ + level - hpPrevIn_);
  hpPrevIn_ = level;
  hpPrevOut_ = hp;
  const double y = b0_ * hp + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = hp;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void SpeakerFilter::reset() {
  x1_ = x2_ = y1_ = y2_ = 0;
  hpPrevIn_ = hpPrevOut_ = 0;
}

}  // namespace platform
