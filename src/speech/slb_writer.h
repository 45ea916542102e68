// SPDX-License-Identifier: GPL-3.0-or-later
// Writing sound libraries (for the tools; the program only reads them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace owl {

struct SlbClip {
  std::string name;              // stored upper-cased
  std::vector<uint8_t> samples;  // 1-bit samples, 8 per byte, MSB first; at most 65,534 bytes
};

// Packs each clip with the smallest packing method that can carry it and
// returns the whole library file.
std::vector<uint8_t> buildSoundLibrary(const std::vector<SlbClip> &clips);

// The same library written to a file clip by clip: only the directory is
// held in memory, never the clips. Layout and packing as buildSoundLibrary.
class SoundLibraryFile {
 public:
  // Writes to file, an empty file open for writing and seeking, which the
  // caller closes (ok() is false for none).
  explicit SoundLibraryFile(std::FILE *file);
  ~SoundLibraryFile();
  SoundLibraryFile(const SoundLibraryFile &) = delete;
  SoundLibraryFile &operator=(const SoundLibraryFile &) = delete;

  bool ok() const { return file_ && !failed_; }
  // Adds a clip (std::invalid_argument for a name over 255 characters or
  // more than 65,534 sample bytes, or a library past 4 GB).
  void add(const SlbClip &clip);
  // Writes the directory and flushes the file; false when any write failed.
  bool finish();
  uint64_t bytes() const { return size_; }

 private:
  void put(const std::vector<uint8_t> &bytes);
  std::FILE *file_ = nullptr;
  bool failed_ = false;
  uint64_t size_ = 0;
  std::vector<uint8_t> directory_;
};

}  // namespace owl
