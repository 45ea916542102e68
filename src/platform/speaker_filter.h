// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker as our listeners hear it: a fixed filter run at the 1-bit
// sample rate (1,193,182 / 72 Hz). A 2nd-order Butterworth low-pass at
// 3.5 kHz models the cone and the cabinet, a 1st-order high-pass at 120 Hz
// removes the DC of a held level. The playback path, the audio dump and the
// voice encoder all use this one model.
#pragma once

#include <cstddef>

namespace platform {

constexpr double kSpeechTickRateHz = 1193182.0 / 72.0;  // about 16,571.97

// A stream of 1-bit levels rises from silence and falls back to it over this
// many ticks (about 2 ms, raised cosine). Our clips begin and end on the 1010
// pattern, which the filter's zero at half the tick rate silences once it
// runs; its first and last bits alone would still give a faint tick against
// the silent speaker.
constexpr int kStreamFadeTicks = 32;

// The gain of a stream's level edgeTicks from its nearer end (1 from
// kStreamFadeTicks on).
double streamFadeGain(size_t edgeTicks);

class SpeakerFilter {
 public:
  explicit SpeakerFilter(double rateHz = kSpeechTickRateHz);
  // One input level (-1 .. 1) in, one filtered sample out.
  double step(double level);
  void reset();

 private:
  // Low-pass biquad (direct form I) and one-pole high-pass.
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  double hpA_, hpPrevIn_ = 0, hpPrevOut_ = 0;
};

}  // namespace platform
