// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_trim.h"

#include <algorithm>
#include <cmath>

#include "platform/speaker_filter.h"

namespace voice {

std::vector<float> trimAndNormalise(const std::vector<float> &in) {
  constexpr double rateHz = platform::kSpeechTickRateHz;
  float peak = 0;
  for (float v : in) peak = std::max(peak, std::fabs(v));
  if (!(peak > 0)) return {};
  const size_t window = size_t(0.002 * rateHz);
  auto levelAt = [&](size_t i) {
    double sum = 0;
    const size_t end = std::min(in.size(), i + window);
    for (size_t k = i; k < end; ++k) sum += double(in[k]) * in[k];
    return end > i ? std::sqrt(sum / double(end - i)) : 0.0;
  };
  size_t first = 0;
  while (first < in.size() && levelAt(first) <= peak * 0.01) first += window / 2;
  first = std::min(first, in.size());
  size_t last = in.size();
  while (last > first + window && levelAt(last - window) <= peak * 0.00316) last -= window / 2;
  const size_t lead = size_t(0.003 * rateHz), tail = size_t(0.030 * rateHz);
  first = first > lead ? first - lead : 0;
  last = std::min(in.size(), last + tail);
  std::vector<float> out(in.begin() + first, in.begin() + std::max(first, last));
  for (float &v : out) v /= peak;
  return out;
}

}  // namespace voice
