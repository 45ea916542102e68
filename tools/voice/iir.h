// SPDX-License-Identifier: GPL-3.0-or-later
// Small IIR helpers for the voice tools: biquad sections, Butterworth design
// by the bilinear transform, and the fixed weighting filters of the encoder.
#pragma once

#include <vector>

namespace voice {

// One second-order section, a0 normalised to 1.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// Butterworth low-pass or high-pass of an even order, as order/2 sections.
std::vector<Biquad> butterworthLowPass(int order, double cutoffHz, double rateHz);
std::vector<Biquad> butterworthHighPass(int order, double cutoffHz, double rateHz);

// Runs a cascade of sections (transposed direct form II) over a signal.
std::vector<float> filterCascade(const std::vector<Biquad> &sections, const std::vector<float> &in);
// Forward then backward: zero phase, the magnitude response squared.
std::vector<float> filterZeroPhase(const std::vector<Biquad> &sections,
                                   const std::vector<float> &in);

}  // namespace voice
