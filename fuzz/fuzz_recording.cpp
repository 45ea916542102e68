// SPDX-License-Identifier: GPL-3.0-or-later
// slbtool pack's path for a parent's recording, as far as it is ours: the
// file is decoded by libsndfile, mixed to mono and resampled, then trimmed,
// normalised and encoded to 1-bit samples. A clip too long for the library
// is refused before the encoder, as slbtool does.
//
// Every input goes through the loader and the trim; what costs is the rest.
// The resampler's set-up alone takes about half a millisecond a file, and
// the encoder's envelope stage some tens of milliseconds under the
// sanitizers whatever the length (it measures the speaker's response at
// each of its bins first), so:
//
// - a file whose frames would resample to more than kMaxTicks samples is
//   passed over before the loader: a few kilobytes that claim a low rate
//   resample to millions of samples (one frame at 1 Hz is 16,572 of them),
//   and a compressed stream may decode to far more frames than its bytes.
//   Headers outside what the loader takes (no channels, over 16, a rate of
//   0 or over 192 kHz, a negative length) still go to it, which must refuse
//   them;
// - the encoder gets the first kEncoderSlice samples of one clip in
//   kEncoderEvery, chosen by the samples themselves (so that an input always
//   takes the same path and a finding replays), with a narrow search and
//   fewer passes: its stages need the length, not the paths or passes. An
//   input that reaches new code in the encoder is one it takes, so the
//   merged corpus keeps such inputs and the fuzzer works from them.
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "onebit_encoder.h"
#include "platform/speaker_filter.h"
#include "source_trim.h"
#include "speech/slb_format.h"

namespace {

// Samples at the speech tick rate: half a second, eight times the encoder's
// share.
constexpr double kMaxTicks = 8192;

// The encoder's stages need 1,024 samples (the envelope stage's frames are
// 424 samples, and its later rounds need several); 4 paths (32 for the
// shipped voice) and one pass of each round of the envelope stage (6 and
// 2).
constexpr size_t kEncoderSlice = 1024;
constexpr int kEncoderPaths = 4;
constexpr int kRefinePasses = 1;
constexpr int kEndPasses = 1;
constexpr uint64_t kEncoderEvery = 128;

bool tooMuchWork(const std::string &path) {
  SF_INFO info{};
  SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;  // the loader says why
  sf_close(file);
  if (info.channels < 1 || info.channels > 16 || info.samplerate < 1 || info.samplerate > 192000 ||
      info.frames < 0)
    return false;  // the loader refuses it at once
  return double(info.frames) * platform::kSpeechTickRateHz / info.samplerate > kMaxTicks;
}

// FNV-1a over the samples' bits, mixed so that the low bits depend on all.
uint64_t hashOf(const std::vector<float> &samples) {
  uint64_t h = 1469598103934665603ull;
  for (float v : samples) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h ^ (h >> 29);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = fuzz::writeScratch("recording.wav", data, size);
  if (tooMuchWork(path)) return 0;
  std::string error;
  const std::vector<float> recorded = voice::loadAudioAtTickRate(path, &error);
  if (recorded.empty()) {
    if (error.empty()) fuzz::broken("no audio and no reason");
    return 0;
  }
  std::vector<float> audio = voice::trimAndNormalise(recorded);
  if (audio.empty() || (audio.size() + 7) / 8 > owl::slb::kBufferBytes) return 0;
  if (audio.size() > kEncoderSlice) audio.resize(kEncoderSlice);
  if (hashOf(audio) % kEncoderEvery != 0) return 0;
  voice::EncoderSettings settings;
  settings.paths = kEncoderPaths;
  settings.refinePasses = kRefinePasses;
  settings.endPasses = kEndPasses;
  (void)voice::encodeOneBit(audio, settings);
  return 0;
}
