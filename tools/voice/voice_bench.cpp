// Encoding speed: the shipped voice (about 110 s of speech and song) and a
// parent's recordings must encode in well under a minute on one core, i.e.
// each second of speech well under 0.2 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "onebit_encoder.h"
#include "platform/speaker_filter.h"

namespace {

// Speech-like test audio: a voiced buzz with a moving formant, syllables of
// 250 ms separated by short pauses, and some breath noise.
std::vector<float> speechLike(double seconds) {
  const double rateHz = platform::speechTickRateHz;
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
    for (int h = 1; h <= 12; ++h) {
      const double formant = 700 + 500 * std::sin(2 * M_PI * 1.3 * t);
      v += std::sin(h * phase) / (1 + std::pow((h * 180 - formant) / 300, 2));
    }
    x[i] = float(0.3 * envelope * v + envelope * noise(random));
  }
  return x;
}

void encodeSpeech(benchmark::State &state) {
  const double seconds = 10;
  const std::vector<float> x = speechLike(seconds);
  voice::EncoderSettings settings;
  settings.refinePasses = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(voice::encodeOneBit(x, settings));
  state.counters["speech_s_per_s"] =
      benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
// 0: the look-ahead search alone; 6: with the default envelope stage.
BENCHMARK(encodeSpeech)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
