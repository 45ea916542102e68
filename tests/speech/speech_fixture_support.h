// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the speech tests: a scratch folder that is the data folder and
// a byte-level sound library builder (for damaged libraries too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/scratch.h"

namespace speech_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the temp directory, made the data folder; removed
// (with its contents) on destruction.
class ScratchDataDir : public testing_support::ScratchDir {
 public:
  ScratchDataDir();
  // Writes a file relative to the folder (creating folders on the way).
  void write(const std::string &name, const Bytes &bytes) const;
};

// Builds a library file byte by byte: header, records, directory entries,
// with any field set to a wrong value on request.
class RawLibrary {
 public:
  RawLibrary();  // the header, directory position 0 until startDirectory()
  // Appends a clip record; returns its position.
  uint32_t record(const Bytes &packed, uint8_t method = 0, uint8_t type = 1,
                  uint16_t signature = 0x55AA);
  // A record head whose packed length field says p, followed by the bytes given.
  uint32_t recordClaiming(uint16_t p, const Bytes &bytesThatFollow, uint8_t method = 0);
  void startDirectory();  // the directory begins at the current end
  void entry(const std::string &name, uint32_t position, uint16_t marker = 0x55BB);
  size_t size() const { return bytes.size(); }
  Bytes bytes;
};

// The tests' fake host, installed, keeping the bytes of every clip played.
class RecordingHost : public testing_support::ScopedFakeHost {
 public:
  RecordingHost() { (*this)->recordClips = true; }
};

}  // namespace speech_test
