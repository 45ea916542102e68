// SPDX-License-Identifier: GPL-3.0-or-later
#include "iir.h"

#include <algorithm>
#include <cmath>

namespace voice {

namespace {

// Q of each pole pair of an order-n Butterworth prototype.
std::vector<double> butterworthQs(int order) {
  std::vector<double> qs;
  for (int k = 0; k < order / 2; ++k) {
    const double theta = M_PI * (2.0 * k + 1.0) / (2.0 * order);
    qs.push_back(1.0 / (2.0 * std::cos(theta)));
  }
  return qs;
}

}  // namespace

std::vector<Biquad> butterworthLowPass(int order, double cutoffHz, double rateHz) {
  std::vector<Biquad> out;
  const double k = std::tan(M_PI * cutoffHz / rateHz);
  for (double q : butterworthQs(order)) {
    const double norm = 1.0 / (1.0 + k / q + k * k);
    const double b0 = k * k * norm;
    out.push_back({b0, 2.0 * b0, b0, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm});
  }
  return out;
}

std::vector<Biquad> butterworthHighPass(int order, double cutoffHz, double rateHz) {
  std::vector<Biquad> out;
  const double k = std::tan(M_PI * cutoffHz / rateHz);
  for (double q : butterworthQs(order)) {
    const double norm = 1.0 / (1.0 + k / q + k * k);
    out.push_back(
        {norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm});
  }
  return out;
}

std::vector<float> filterCascade(const std::vector<Biquad> &sections,
                                 const std::vector<float> &in) {
  std::vector<double> x(in.begin(), in.end());
  for (const Biquad &s : sections) {
    double s1 = 0, s2 = 0;
    for (double &v : x) {
      const double y = s.b0 * v + s1;
      s1 = s.b1 * v - s.a1 * y + s2;
      s2 = s.b2 * v - s.a2 * y;
      v = y;
    }
  }
  return std::vector<float>(x.begin(), x.end());
}

std::vector<float> filterZeroPhase(const std::vector<Biquad> &sections,
                                   const std::vector<float> &in) {
  std::vector<float> y = filterCascade(sections, in);
  std::reverse(y.begin(), y.end());
  y = filterCascade(sections, y);
  std::reverse(y.begin(), y.end());
  return y;
}

}  // namespace voice
