// SPDX-License-Identifier: GPL-3.0-or-later
// slbtool pack's path for a parent's recording, as far as it is ours: the
// file is decoded by libsndfile, mixed to mono and resampled, then trimmed,
// normalised and encoded to 1-bit samples. A clip too long for the library
// is refused before the encoder, as slbtool does; the encoder itself gets the
// first 1,024 samples (a sixteenth of a second), which shows what it makes of odd values without
// spending the fuzzer's time on long clips.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "onebit_encoder.h"
#include "source_trim.h"
#include "speech/slb_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = fuzz::writeScratch("recording.wav", data, size);
  std::string error;
  const std::vector<float> recorded = voice::loadAudioAtTickRate(path, &error);
  if (recorded.empty()) {
    if (error.empty()) fuzz::broken("no audio and no reason");
    return 0;
  }
  std::vector<float> audio = voice::trimAndNormalise(recorded);
  if (audio.empty() || (audio.size() + 7) / 8 > owl::slb::kBufferBytes) return 0;
  if (audio.size() > 1024) audio.resize(1024);
  (void)voice::encodeOneBit(audio);
  return 0;
}
