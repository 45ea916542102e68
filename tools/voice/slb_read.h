// SPDX-License-Identifier: GPL-3.0-or-later
// Reading sound libraries back in the tools: the voice builder's decode mode,
// the intelligibility measurement and the checks of the shipped libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voice {

struct ReadClip {
  std::string name;
  int method = 0;
  size_t packedBytes = 0;
  std::vector<uint8_t> samples;  // expanded 1-bit samples, 8 per byte, MSB first
};

// Every directory entry in order, each clip expanded. Returns false with
// *error set when the bytes are not a well-formed library (bad signature, a
// position or length outside the file, a clip over 65,534 bytes, a run cut short).
bool readSoundLibrary(const std::vector<uint8_t> &file, std::vector<ReadClip> *clips,
                      std::string *error);

std::vector<uint8_t> readFileBytes(const std::string &path, std::string *error);

// The clip as the speaker plays it: one filtered value per 1-bit sample, faded
// in and out at its ends as the program does.
std::vector<float> playThroughSpeaker(const std::vector<uint8_t> &samples);

// Speaker bits, one a byte (0 or 1), packed eight to a byte as a clip stores
// them, the first bit in the top bit.
std::vector<uint8_t> packedBits(const std::vector<uint8_t> &bits);

}  // namespace voice
