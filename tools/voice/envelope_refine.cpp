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

namespace voice {

namespace {

using Complex = std::complex<float>;

constexpr double rateHz = platform::speechTickRateHz;
constexpr int bandCount = 15;
constexpr double lowestCentreHz = 150.0;
constexpr int highTaps = 64;

struct Analysis {
  int frame, hop, dftSize, firstBin, binCount;
  std::vector<int> bandOfBin;  // per used bin
  std::vector<float> window;
};

Analysis makeAnalysis() {
  Analysis a;
  a.frame = int(std::lround(0.0256 * rateHz));
  a.hop = a.frame / 4;
  a.dftSize = 2 * a.frame;
  const double binHz = rateHz / a.dftSize;
  const double lowest = lowestCentreHz * std::pow(2.0, -1.0 / 6.0);
  const double highest = lowestCentreHz * std::pow(2.0, (2.0 * (bandCount - 1) + 1.0) / 6.0);
  a.firstBin = int(std::ceil(lowest / binHz));
  const int lastBin = int(std::floor(highest / binHz));
  a.binCount = lastBin - a.firstBin + 1;
  for (int k = a.firstBin; k <= lastBin; ++k) {
    const double hz = k * binHz;
    const int band = std::clamp(int(std::floor(std::log2(hz / lowestCentreHz) * 3.0 + 0.5)), 0, bandCount - 1);
    a.bandOfBin.push_back(band);
  }
  for (int i = 0; i < a.frame; ++i) a.window.push_back(float(0.5 - 0.5 * std::cos(2 * M_PI * (i + 1) / (a.frame + 1))));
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

}  // namespace

size_t refineBandEnvelopes(const std::vector<float> &source, const std::vector<uint8_t> &mayChange,
                           std::vector<uint8_t> &bits, int passes, double highBandPenalty) {
  const size_t n = bits.size();
  const Analysis a = makeAnalysis();
  if (passes <= 0 || n < size_t(a.frame)) return 0;
  const int kb = a.binCount;
  const std::vector<Complex> response = speakerResponse(a);

  // offsetTable[off * kb + b]: the change of the output spectrum of a frame
  // when the sample at offset off goes up by one.
  std::vector<Complex> offsetTable(size_t(a.frame) * kb);
  std::vector<Complex> sourceTable(size_t(a.frame) * kb);
  for (int off = 0; off < a.frame; ++off)
    for (int b = 0; b < kb; ++b) {
      const Complex e = std::polar(a.window[off], float(-2 * M_PI * double(a.firstBin + b) * off / a.dftSize));
      sourceTable[size_t(off) * kb + b] = e;
      offsetTable[size_t(off) * kb + b] = e * response[b];
    }

  const size_t frames = (n - a.frame) / a.hop + 1;
  std::vector<Complex> spectrum(frames * kb, 0.0f);
  std::vector<float> level(frames * bandCount), target(frames * bandCount);
  std::vector<float> frameEnergy(frames, 0.0f);
  std::vector<float> power(bandCount);
  for (size_t m = 0; m < frames; ++m) {
    std::vector<Complex> x(kb, 0.0f);
    Complex *s = &spectrum[m * kb];
    for (int off = 0; off < a.frame; ++off) {
      const size_t at = m * a.hop + off;
      const float v = bits[at] ? 1.0f : -1.0f;
      const Complex *t = &offsetTable[size_t(off) * kb];
      const Complex *st = &sourceTable[size_t(off) * kb];
      for (int b = 0; b < kb; ++b) {
        s[b] += v * t[b];
        x[b] += source[at] * st[b];
      }
      frameEnergy[m] += (source[at] * a.window[off]) * (source[at] * a.window[off]);
    }
    std::fill(power.begin(), power.end(), 0.0f);
    for (int b = 0; b < kb; ++b) power[a.bandOfBin[b]] += std::norm(x[b]);
    for (int j = 0; j < bandCount; ++j) target[m * bandCount + j] = std::sqrt(power[j]);
    std::fill(power.begin(), power.end(), 0.0f);
    for (int b = 0; b < kb; ++b) power[a.bandOfBin[b]] += std::norm(s[b]);
    for (int j = 0; j < bandCount; ++j) level[m * bandCount + j] = std::sqrt(power[j]);
  }

  // Frames more than 40 dB under the loudest count for nothing, and each
  // band of a frame is weighted by the inverse of the band's energy over the
  // surrounding 384 ms, so that quiet passages count as much as loud ones.
  const float loudest = *std::max_element(frameEnergy.begin(), frameEnergy.end());
  std::vector<float> weight(frames * bandCount, 0.0f);
  const int reach = int(0.192 * rateHz) / a.hop;
  for (int j = 0; j < bandCount; ++j) {
    double total = 0;
    for (size_t m = 0; m < frames; ++m) total += double(target[m * bandCount + j]) * target[m * bandCount + j];
    const double floor = total / double(frames) * 1e-3 + 1e-12;
    for (size_t m = 0; m < frames; ++m) {
      if (frameEnergy[m] < loudest * 1e-4f) continue;
      double around = 0;
      const size_t lo = m >= size_t(reach) ? m - reach : 0, hi = std::min(frames, m + reach + 1);
      for (size_t k = lo; k < hi; ++k) around += double(target[k * bandCount + j]) * target[k * bandCount + j];
      weight[m * bandCount + j] = float(double(hi - lo) / (around + floor * double(hi - lo)));
    }
  }

  // The output above 5 kHz, which none of the bands sees: a change may not
  // buy envelope accuracy with hiss.
  std::vector<float> highImpulse(highTaps);
  {
    std::vector<float> impulse(highTaps, 0.0f);
    platform::SpeakerFilter speaker;
    for (int i = 0; i < highTaps; ++i) impulse[i] = float(speaker.step(i == 0 ? 1.0 : 0.0));
    highImpulse = filterCascade(butterworthHighPass(4, 5000.0, rateHz), impulse);
  }
  std::vector<float> high(n + highTaps, 0.0f);
  {
    std::vector<float> levels(n);
    for (size_t i = 0; i < n; ++i) levels[i] = bits[i] ? 1.0f : -1.0f;
    platform::SpeakerFilter speaker;
    std::vector<float> heard(n);
    for (size_t i = 0; i < n; ++i) heard[i] = float(speaker.step(levels[i]));
    const std::vector<float> h = filterCascade(butterworthHighPass(4, 5000.0, rateHz), heard);
    std::copy(h.begin(), h.end(), high.begin());
  }
  double highEnergy = 0;
  for (size_t i = 0; i < n; ++i) highEnergy += double(high[i]) * high[i];
  const double highScale = highBandPenalty / (highEnergy + 1e-9);

  std::vector<float> gain(bandCount);
  std::vector<Complex> trial(size_t(4 + 1) * kb);
  std::vector<float> trialLevel(size_t(4 + 1) * bandCount);
  size_t changed = 0;
  for (int pass = 0; pass < passes; ++pass) {
    // The scale of each band that matches output to source best.
    for (int j = 0; j < bandCount; ++j) {
      double num = 0, den = 0;
      for (size_t m = 0; m < frames; ++m) {
        const size_t i = m * bandCount + j;
        num += weight[i] * level[i] * target[i];
        den += weight[i] * target[i] * target[i];
      }
      gain[j] = den > 0 ? float(num / den) : 0.0f;
    }
    double bandTotal = 0;
    for (size_t m = 0; m < frames; ++m)
      for (int j = 0; j < bandCount; ++j) {
        const size_t i = m * bandCount + j;
        const double e = level[i] - gain[j] * target[i];
        bandTotal += weight[i] * e * e;
      }
    // Both terms relative to their size at the start of the pass.
    const double bandScale = 1.0 / (bandTotal + 1e-12);

    for (size_t at = 0; at < n; ++at) {
      if (!mayChange[at]) continue;
      const float delta = bits[at] ? -2.0f : 2.0f;
      const size_t lastFrame = std::min(frames - 1, at / a.hop);
      const size_t firstFrame = at + 1 > size_t(a.frame) ? (at + 1 - a.frame + a.hop - 1) / a.hop : 0;
      if (firstFrame > lastFrame) continue;
      double change = 0;
      int slot = 0;
      for (size_t m = firstFrame; m <= lastFrame; ++m, ++slot) {
        const int off = int(at - m * a.hop);
        const Complex *s = &spectrum[m * kb];
        const Complex *t = &offsetTable[size_t(off) * kb];
        Complex *out = &trial[size_t(slot) * kb];
        float p[bandCount] = {};
        for (int b = 0; b < kb; ++b) {
          out[b] = s[b] + delta * t[b];
          p[a.bandOfBin[b]] += std::norm(out[b]);
        }
        for (int j = 0; j < bandCount; ++j) {
          const size_t i = m * bandCount + j;
          const float now = std::sqrt(p[j]);
          trialLevel[size_t(slot) * bandCount + j] = now;
          const double before = level[i] - gain[j] * target[i], after = now - gain[j] * target[i];
          change += weight[i] * (after * after - before * before);
        }
      }
      change *= bandScale;
      double highChange = 0;
      for (int t = 0; t < highTaps && at + t < n; ++t)
        highChange += delta * highImpulse[t] * (2.0 * high[at + t] + delta * highImpulse[t]);
      change += highScale * highChange;
      if (change >= 0) continue;

      bits[at] ^= 1;
      ++changed;
      slot = 0;
      for (size_t m = firstFrame; m <= lastFrame; ++m, ++slot) {
        std::copy_n(&trial[size_t(slot) * kb], kb, &spectrum[m * kb]);
        std::copy_n(&trialLevel[size_t(slot) * bandCount], bandCount, &level[m * bandCount]);
      }
      for (int t = 0; t < highTaps && at + t < n; ++t) high[at + t] += delta * highImpulse[t];
    }
  }
  return changed;
}

}  // namespace voice
