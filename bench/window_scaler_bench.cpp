// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sharp scaling of one whole picture, as every present of a
// changed screen does it: the EGA screen at the sizes of common windows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/window_scaler.h"

namespace {

void BM_SharpScale(benchmark::State &state) {
  const int srcW = 640, srcH = 350;
  const int dstW = int(state.range(0)), dstH = int(state.range(1));
  std::vector<uint32_t> src(size_t(srcW) * srcH);
  for (size_t i = 0; i < src.size(); ++i) src[i] = (i * 2654435761u) & 0x00FFFFFFu;  // busy picture
  std::vector<uint32_t> dst(size_t(dstW) * dstH);
  platform::SharpScaler scaler;
  for (auto _ : state) {
    scaler.scale(src.data(), srcW, srcH, dst.data(), dstW, dstH, size_t(dstW));
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(dstW) * dstH);
}
BENCHMARK(BM_SharpScale)->Args({1280, 960})->Args({1440, 1080})->Args({666, 500});

}  // namespace

BENCHMARK_MAIN();
