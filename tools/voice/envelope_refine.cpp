// SPDX-License-Identifier: GPL-3.0-or-later
// Speech stays intelligible as long as the slow envelopes of its bands do
// (the premise of vocoders and of the short-time objective intelligibility
// measure). The trellis matches the waveform, which costs bits on details the
// ear does not use; this stage spends a few bit changes on the envelopes.
//
// Frames of 25.6 ms with a Hann window and 15 one-third-octave bands from
// 150 Hz, as intelligibility is usually analysed; the frames step by a quarter
// of their length so that no single frame grid is favoured. The output
// spectrum of a frame is the bits' spectrum times the speaker's response, and
// one bit change moves it by a known vector, so each trial costs a few
// hundred multiply-adds per frame.
#include "envelope_refine.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "iir.h"
#include "platform/speaker_filter.h"
#include "quiet_stretch.h"

namespace voice {

namespace {

using Complex = std::complex<float>;

constexpr double kRateHz = platform::kSpeechTickRateHz;
constexpr int kBandCount = 15;
constexpr double kLowestCentreHz = 150.0;
constexpr int kHighTaps = 64;
// The quiet stretches: 2 ms windows every half millisecond, so that no 2 ms
// grid falls between them, and the speaker's response to one bit change over
// this many samples (its ringing is 60 dB down by then).
constexpr int kQuietWindow = 33;
constexpr int kQuietHop = 8;
constexpr int kQuietTaps = 96;

struct Analysis {
  int frame, hop, dftSize, firstBin, binCount;
  std::vector<int> bandOfBin;     // per used bin
  int bandStart[kBandCount + 1];  // used bins of band j: bandStart[j] .. bandStart[j + 1] - 1
  std::vector<float> window;
};

Analysis makeAnalysis() {
  Analysis a;
  a.frame = int(std::lround(0.0256 * kRateHz));
  a.hop = a.frame / 4;
  a.dftSize = 2 * a.frame;
  const double binHz = kRateHz / a.dftSize;
  const double lowest = kLowestCentreHz * std::pow(2.0, -1.0 / 6.0);
  const double highest = kLowestCentreHz * std::pow(2.0, (2.0 * (kBandCount - 1) + 1.0) / 6.0);
  a.firstBin = int(std::ceil(lowest / binHz));
  const int lastBin = int(std::floor(highest / binHz));
  a.binCount = lastBin - a.firstBin + 1;
  for (int k = a.firstBin; k <= lastBin; ++k) {
    const double hz = k * binHz;
    const int band =
        std::clamp(int(std::floor(std::log2(hz / kLowestCentreHz) * 3.0 + 0.5)), 0, kBandCount - 1);
    a.bandOfBin.push_back(band);
  }
  // Bands rise with the bins, so each band is one run of bins.
  for (int j = 0, b = 0; j <= kBandCount; ++j) {
    while (b < a.binCount && a.bandOfBin[b] < j) ++b;
    a.bandStart[j] = b;
  }
  for (int i = 0; i < a.frame; ++i)
    a.window.push_back(float(0.5 - 0.5 * std::cos(2 * M_PI * (i + 1) / (a.frame + 1))));
  return a;
}

// The speaker's response at each used bin, measured from its impulse response.
std::vector<Complex> speakerResponse(const Analysis &a) {
  platform::SpeakerFilter speaker;
  std::vector<double> impulse(4096);
  for (size_t i = 0; i < impulse.size(); ++i) impulse[i] = speaker.step(i == 0 ? 1.0 : 0.0);
  std::vector<Complex> h(a.binCount);
  for (int b = 0; b < a.binCount; ++b) {
    const double w = 2 * M_PI * (a.firstBin + b) / a.dftSize;
    std::complex<double> sum = 0;
    for (size_t i = 0; i < impulse.size(); ++i) sum += impulse[i] * std::polar(1.0, -w * double(i));
    h[b] = Complex(sum);
  }
  return h;
}

// What depends on no clip: the analysis, each offset's vector through the
// speaker, their band sums and the speaker's high-band impulse. Made once,
// on the first call, and shared by every call after it.
struct FixedTables {
  Analysis a;
  std::vector<float> tableRe, tableIm, sourceRe, sourceIm, offsetPower, neighbourCross;
  std::vector<float> highImpulse;
  double highImpulseEnergy = 0, highImpulseLag = 0;
};

FixedTables makeFixedTables() {
  FixedTables f;
  f.a = makeAnalysis();
  const Analysis &a = f.a;
  const int kb = a.binCount;
  std::vector<float> &tableRe = f.tableRe, &tableIm = f.tableIm;
  std::vector<float> &sourceRe = f.sourceRe, &sourceIm = f.sourceIm;
  std::vector<float> &offsetPower = f.offsetPower, &neighbourCross = f.neighbourCross;
  std::vector<float> &highImpulse = f.highImpulse;
  double &highImpulseEnergy = f.highImpulseEnergy, &highImpulseLag = f.highImpulseLag;
  const std::vector<Complex> response = speakerResponse(a);

  // The change of a frame's output spectrum when the sample at offset off
  // goes up by one, bins of offset off at off * kb, real and imaginary parts
  // apart so that the trial loops vectorise.
  tableRe.assign(size_t(a.frame) * kb, 0.0f);
  tableIm.assign(size_t(a.frame) * kb, 0.0f);
  sourceRe.assign(size_t(a.frame) * kb, 0.0f);
  sourceIm.assign(size_t(a.frame) * kb, 0.0f);
  for (int off = 0; off < a.frame; ++off)
    for (int b = 0; b < kb; ++b) {
      const Complex e =
          std::polar(a.window[off], float(-2 * M_PI * double(a.firstBin + b) * off / a.dftSize));
      sourceRe[size_t(off) * kb + b] = e.real();
      sourceIm[size_t(off) * kb + b] = e.imag();
      const Complex t = e * response[b];
      tableRe[size_t(off) * kb + b] = t.real();
      tableIm[size_t(off) * kb + b] = t.imag();
    }

  // With s the frame's spectrum and t an offset's vector, a band's power
  // after adding d t is |s|^2 + 2 d Re(s t*) + d^2 |t|^2, summed over the band:
  // the |t|^2 sums and the cross sums of neighbouring offsets are fixed.
  offsetPower.assign(size_t(a.frame) * kBandCount, 0.0f);
  neighbourCross.assign(size_t(a.frame) * kBandCount, 0.0f);
  for (int off = 0; off < a.frame; ++off)
    for (int b = 0; b < kb; ++b) {
      const size_t i = size_t(off) * kb + b;
      offsetPower[size_t(off) * kBandCount + a.bandOfBin[b]] +=
          tableRe[i] * tableRe[i] + tableIm[i] * tableIm[i];
      if (off + 1 < a.frame)
        neighbourCross[size_t(off) * kBandCount + a.bandOfBin[b]] +=
            tableRe[i] * tableRe[i + kb] + tableIm[i] * tableIm[i + kb];
    }

  // The output above 5 kHz, which none of the bands sees.
  highImpulse.assign(kHighTaps, 0.0f);
  {
    std::vector<float> impulse(kHighTaps, 0.0f);
    platform::SpeakerFilter speaker;
    for (int i = 0; i < kHighTaps; ++i) impulse[i] = float(speaker.step(i == 0 ? 1.0 : 0.0));
    highImpulse = filterCascade(butterworthHighPass(4, 5000.0, kRateHz), impulse);
  }
  highImpulseEnergy = 0;
  highImpulseLag = 0;
  for (int t = 0; t < kHighTaps; ++t) {
    highImpulseEnergy += double(highImpulse[t]) * highImpulse[t];
    if (t > 0) highImpulseLag += double(highImpulse[t]) * highImpulse[t - 1];
  }
  return f;
}

const FixedTables &fixedTables() {
  static const FixedTables tables = makeFixedTables();
  return tables;
}

}  // namespace

size_t refineBandEnvelopes(const std::vector<float> &source, const std::vector<uint8_t> &mayChange,
                           std::vector<uint8_t> &bits, int passes, double highBandPenalty,
                           double quietHeadroomDb, double quietSourceDb) {
  const size_t n = bits.size();
  const FixedTables &fixed = fixedTables();
  const Analysis &a = fixed.a;
  if (passes <= 0 || n < size_t(a.frame)) return 0;
  const int kb = a.binCount;
  const std::vector<float> &tableRe = fixed.tableRe, &tableIm = fixed.tableIm;
  const std::vector<float> &sourceRe = fixed.sourceRe, &sourceIm = fixed.sourceIm;
  const std::vector<float> &offsetPower = fixed.offsetPower, &neighbourCross = fixed.neighbourCross;

  const size_t frames = (n - a.frame) / a.hop + 1;
  std::vector<float> spectrumRe(frames * kb, 0.0f), spectrumIm(frames * kb, 0.0f);
  std::vector<float> level(frames * kBandCount), target(frames * kBandCount);
  std::vector<float> bandPower(frames * kBandCount);
  std::vector<float> frameEnergy(frames, 0.0f);
  std::vector<float> power(kBandCount);
  for (size_t m = 0; m < frames; ++m) {
    std::vector<float> xRe(kb, 0.0f), xIm(kb, 0.0f);
    float *re = &spectrumRe[m * kb], *im = &spectrumIm[m * kb];
    for (int off = 0; off < a.frame; ++off) {
      const size_t at = m * a.hop + off;
      const float v = bits[at] ? 1.0f : -1.0f;
      const float x = source[at];
      const float *tr = &tableRe[size_t(off) * kb], *ti = &tableIm[size_t(off) * kb];
      const float *sr = &sourceRe[size_t(off) * kb], *si = &sourceIm[size_t(off) * kb];
      for (int b = 0; b < kb; ++b) {
        re[b] += v * tr[b];
        im[b] += v * ti[b];
        xRe[b] += x * sr[b];
        xIm[b] += x * si[b];
      }
      frameEnergy[m] += (source[at] * a.window[off]) * (source[at] * a.window[off]);
    }
    std::fill(power.begin(), power.end(), 0.0f);
    for (int b = 0; b < kb; ++b) power[a.bandOfBin[b]] += xRe[b] * xRe[b] + xIm[b] * xIm[b];
    for (int j = 0; j < kBandCount; ++j) target[m * kBandCount + j] = std::sqrt(power[j]);
    std::fill(power.begin(), power.end(), 0.0f);
    for (int b = 0; b < kb; ++b) power[a.bandOfBin[b]] += re[b] * re[b] + im[b] * im[b];
    for (int j = 0; j < kBandCount; ++j) {
      bandPower[m * kBandCount + j] = power[j];
      level[m * kBandCount + j] = std::sqrt(power[j]);
    }
  }

  // Frames more than 40 dB under the loudest count for nothing, and each
  // band of a frame is weighted by the inverse of the band's energy over the
  // surrounding 384 ms, so that quiet passages count as much as loud ones.
  const float loudest = *std::max_element(frameEnergy.begin(), frameEnergy.end());
  std::vector<float> weight(frames * kBandCount, 0.0f);
  const int reach = int(0.192 * kRateHz) / a.hop;
  for (int j = 0; j < kBandCount; ++j) {
    double total = 0;
    for (size_t m = 0; m < frames; ++m)
      total += double(target[m * kBandCount + j]) * target[m * kBandCount + j];
    const double floor = total / double(frames) * 1e-3 + 1e-12;
    for (size_t m = 0; m < frames; ++m) {
      if (frameEnergy[m] < loudest * 1e-4f) continue;
      double around = 0;
      const size_t lo = m >= size_t(reach) ? m - reach : 0, hi = std::min(frames, m + reach + 1);
      for (size_t k = lo; k < hi; ++k)
        around += double(target[k * kBandCount + j]) * target[k * kBandCount + j];
      weight[m * kBandCount + j] = float(double(hi - lo) / (around + floor * double(hi - lo)));
    }
  }

  // The output above 5 kHz, which none of the bands sees: a change may not
  // buy envelope accuracy with hiss.
  const std::vector<float> &highImpulse = fixed.highImpulse;
  const double highImpulseEnergy = fixed.highImpulseEnergy, highImpulseLag = fixed.highImpulseLag;
  // Room after the end for the tail of a change to the last samples.
  std::vector<float> high(n + kHighTaps + 1, 0.0f);
  // The output itself, with the same room.
  std::vector<double> heard(n + kQuietTaps + 1, 0.0);
  {
    platform::SpeakerFilter speaker;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = float(heard[i] = speaker.step(bits[i] ? 1.0 : -1.0));
    const std::vector<float> h = filterCascade(butterworthHighPass(4, 5000.0, kRateHz), out);
    std::copy(h.begin(), h.end(), high.begin());
  }
  double highEnergy = 0;
  for (size_t i = 0; i < n; ++i) highEnergy += double(high[i]) * high[i];
  const double highScale = highBandPenalty / (highEnergy + 1e-9);

  // Quiet stretches. Where the source is soft, the 1-bit channel has no soft
  // sound to give: a single uneven bit is already far louder. Matching the
  // band envelopes there, this stage would add a few such bits where they
  // cost it least, heard as crackle over a nearly silent source; so each
  // 2 ms window's output energy is capped at quietHeadroomDb over the
  // source's there, both against their loudest windows.
  std::vector<float> quietImpulse(kQuietTaps);
  {
    platform::SpeakerFilter speaker;
    for (int i = 0; i < kQuietTaps; ++i) quietImpulse[i] = float(speaker.step(i == 0 ? 1.0 : 0.0));
  }
  const size_t quietWindows = n >= size_t(kQuietWindow) ? (n - kQuietWindow) / kQuietHop + 1 : 0;
  std::vector<double> heardEnergy(quietWindows), cap(quietWindows);
  auto windowEnergy = [&](size_t w) {
    double sum = 0;
    for (size_t i = w * kQuietHop; i < w * kQuietHop + kQuietWindow; ++i)
      sum += heard[i] * heard[i];
    return sum;
  };
  {
    std::vector<double> sourceEnergy(quietWindows);
    double sourceLoudest = 0, heardLoudest = 0;
    for (size_t w = 0; w < quietWindows; ++w) {
      double sum = 0;
      for (size_t i = w * kQuietHop; i < w * kQuietHop + kQuietWindow; ++i)
        sum += double(source[i]) * source[i];
      sourceEnergy[w] = sum;
      heardEnergy[w] = windowEnergy(w);
      sourceLoudest = std::max(sourceLoudest, sum);
      heardLoudest = std::max(heardLoudest, heardEnergy[w]);
    }
    const double headroom = std::pow(10.0, quietHeadroomDb / 10.0);
    const double quietSource = std::pow(10.0, quietSourceDb / 10.0);
    // After the speech, the clip end's rules hold (clip_end.h).
    const size_t speechEnd = sourceSpeechEnd(source);
    for (size_t w = 0; w < quietWindows; ++w) {
      // Only where the source is soft. The source there: the loudest of the
      // window and the 4 ms before it, and no softer than 60 dB under its
      // loudest (quiet_stretch.h).
      double reach = 0;
      for (size_t k = w >= 8 ? w - 8 : 0; k <= w; ++k) reach = std::max(reach, sourceEnergy[k]);
      const double relative = std::max(reach / (sourceLoudest + 1e-30), 1e-6);
      cap[w] = relative <= quietSource && w * kQuietHop + kQuietWindow <= speechEnd
                   ? relative * headroom * heardLoudest
                   : HUGE_VAL;
    }
  }
  // Any rise of the excess over the caps is refused; a fall is worth this
  // much against the pass's whole band error.
  double heardLoudest = 0;
  for (double e : heardEnergy) heardLoudest = std::max(heardLoudest, e);
  const double quietScale = 10.0 / (heardLoudest + 1e-30);
  std::vector<double> energyChange(kQuietTaps + 2);
  // The windows that a change to samples at .. lastAt + kQuietTaps - 1 touches.
  auto windowsTouched = [&](size_t at, size_t lastAt) {
    const size_t lo =
        at + 1 > size_t(kQuietWindow) ? (at + 1 - kQuietWindow + kQuietHop - 1) / kQuietHop : 0;
    const size_t hi = std::min(quietWindows, (lastAt + kQuietTaps - 1) / kQuietHop + 1);
    return std::pair<size_t, size_t>(lo, hi);
  };

  std::vector<float> gain(frames * kBandCount), aimed(frames * kBandCount),
      error(frames * kBandCount);
  const int maxFrames = a.frame / a.hop + 1;
  std::vector<float> trialPower(size_t(maxFrames) * kBandCount);
  size_t changed = 0;
  struct Dots {
    size_t position = size_t(-1), epoch = 0, firstFrame = 0;
    std::vector<float> values;
    const float *of(size_t m) const { return &values[(m - firstFrame) * kBandCount]; }
  };
  std::vector<Dots> dotCache(2);
  for (Dots &d : dotCache) d.values.resize(size_t(maxFrames) * kBandCount);
  size_t epoch = 1, nextSlot = 0;
  for (int pass = 0; pass < passes; ++pass) {
    // The scale of each band that matches output to source best, over the
    // 384 ms around each frame (loud and quiet passages each get their own).
    for (int j = 0; j < kBandCount; ++j) {
      std::vector<double> num(frames + 1, 0.0), den(frames + 1, 0.0);
      for (size_t m = 0; m < frames; ++m) {
        const size_t i = m * kBandCount + j;
        num[m + 1] = num[m] + weight[i] * level[i] * target[i];
        den[m + 1] = den[m] + weight[i] * target[i] * target[i];
      }
      for (size_t m = 0; m < frames; ++m) {
        const size_t lo = m >= size_t(reach) ? m - reach : 0, hi = std::min(frames, m + reach + 1);
        const double d = den[hi] - den[lo];
        gain[m * kBandCount + j] = d > 0 ? float((num[hi] - num[lo]) / d) : 0.0f;
      }
    }
    // What each band of each frame aims at, and its weighted squared miss now.
    double bandTotal = 0;
    for (size_t i = 0; i < frames * kBandCount; ++i) {
      aimed[i] = gain[i] * target[i];
      error[i] = weight[i] * (level[i] - aimed[i]) * (level[i] - aimed[i]);
      bandTotal += error[i];
    }
    // Both terms relative to their size at the start of the pass.
    const double bandScale = 1.0 / (bandTotal + 1e-12);

    // A move changes one bit, or two neighbours that differ, which moves an
    // edge of the pulse train by one sample.
    // Re(s t*) per band for every frame holding a position: computed once per
    // position while no change has been made since, then shared by the moves
    // that include it.
    auto dotsAt = [&](size_t at) -> const Dots & {
      for (Dots &d : dotCache)
        if (d.position == at && d.epoch == epoch) return d;
      Dots &d = dotCache[nextSlot];
      nextSlot = (nextSlot + 1) % dotCache.size();
      d.position = at;
      d.epoch = epoch;
      d.firstFrame = at + 1 > size_t(a.frame) ? (at + 1 - a.frame + a.hop - 1) / a.hop : 0;
      const size_t last = std::min(frames - 1, at / a.hop);
      for (size_t m = d.firstFrame; m <= last; ++m) {
        const size_t off = at - m * a.hop;
        const float *re = &spectrumRe[m * kb], *im = &spectrumIm[m * kb];
        const float *tr = &tableRe[off * kb], *ti = &tableIm[off * kb];
        float *out = &d.values[(m - d.firstFrame) * kBandCount];
        for (int j = 0; j < kBandCount; ++j) {
          float dot = 0;
          for (int b = a.bandStart[j]; b < a.bandStart[j + 1]; ++b)
            dot += re[b] * tr[b] + im[b] * ti[b];
          out[j] = dot;
        }
      }
      return d;
    };

    auto tryMove = [&](size_t at, int width) {
      const size_t lastAt = at + width - 1;
      float delta[2];
      for (int w = 0; w < width; ++w) delta[w] = bits[at + w] ? -2.0f : 2.0f;
      const size_t lastFrame = std::min(frames - 1, lastAt / a.hop);
      const size_t firstFrame =
          at + 1 > size_t(a.frame) ? (at + 1 - a.frame + a.hop - 1) / a.hop : 0;
      if (firstFrame > lastFrame) return;
      const Dots *dots[2] = {&dotsAt(at), width > 1 ? &dotsAt(at + 1) : nullptr};
      double change = 0;
      int slot = 0;
      for (size_t m = firstFrame; m <= lastFrame; ++m, ++slot) {
        float *power = &trialPower[size_t(slot) * kBandCount];
        std::copy_n(&bandPower[m * kBandCount], kBandCount, power);
        int count = 0;
        for (int w = 0; w < width; ++w) {
          const long off = long(at + w) - long(m * a.hop);
          if (off < 0 || off >= a.frame) continue;
          ++count;
          const float *dot = dots[w]->of(m);
          const float d = delta[w];
          for (int j = 0; j < kBandCount; ++j)
            power[j] += 2 * d * dot[j] + d * d * offsetPower[size_t(off) * kBandCount + j];
        }
        if (count == 2) {
          const size_t off = at - m * a.hop;
          for (int j = 0; j < kBandCount; ++j)
            power[j] += 2 * delta[0] * delta[1] * neighbourCross[off * kBandCount + j];
        }
        const size_t i0 = m * kBandCount;
        float frameChange = 0;
        for (int j = 0; j < kBandCount; ++j) {
          const float after = std::sqrt(std::max(0.0f, power[j])) - aimed[i0 + j];
          frameChange += weight[i0 + j] * after * after - error[i0 + j];
        }
        change += frameChange;
      }
      change *= bandScale;
      // The high band's new energy minus the old: with the change c = sum of
      // d_w h[t - w], it is 2 c.high + c.c.
      double highChange = 0;
      for (int w = 0; w < width; ++w) {
        const float *h = &high[at + w];
        float dot = 0;
        for (int t = 0; t < kHighTaps; ++t) dot += highImpulse[t] * h[t];
        highChange += 2.0 * delta[w] * dot + double(delta[w]) * delta[w] * highImpulseEnergy;
      }
      if (width == 2) highChange += 2.0 * delta[0] * delta[1] * highImpulseLag;
      change += highScale * highChange;

      // The excess of the touched windows over their caps, before and after.
      const auto [wLo, wHi] = windowsTouched(at, lastAt);
      bool capped = false;
      for (size_t w = wLo; w < wHi && !capped; ++w) capped = cap[w] != HUGE_VAL;
      if (capped) {
        const int span = width - 1 + kQuietTaps;
        // energyChange[k]: the change of the energy of samples at .. at + k - 1.
        energyChange[0] = 0;
        for (int k = 0; k < span; ++k) {
          double d = 0;
          for (int w = 0; w < width; ++w)
            if (k - w >= 0 && k - w < kQuietTaps) d += delta[w] * quietImpulse[k - w];
          const double h = heard[at + k];
          energyChange[k + 1] = energyChange[k] + 2 * h * d + d * d;
        }
        double excessChange = 0;
        for (size_t w = wLo; w < wHi; ++w) {
          if (cap[w] == HUGE_VAL) continue;
          const long first = std::max(0L, long(w * kQuietHop) - long(at));
          const long end = std::min(long(span), long(w * kQuietHop + kQuietWindow) - long(at));
          if (first >= end) continue;
          const double after = heardEnergy[w] + energyChange[end] - energyChange[first];
          excessChange += std::max(0.0, after - cap[w]) - std::max(0.0, heardEnergy[w] - cap[w]);
        }
        if (excessChange > 1e-9 * heardLoudest) return;
        change += quietScale * excessChange;
      }
      if (change >= 0) return;

      for (int w = 0; w < width; ++w) bits[at + w] ^= 1;
      ++changed;
      ++epoch;
      slot = 0;
      for (size_t m = firstFrame; m <= lastFrame; ++m, ++slot) {
        float *re = &spectrumRe[m * kb], *im = &spectrumIm[m * kb];
        for (int w = 0; w < width; ++w) {
          const long off = long(at + w) - long(m * a.hop);
          if (off < 0 || off >= a.frame) continue;
          const float *tr = &tableRe[size_t(off) * kb], *ti = &tableIm[size_t(off) * kb];
          for (int b = 0; b < kb; ++b) {
            re[b] += delta[w] * tr[b];
            im[b] += delta[w] * ti[b];
          }
        }
        for (int j = 0; j < kBandCount; ++j) {
          const size_t i = m * kBandCount + j;
          bandPower[i] = std::max(0.0f, trialPower[size_t(slot) * kBandCount + j]);
          level[i] = std::sqrt(bandPower[i]);
          error[i] = weight[i] * (level[i] - aimed[i]) * (level[i] - aimed[i]);
        }
      }
      for (int w = 0; w < width; ++w)
        for (int t = 0; t < kHighTaps; ++t) high[at + w + t] += delta[w] * highImpulse[t];
      for (int w = 0; w < width; ++w)
        for (int t = 0; t < kQuietTaps; ++t) heard[at + w + t] += delta[w] * quietImpulse[t];
      for (size_t w = wLo; w < wHi; ++w) heardEnergy[w] = windowEnergy(w);
    };

    for (size_t at = 0; at < n; ++at) {
      if (!mayChange[at]) continue;
      tryMove(at, 1);
      if (at + 1 < n && mayChange[at + 1] && bits[at] != bits[at + 1]) tryMove(at, 2);
    }
  }
  return changed;
}

}  // namespace voice
