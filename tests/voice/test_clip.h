// SPDX-License-Identifier: GPL-3.0-or-later
// Clips built bit by bit for the tests of how clips start and end.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/speaker_filter.h"

namespace voice::testing {

inline size_t samples(double ms) {
  return size_t(std::lround(ms * platform::kSpeechTickRateHz / 1000.0));
}

// A clip as bits, one 0/1 per sample: stretches of the silent pattern
// (alternation) and of sound (a 300 Hz square wave at full level).
class Clip {
 public:
  Clip &silence(double ms) {
    for (size_t i = 0; i < samples(ms); ++i) bits_.push_back(bits_.empty() ? 1 : !bits_.back());
    return *this;
  }
  Clip &sound(double ms) {
    soundStarts_.push_back(bits_.size());
    for (size_t i = 0; i < samples(ms); ++i)
      bits_.push_back(std::sin(2 * M_PI * 300.0 * double(i) / platform::kSpeechTickRateHz) >= 0);
    soundEnds_.push_back(bits_.size());
    return *this;
  }
  // A softer sound: the silent pattern with one bit repeated every
  // everyMs, each a single pulse through the speaker.
  Clip &pulses(double ms, double everyMs) {
    soundStarts_.push_back(bits_.size());
    const size_t every = std::max<size_t>(2, samples(everyMs));
    for (size_t i = 0; i < samples(ms); ++i) {
      const bool last = bits_.empty() ? false : bits_.back();
      bits_.push_back(i % every == 0 ? last : !last);
    }
    soundEnds_.push_back(bits_.size());
    return *this;
  }
  const std::vector<bool> &bits() const { return bits_; }
  // Packed 8 to a byte, most significant bit first, the last byte filled with
  // the silent pattern.
  std::vector<uint8_t> packed() const {
    std::vector<bool> all = bits_;
    while (all.size() % 8) all.push_back(!all.back());
    std::vector<uint8_t> out(all.size() / 8, 0);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]) out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
  }
  // A source whose sample i holds i, to see which samples a cut keeps.
  std::vector<float> numberedSource() const {
    std::vector<float> source(bits_.size());
    for (size_t i = 0; i < source.size(); ++i) source[i] = float(i);
    return source;
  }
  // A source silent but for a 300 Hz sine during the clip's nth sounds, each
  // with its amplitude.
  std::vector<float> sourceSounding(const std::vector<std::pair<size_t, double>> &sounds) const {
    std::vector<float> source(bits_.size(), 0.0f);
    for (const auto &[n, amplitude] : sounds)
      for (size_t i = soundStarts_.at(n); i < soundEnds_.at(n); ++i)
        source[i] =
            float(amplitude * std::sin(2 * M_PI * 300.0 * double(i) / platform::kSpeechTickRateHz));
    return source;
  }
  size_t soundStart(size_t n) const { return soundStarts_.at(n); }
  size_t soundEnd(size_t n) const { return soundEnds_.at(n); }

 private:
  std::vector<bool> bits_;
  std::vector<size_t> soundStarts_, soundEnds_;
};

}  // namespace voice::testing
