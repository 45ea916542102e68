// SPDX-License-Identifier: GPL-3.0-or-later
#include <sndfile.h>
#include <soxr.h>

#include <cmath>

#include "onebit_encoder.h"
#include "platform/speaker_filter.h"

namespace voice {

namespace {

// What a recording may be, whatever its header claims: a file of a few bytes
// that says it holds hours at one sample a second, or a thousand channels,
// is refused before it costs time or memory. Reading goes block by block, so
// memory follows the audio actually there and the limit below, never the
// header's frame count.
constexpr int kMaxRecordingSeconds = 120;
constexpr int kMaxRateHz = 192000;
constexpr int kMaxChannels = 16;
constexpr sf_count_t kBlockFrames = 4096;

}  // namespace

std::vector<float> loadAudioAtTickRate(const std::string &path, std::string *error) {
  auto fail = [&](const std::string &why) {
    if (error) *error = path + ": " + why;
    return std::vector<float>{};
  };
  SF_INFO info{};
  SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return fail(sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 ||
      info.samplerate > kMaxRateHz || info.frames < 0) {
    sf_close(file);
    return fail("unusable audio format");
  }
  const sf_count_t maxFrames = sf_count_t(info.samplerate) * kMaxRecordingSeconds;
  std::vector<float> mono;
  std::vector<float> block(size_t(kBlockFrames) * size_t(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(file, block.data(), kBlockFrames);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      double sum = 0;
      for (int c = 0; c < info.channels; ++c) {
        const float v = block[size_t(f) * info.channels + c];
        // A floating-point file may hold values that are not numbers.
        if (!std::isfinite(v)) {
          sf_close(file);
          return fail("a sample that is not a number");
        }
        sum += v;
      }
      mono.push_back(float(sum / info.channels));
    }
    if (sf_count_t(mono.size()) > maxFrames) {
      sf_close(file);
      return fail("longer than " + std::to_string(kMaxRecordingSeconds) +
                  " seconds; a clip may last at most 31.6 seconds");
    }
  }
  sf_close(file);
  if (mono.empty()) return fail("no audio");

  const double ratio = platform::kSpeechTickRateHz / info.samplerate;
  std::vector<float> out(size_t(std::ceil(mono.size() * ratio)) + 16);
  size_t produced = 0;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_error_t err =
      soxr_oneshot(info.samplerate, platform::kSpeechTickRateHz, 1, mono.data(), mono.size(),
                   nullptr, out.data(), out.size(), &produced, &io, &quality, nullptr);
  if (err) return fail(std::string("resampling failed: ") + err);
  // A few frames at a high rate may make no sample at the tick rate.
  if (produced == 0) return fail("no audio");
  out.resize(produced);
  return out;
}

}  // namespace voice
