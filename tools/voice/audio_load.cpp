#include <sndfile.h>
#include <soxr.h>

#include <cmath>

#include "onebit_encoder.h"
#include "platform/speaker_filter.h"

namespace voice {

std::vector<float> loadAudioAtTickRate(const std::string &path, std::string *error) {
  auto fail = [&](const std::string &why) {
    if (error) *error = path + ": " + why;
    return std::vector<float>{};
  };
  SF_INFO info{};
  SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return fail(sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    sf_close(file);
    return fail("unusable audio format");
  }
  std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
  const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  if (got < 0) return fail("read error");

  std::vector<float> mono(size_t(got), 0.0f);
  for (size_t f = 0; f < mono.size(); ++f) {
    double sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += interleaved[f * info.channels + c];
    mono[f] = float(sum / info.channels);
  }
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
  out.resize(produced);
  return out;
}

}  // namespace voice
