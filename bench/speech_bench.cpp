// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of speech: expanding a typical packed clip, packing one (the tools),
// loading a clip through the engine from a library file (directory search,
// reads, expansion), and a whole say through the headless host.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/hosts/hosts.h"
#include "platform/speaker_filter.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"
#include "speech/slb_writer.h"
#include "speech/speech.h"

namespace {

// About a second of speech-like 1-bit samples: a first-order sigma-delta of
// a voiced sound (a few harmonics under a slow envelope), with quiet gaps.
std::vector<uint8_t> speechLikeClip(double seconds = 1.0) {
  const size_t ticks = size_t(seconds * platform::kSpeechTickRateHz) / 8 * 8;
  std::vector<uint8_t> out(ticks / 8, 0);
  double acc = 0;
  for (size_t i = 0; i < ticks; ++i) {
    const double t = double(i) / platform::kSpeechTickRateHz;
    const double envelope = std::max(0.0, std::sin(2 * M_PI * 2.5 * t));
    const double x =
        envelope * (0.5 * std::sin(2 * M_PI * 140 * t) + 0.3 * std::sin(2 * M_PI * 700 * t) +
                    0.2 * std::sin(2 * M_PI * 1900 * t));
    const int bit = acc + x >= 0 ? 1 : 0;
    acc += x - (bit ? 1 : -1);
    if (envelope == 0) acc = 0;
    if (bit) out[i / 8] |= uint8_t(0x80 >> (i % 8));
  }
  return out;
}

void BM_ExpandTypicalClip(benchmark::State &state) {
  const owl::slb::PackedClip packed = owl::slb::packClip(speechLikeClip());
  std::vector<uint8_t> out(owl::slb::kBufferBytes);
  for (auto _ : state) {
    const auto x =
        owl::slb::expandClip(packed.method, packed.data.data(), packed.data.size(), out.data());
    benchmark::DoNotOptimize(x.sampleBytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packed.data.size()));
  state.counters["method"] = packed.method;
  state.counters["packed"] = double(packed.data.size());
}

void BM_PackTypicalClip(benchmark::State &state) {
  const std::vector<uint8_t> clip = speechLikeClip();
  for (auto _ : state) benchmark::DoNotOptimize(owl::slb::packClip(clip).data.size());
}

// A library like alphabet.slb: 64 clips of about half a second; the clip
// looked up is the last in the directory.
class LibraryFile {
 public:
  LibraryFile() {
    dir_ =
        std::filesystem::temp_directory_path() / ("owl-speech-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::vector<owl::SlbClip> clips;
    const std::vector<uint8_t> clip = speechLikeClip(0.5);
    for (int i = 0; i < 64; ++i) clips.push_back({"CLIP" + std::to_string(i), clip});
    const auto bytes = owl::buildSoundLibrary(clips);
    std::ofstream(dir_ / "alphabet.slb", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    platform::setDataDir(dir_.string());
  }
  ~LibraryFile() { std::filesystem::remove_all(dir_); }

 private:
  std::filesystem::path dir_;
};

void BM_LoadClipThroughEngine(benchmark::State &state) {
  LibraryFile library;
  owl::slbOpenLibrary("alphabet.slb");
  std::vector<uint8_t> packed(owl::slb::kBufferBytes), samples(owl::slb::kBufferBytes);
  for (auto _ : state) {
    uint16_t length = 0;
    if (owl::slbLoadClipInto("clip63", packed.data(), samples.data(), &length) != 0)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(length);
  }
  owl::slbCloseLibrary();
}

// What start-up does with a library whose directory holds state.range(0)
// entries of an empty name (never found, 7 bytes each) before its 64 real
// ones: open it and load each of its clips.
void BM_OpenAndLoadEveryClipPastALongDirectory(benchmark::State &state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("owl-speech-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<owl::SlbClip> clips;
  for (int i = 0; i < 64; ++i) clips.push_back({"CLIP" + std::to_string(i), speechLikeClip(0.5)});
  std::vector<uint8_t> bytes = owl::buildSoundLibrary(clips);
  const uint32_t directory = owl::slb::readU32(bytes.data() + owl::slb::kSignatureBytes);
  std::vector<uint8_t> filler;
  filler.reserve(size_t(state.range(0)) * 7);
  for (int64_t i = 0; i < state.range(0); ++i)
    filler.insert(filler.end(), {owl::slb::kEntryMarker0, owl::slb::kEntryMarker1, 0, 22, 0, 0, 0});
  bytes.insert(bytes.begin() + directory, filler.begin(), filler.end());
  std::ofstream(dir / "alphabet.slb", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  platform::setDataDir(dir.string());
  std::vector<uint8_t> packed(owl::slb::kBufferBytes), samples(owl::slb::kBufferBytes);
  for (auto _ : state) {
    if (owl::slbOpenLibrary("alphabet.slb") != 0) state.SkipWithError("open failed");
    for (const auto &clip : clips) {
      uint16_t length = 0;
      if (owl::slbLoadClipInto(clip.name.c_str(), packed.data(), samples.data(), &length) != 0)
        state.SkipWithError("load failed");
    }
    owl::slbCloseLibrary();
  }
  std::filesystem::remove_all(dir);
}

void BM_SayClipHeadless(benchmark::State &state) {
  LibraryFile library;
  platform::Options options;
  options.headless = true;
  options.maxMs = INT64_MAX / 1000;
  std::string error;
  auto host = platform::makeHeadlessHost(options, &error);
  if (!host) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::setHost(host.get());
  owl::allocateSpeechBuffers();
  owl::openSoundLibrary("alphabet.slb");
  for (auto _ : state) owl::sayClip("clip63");
  owl::closeSoundLibrary();
  owl::releaseSpeechBuffers();
  platform::setHost(nullptr);
}

BENCHMARK(BM_ExpandTypicalClip);
BENCHMARK(BM_PackTypicalClip);
BENCHMARK(BM_LoadClipThroughEngine);
BENCHMARK(BM_OpenAndLoadEveryClipPastALongDirectory)
    ->Arg(1 << 20)
    ->Arg(9600000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SayClipHeadless);

}  // namespace

BENCHMARK_MAIN();
