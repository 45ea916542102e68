// SPDX-License-Identifier: GPL-3.0-or-later
#include "onebit_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "clip_end.h"
#include "envelope_refine.h"
#include "iir.h"
#include "platform/speaker_filter.h"
#include "quiet_stretch.h"

namespace voice {

namespace {

constexpr double kRateHz = platform::kSpeechTickRateHz;

// Weighting of the error in the search: a 6th-order elliptic low-pass at
// 4.3 kHz (0.5 dB ripple, 50 dB stop band) for the speech band, and a 4th-order
// Butterworth high-pass at 5 kHz for the band where a 1-bit stream parks its
// noise as idle tones. The elliptic sections were designed for the tick rate
// with scipy.signal.ellip(6, 0.5, 50, 4300, fs=1193182/72, output="sos").
constexpr std::array<Biquad, 3> kSpeechBand = {{
    {0.05801459164607265, 0.10274870854156731, 0.058014591646072665, -0.6949072464083837,
     0.2620467927885232},
    {1.0, 0.9368410648239852, 0.9999999999999997, -0.15519704229330894, 0.6646480391749933},
    {1.0, 0.5747721410785424, 1.0, 0.13007979685284654, 0.9169008120996596},
}};
constexpr int kSpeechSections = 3;
constexpr int kHighSections = 2;
constexpr int weightStates = 2 * (kSpeechSections + kHighSections);

// Both weighting filters side by side, stepped on the playback output.
class Weighting {
 public:
  Weighting() {
    for (int i = 0; i < kSpeechSections; ++i) sections_[i] = kSpeechBand[i];
    const std::vector<Biquad> high = butterworthHighPass(4, 5000.0, kRateHz);
    for (int i = 0; i < kHighSections; ++i) sections_[kSpeechSections + i] = high[i];
    // The filters are linear, so a step with input y equals the step with
    // input 0 plus y times the step of a filter at rest with input 1.
    double rest[weightStates] = {};
    step(rest, 1.0, unitStates_, unitSpeech_, unitHigh_);
  }

  void step(const double *in, double x, double *out, double &speech, double &high) const {
    double v = x;
    for (int i = 0; i < kSpeechSections; ++i) v = section(i, in, v, out);
    speech = v;
    v = x;
    for (int i = kSpeechSections; i < kSpeechSections + kHighSections; ++i)
      v = section(i, in, v, out);
    high = v;
  }

  const double *unitStates() const { return unitStates_; }
  double unitSpeech() const { return unitSpeech_; }
  double unitHigh() const { return unitHigh_; }
  const Biquad *sections() const { return sections_; }

 private:
  double section(int i, const double *in, double x, double *out) const {
    const Biquad &s = sections_[i];
    const double y = s.b0 * x + in[2 * i];
    out[2 * i] = s.b1 * x - s.a1 * y + in[2 * i + 1];
    out[2 * i + 1] = s.b2 * x - s.a2 * y;
    return y;
  }

  Biquad sections_[kSpeechSections + kHighSections];
  double unitStates_[weightStates];
  double unitSpeech_, unitHigh_;
};

struct Path {
  platform::SpeakerFilter speaker;
  double weight[weightStates];
  double cost;
  uint64_t bits;  // newest bit in bit 0
};

struct Candidate {
  int parent;
  int bit;
  double output;
  double cost;
  platform::SpeakerFilter speaker;
};

// The target the search aims at, and where speech is present.
struct Target {
  std::vector<float> signal;
  std::vector<uint8_t> open;
};

Target prepareTarget(const std::vector<float> &source, const EncoderSettings &settings) {
  const size_t n = source.size();
  Target t;
  t.signal.assign(n, 0.0f);
  t.open.assign(n, 0);
  float peak = 0;
  for (float v : source) peak = std::max(peak, std::fabs(v));
  if (n == 0 || peak <= 0) return t;

  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = source[i] / peak;
  std::vector<Biquad> band = butterworthHighPass(2, 100.0, kRateHz);
  for (const Biquad &b : butterworthLowPass(2, 5000.0, kRateHz)) band.push_back(b);
  x = filterZeroPhase(band, x);

  // Gate on a 10 ms RMS envelope, held open 20 ms either side so that soft
  // onsets and endings of words are kept.
  const int half = static_cast<int>(0.005 * kRateHz);
  std::vector<double> energy(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) energy[i + 1] = energy[i] + double(x[i]) * x[i];
  std::vector<double> envelope(n);
  double loudest = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i >= size_t(half) ? i - half : 0;
    const size_t hi = std::min(n, i + half + 1);
    envelope[i] = std::sqrt((energy[hi] - energy[lo]) / double(hi - lo));
    loudest = std::max(loudest, envelope[i]);
  }
  const double threshold = loudest * std::pow(10.0, -settings.gateDb / 20.0);
  const int hold = static_cast<int>(0.020 * kRateHz);
  std::vector<uint8_t> loud(n);
  for (size_t i = 0; i < n; ++i) loud[i] = envelope[i] > threshold;
  // Dilate: open wherever a loud sample lies within the hold distance.
  int lastLoud = -1000000;
  for (size_t i = 0; i < n; ++i) {
    if (loud[i]) lastLoud = int(i);
    if (int(i) - lastLoud <= hold) t.open[i] = 1;
  }
  lastLoud = 1000000000;
  for (size_t i = n; i-- > 0;) {
    if (loud[i]) lastLoud = int(i);
    if (lastLoud - int(i) <= hold) t.open[i] = 1;
  }

  double previous = 0;
  double emphasisedPeak = 0;
  for (size_t i = 0; i < n; ++i) {
    const double emphasised = x[i] - settings.preEmphasis * previous;
    previous = x[i];
    if (t.open[i]) {
      t.signal[i] = float(emphasised);
      emphasisedPeak = std::max(emphasisedPeak, std::fabs(emphasised));
    }
  }
  // The gain applies to the target as emphasised, so that the loudness the
  // search aims at does not depend on the voice's spectral tilt.
  if (emphasisedPeak > 0)
    for (float &v : t.signal) v = float(v / emphasisedPeak * settings.targetGain);
  return t;
}

}  // namespace

std::vector<uint8_t> encodeOneBit(const std::vector<float> &input,
                                  const EncoderSettings &settings) {
  const size_t n = input.size();
  std::vector<uint8_t> packed((n + 7) / 8, 0);
  if (n == 0) return packed;
  // A damaged recording may hold NaN or infinite samples; they count as silence.
  std::vector<float> source(input);
  for (float &v : source)
    if (!std::isfinite(v)) v = 0.0f;

  const Target target = prepareTarget(source, settings);
  const Weighting weighting;
  std::vector<float> speechTarget;
  std::vector<float> highTarget;
  {
    const Biquad *s = weighting.sections();
    speechTarget = filterCascade(std::vector<Biquad>(s, s + kSpeechSections), target.signal);
    highTarget =
        filterCascade(std::vector<Biquad>(s + kSpeechSections, s + kSpeechSections + kHighSections),
                      target.signal);
  }

  const int maxPaths = std::max(1, settings.paths);
  const int delay = std::clamp(settings.decisionDelay, 0, 63);
  const double highWeight = settings.highBandWeight;

  std::vector<uint8_t> bits(n, 0);
  std::vector<Path> paths(1);
  paths[0].cost = 0;
  paths[0].bits = 0;
  std::fill(std::begin(paths[0].weight), std::end(paths[0].weight), 0.0);
  std::vector<Path> next;
  std::vector<Candidate> candidates;
  candidates.reserve(2 * maxPaths);
  std::vector<std::array<double, weightStates>> restStates(maxPaths);

  for (size_t i = 0; i < n; ++i) {
    candidates.clear();
    for (size_t p = 0; p < paths.size(); ++p) {
      const Path &path = paths[p];
      double speech0, high0;
      weighting.step(path.weight, 0.0, restStates[p].data(), speech0, high0);
      const int last = int(path.bits & 1);
      for (int bit = 0; bit < 2; ++bit) {
        // Where the gate is shut the line alternates, which the speaker does
        // not reproduce (its low-pass has a zero at half the tick rate).
        if (!target.open[i] && bit == last) continue;
        Candidate c{int(p), bit, 0.0, 0.0, path.speaker};
        c.output = c.speaker.step(bit ? 1.0 : -1.0);
        const double es = speech0 + weighting.unitSpeech() * c.output - speechTarget[i];
        const double eh = high0 + weighting.unitHigh() * c.output - highTarget[i];
        c.cost = path.cost + es * es + highWeight * eh * eh;
        candidates.push_back(c);
      }
    }

    size_t best = 0;
    for (size_t c = 1; c < candidates.size(); ++c)
      if (candidates[c].cost < candidates[best].cost) best = c;
    const double bestCost = candidates[best].cost;
    if (i >= size_t(delay)) {
      // Fix the bit `delay` samples back as the best path has it, and drop
      // the paths that disagree.
      const Candidate &b = candidates[best];
      const uint64_t history = (paths[b.parent].bits << 1) | uint64_t(b.bit);
      const int decided = int((history >> delay) & 1);
      bits[i - delay] = uint8_t(decided);
      std::erase_if(candidates, [&](const Candidate &c) {
        const uint64_t h = (paths[c.parent].bits << 1) | uint64_t(c.bit);
        return int((h >> delay) & 1) != decided;
      });
    }
    if (candidates.size() > size_t(maxPaths)) {
      std::nth_element(candidates.begin(), candidates.begin() + maxPaths, candidates.end(),
                       [](const Candidate &a, const Candidate &b) { return a.cost < b.cost; });
      candidates.resize(maxPaths);
    }

    next.resize(candidates.size());
    for (size_t c = 0; c < candidates.size(); ++c) {
      const Candidate &cand = candidates[c];
      Path &out = next[c];
      out.speaker = cand.speaker;
      const double *rest = restStates[cand.parent].data();
      const double *unit = weighting.unitStates();
      for (int s = 0; s < weightStates; ++s) out.weight[s] = rest[s] + unit[s] * cand.output;
      out.cost = cand.cost - bestCost;
      out.bits = (paths[cand.parent].bits << 1) | uint64_t(cand.bit);
    }
    paths.swap(next);
  }

  // The bits not yet decided come from the best path.
  size_t best = 0;
  for (size_t p = 1; p < paths.size(); ++p)
    if (paths[p].cost < paths[best].cost) best = p;
  const size_t undecided = std::min(n, size_t(delay));
  for (size_t m = n - undecided; m < n; ++m)
    bits[m] = uint8_t((paths[best].bits >> (n - 1 - m)) & 1);

  refineBandEnvelopes(source, target.open, bits, settings.refinePasses, settings.refineHighPenalty,
                      settings.quietHeadroomDb, settings.quietSourceDb);
  // The envelope stage leaves bursts after the speech (clip_end.h), and the
  // search may leave a quiet stretch loud (quiet_stretch.h): silence them,
  // hold them silent, and let the stage make up for them elsewhere. Its last
  // passes may leave another, which is silenced as well.
  if (settings.refinePasses > 0 && settings.endPasses > 0) {
    auto strays = [&] {
      std::vector<std::pair<size_t, size_t>> all = strayEndStretches(bits, source);
      for (const auto &stretch : loudQuietStretches(bits, source, settings.quietSourceDb))
        all.push_back(stretch);
      return all;
    };
    std::vector<uint8_t> mayChange(target.open);
    for (const auto &[first, end] : strays()) {
      silenceStretch(bits, first, end);
      std::fill(mayChange.begin() + long(first), mayChange.begin() + long(end), 0);
    }
    refineBandEnvelopes(source, mayChange, bits, settings.endPasses, settings.refineHighPenalty,
                        settings.quietHeadroomDb, settings.quietSourceDb);
    // A stretch silenced next to sound can leave a loud window over its
    // edge; the next round takes that in.
    for (int round = 0; round < 8; ++round) {
      const std::vector<std::pair<size_t, size_t>> left = strays();
      if (left.empty()) break;
      for (const auto &[first, end] : left) silenceStretch(bits, first, end);
    }
  }

  for (size_t m = 0; m < n; ++m)
    if (bits[m]) packed[m / 8] |= uint8_t(0x80 >> (m % 8));
  // Fill the rest of the last byte with the silent alternation.
  int level = bits[n - 1];
  for (size_t m = n; m < packed.size() * 8; ++m) {
    level = !level;
    if (level) packed[m / 8] |= uint8_t(0x80 >> (m % 8));
  }
  return packed;
}

}  // namespace voice
