// SPDX-License-Identifier: GPL-3.0-or-later
// slbtool pack's path for a parent's recording, as far as it is ours: the
// file is decoded by libsndfile, mixed to mono and resampled, then trimmed,
// normalised and encoded to 1-bit samples. A clip too long for the library
// is refused before the encoder, as slbtool does; the encoder itself gets the
// first 1,024 samples (a sixteenth of a second, long enough for each of its
// stages) with a narrow search, which shows what it makes of odd values
// without spending the fuzzer's time on long clips and wide searches.
//
// The input is bounded by what its header says, before the loader runs: a
// few kilobytes that claim a low rate resample to millions of samples (one
// frame at 1 Hz is 16,572 of them), and a compressed stream may decode to
// far more frames than its bytes. Such inputs cost many times a short one and reach
// no code that a short one does not, so a file whose frames would resample
// to more than kMaxTicks samples is passed over. Headers outside what the
// loader takes (no channels, over 16, a rate of 0 or over 192 kHz, a
// negative length) still go to the loader, which must refuse them.
#include <sndfile.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "onebit_encoder.h"
#include "platform/speaker_filter.h"
#include "source_trim.h"
#include "speech/slb_format.h"

namespace {

// Samples at the speech tick rate: 4 s, eight times the encoder's share and
// more than a few kilobytes of 8 kHz audio make.
constexpr double kMaxTicks = 65536;

// The encoder's share of each input, in samples, and the paths its search
// keeps (32 for the shipped voice): the search costs paths x samples, its
// later stages need the length, not the paths.
constexpr size_t kEncoderSlice = 1024;
constexpr int kEncoderPaths = 4;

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
  voice::EncoderSettings settings;
  settings.paths = kEncoderPaths;
  (void)voice::encodeOneBit(audio, settings);
  return 0;
}
