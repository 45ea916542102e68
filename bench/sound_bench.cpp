// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the speaker model: one second of a clip's 1-bit stream rendered to
// 48 kHz PCM in one piece (the audio dump), and the same second in the audio
// device's 256-frame pieces (the window host's callback).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/sound_generator.h"

namespace {

std::vector<uint8_t> oneSecondOfBits() {
  std::vector<uint8_t> bits(16572 / 8);
  uint32_t x = 1;
  for (auto &b : bits) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
  return bits;
}

void BM_RenderClipSecond(benchmark::State &state) {
  const std::vector<uint8_t> bits = oneSecondOfBits();
  std::vector<int16_t> out;
  for (auto _ : state) {
    platform::SoundGenerator gen(48000);
    out.clear();
    gen.levels(0, bits.data(), bits.size());
    gen.render(1000000, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderClipSecond)->Unit(benchmark::kMillisecond);

void BM_RenderClipSecondInDeviceBuffers(benchmark::State &state) {
  const std::vector<uint8_t> bits = oneSecondOfBits();
  std::vector<int16_t> out;
  for (auto _ : state) {
    platform::SoundGenerator gen(48000);
    gen.levels(0, bits.data(), bits.size());
    for (int64_t samples = 256; samples <= 48000; samples += 256) {
      out.clear();
      gen.render((samples * 1000000 + 47999) / 48000, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_RenderClipSecondInDeviceBuffers)->Unit(benchmark::kMillisecond);

// A second of silence long after a tone, in device buffers: what the window
// host's audio callback costs while the program waits for a key. Should cost
// far less than a second of clip: a decayed filter must not keep working on
// vanishing (subnormal) values.
void BM_RenderIdleSecondInDeviceBuffers(benchmark::State &state) {
  platform::SoundGenerator gen(48000);
  std::vector<int16_t> out;
  gen.tone(0, 440);
  gen.off(100000);
  int64_t samples = 0;
  auto renderSecond = [&] {
    for (int i = 0; i < 48000 / 256; ++i) {
      samples += 256;
      out.clear();
      gen.render((samples * 1000000 + 47999) / 48000, out);
      benchmark::DoNotOptimize(out.data());
    }
  };
  renderSecond();
  renderSecond();  // the tone has long died away
  for (auto _ : state) renderSecond();
}
BENCHMARK(BM_RenderIdleSecondInDeviceBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
