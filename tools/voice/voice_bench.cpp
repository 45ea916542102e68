// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding speed: the shipped voice (about 110 s of speech and song) and a
// parent's recordings must encode in well under a minute on one core, i.e.
// each second of speech well under 0.2 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "onebit_encoder.h"
#include "platform/speaker_filter.h"
#include "speech_like_signal.h"

namespace {

void encodeSpeech(benchmark::State &state) {
  const double seconds = 10;
  const std::vector<float> x = voice::speechLikeSignal(seconds);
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
