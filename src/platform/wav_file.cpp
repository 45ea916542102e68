// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/whole_file.h"

namespace platform {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE *f) const { sf_close(f); }
};
using Sound = std::unique_ptr<SNDFILE, SndfileCloser>;

void putU16(uint8_t *at, uint32_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}
void putU32(uint8_t *at, uint32_t v) {
  putU16(at, v & 0xFFFF);
  putU16(at + 2, v >> 16);
}

// The canonical header of a 16-bit mono PCM file of `samples` samples.
std::array<uint8_t, 44> header(int rateHz, uint64_t samples) {
  std::array<uint8_t, 44> h{};
  const uint32_t dataBytes = uint32_t(samples * 2);
  std::memcpy(&h[0], "RIFF", 4);
  putU32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  putU32(&h[16], 16);  // the format chunk's size
  putU16(&h[20], 1);   // PCM
  putU16(&h[22], 1);   // mono
  putU32(&h[24], uint32_t(rateHz));
  putU32(&h[28], uint32_t(rateHz) * 2);  // bytes a second
  putU16(&h[32], 2);                     // bytes a frame
  putU16(&h[34], 16);                    // bits a sample
  std::memcpy(&h[36], "data", 4);
  putU32(&h[40], dataBytes);
  return h;
}

bool put(std::FILE *f, const std::array<uint8_t, 44> &h) {
  return std::fwrite(h.data(), 1, h.size(), f) == h.size();
}

}  // namespace

WavWriter::~WavWriter() {
  if (data_ && out_.isStream()) std::fclose(data_);
}

bool WavWriter::open(const std::string &path, int rateHz) {
  if (rateHz <= 0) {
    errno = EINVAL;
    return false;
  }
  rateHz_ = rateHz;
  if (!out_.open(path)) return false;
  // The temporary is written as it goes, with the header's sizes filled in
  // at the end; a stream gets its header first, so its samples wait.
  data_ = out_.isStream() ? std::tmpfile() : out_.file();
  if (!data_ || (!out_.isStream() && !put(data_, header(rateHz_, 0)))) {
    const int error = errno;
    out_.commit(false);
    data_ = nullptr;
    errno = error;
    return false;
  }
  return true;
}

bool WavWriter::write(const int16_t *samples, size_t count) {
  if (!data_ || failed_) return false;
  if (count > kWavMaxSamples - samples_) {
    failed_ = true;
    error_ = errno = EFBIG;
    return false;
  }
  uint8_t bytes[4096];
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(count - done, sizeof bytes / 2);
    for (size_t i = 0; i < n; ++i) putU16(&bytes[2 * i], uint16_t(samples[done + i]));
    if (std::fwrite(bytes, 2, n, data_) != n) {
      failed_ = true;
      error_ = errno;
      return false;
    }
    done += n;
  }
  samples_ += count;
  return true;
}

bool WavWriter::finish() {
  if (!data_) return false;
  bool ok = !failed_;
  if (out_.isStream()) {
    // The header, then the held samples copied over.
    ok = ok && put(out_.file(), header(rateHz_, samples_)) && std::fflush(data_) == 0 &&
         std::fseek(data_, 0, SEEK_SET) == 0;
    uint8_t bytes[65536];
    for (size_t n; ok && (n = std::fread(bytes, 1, sizeof bytes, data_)) > 0;)
      ok = std::fwrite(bytes, 1, n, out_.file()) == n;
    ok = ok && !std::ferror(data_);
    std::fclose(data_);
  } else {
    ok = ok && std::fseek(data_, 0, SEEK_SET) == 0 && put(data_, header(rateHz_, samples_));
  }
  ok = ok && std::fflush(out_.file()) == 0;
  data_ = nullptr;
  const int error = failed_ ? error_ : errno;
  const bool placed = out_.commit(ok);
  if (!ok) errno = error;
  return placed;
}

bool writeWav16Mono(const std::string &path, const std::vector<int16_t> &samples, int rateHz) {
  // Refused before anything is written: the format cannot hold them.
  if (rateHz <= 0 || samples.size() > kWavMaxSamples) return false;
  WavWriter wav;
  return wav.open(path, rateHz) && wav.write(samples.data(), samples.size()) && wav.finish();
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
