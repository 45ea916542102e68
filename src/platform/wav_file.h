// SPDX-License-Identifier: GPL-3.0-or-later
// 16-bit mono PCM WAV files: the audio dump of a headless run and the tools'
// output (not in the browser build). Written here with the canonical 44-byte
// header; read through libsndfile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/whole_file.h"

namespace platform {

// The most samples a WAV file holds: its RIFF sizes are 32 bits, and the
// whole file less 8 bytes must fit.
constexpr uint64_t kWavMaxSamples = (0xFFFFFFFFull - 36) / 2;

// A WAV file written as its sound is made: the samples go to the file's
// temporary (whole_file.h) as they come, and the header's sizes are filled in
// at the end, when the file takes its name. Only a device or pipe named as
// the output, which cannot seek back to the header, has its samples held
// aside (in an unnamed temporary file, not in memory) until then.
class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter &) = delete;
  WavWriter &operator=(const WavWriter &) = delete;
  ~WavWriter();  // a file not finished is abandoned

  // Starts the file; false (errno set) when it cannot be written.
  bool open(const std::string &path, int rateHz);
  // Adds samples; false once a write failed or the file would pass
  // kWavMaxSamples (nothing more is then written, and finish() fails).
  bool write(const int16_t *samples, size_t count);
  // Completes the file; true once it is in place under its name.
  bool finish();

 private:
  WholeFile out_;
  std::FILE *data_ = nullptr;  // the temporary, or the held samples of a stream
  int rateHz_ = 0;
  uint64_t samples_ = 0;
  bool failed_ = false;
  int error_ = 0;  // errno of the write that failed
};

// Writes samples as a canonical 44-byte-header WAV file. False when the file
// cannot be written (or is too long for the format's 32-bit sizes).
bool writeWav16Mono(const std::string &path, const std::vector<int16_t> &samples, int rateHz);

// Reads a file written by writeWav16Mono (PCM, 16-bit, mono; chunks in any
// order, unknown chunks skipped). False when it is not such a file.
bool readWav16Mono(const std::string &path, std::vector<int16_t> *samples, int *rateHz);

}  // namespace platform
