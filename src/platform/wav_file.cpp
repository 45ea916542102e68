// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_file.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>

#include "platform/whole_file.h"

namespace platform {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE *f) const { sf_close(f); }
};
using Sound = std::unique_ptr<SNDFILE, SndfileCloser>;

}  // namespace

bool writeWav16Mono(const std::string &path, const std::vector<int16_t> &samples, int rateHz) {
  if (rateHz <= 0) return false;
  // The RIFF sizes are 32 bits: the whole file less 8 bytes must fit.
  if (uint64_t(samples.size()) * 2 > 0xFFFFFFFFull - 36) return false;

  return writeWholeFile(path, [&](const std::string &temp) {
    SF_INFO info{};
    info.samplerate = rateHz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    Sound f(sf_open(temp.c_str(), SFM_WRITE, &info));
    if (!f) return false;
    const sf_count_t frames = sf_count_t(samples.size());
    const bool ok = sf_write_short(f.get(), samples.data(), frames) == frames;
    // Closing writes the header's final sizes.
    return sf_close(f.release()) == 0 && ok;
  });
}

bool readWav16Mono(const std::string &path, std::vector<int16_t> *samples, int *rateHz) {
  SF_INFO info{};
  Sound f(sf_open(path.c_str(), SFM_READ, &info));
  if (!f || info.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16) || info.channels != 1) return false;
  std::vector<int16_t> pcm(size_t(info.frames));
  if (sf_read_short(f.get(), pcm.data(), info.frames) != info.frames) return false;
  *samples = std::move(pcm);
  *rateHz = info.samplerate;
  return true;
}

}  // namespace platform
