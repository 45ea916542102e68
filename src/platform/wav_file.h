// SPDX-License-Identifier: GPL-3.0-or-later
// 16-bit mono PCM WAV files: the audio dump of a headless run and the tools'
// output, written and read through libsndfile (not in the browser build).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes samples as a canonical 44-byte-header WAV file. False when the file
// cannot be written (or is too long for the format's 32-bit sizes).
bool writeWav16Mono(const std::string &path, const std::vector<int16_t> &samples, int rateHz);

// Reads a file written by writeWav16Mono (PCM, 16-bit, mono; chunks in any
// order, unknown chunks skipped). False when it is not such a file.
bool readWav16Mono(const std::string &path, std::vector<int16_t> *samples, int *rateHz);

}  // namespace platform
