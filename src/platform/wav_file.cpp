// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/whole_file.h"

namespace platform {

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// WAV is little-endian whatever the machine.
void putLe(std::vector<uint8_t> &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t getLe(const uint8_t *p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

bool writeWav16Mono(const std::string &path, const std::vector<int16_t> &samples, int rateHz) {
  if (rateHz <= 0) return false;
  const uint64_t dataBytes = uint64_t(samples.size()) * 2;
  if (dataBytes > 0xFFFFFFFFull - 36) return false;

  std::vector<uint8_t> bytes;
  bytes.reserve(44 + size_t(dataBytes));
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  putLe(bytes, uint32_t(36 + dataBytes), 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putLe(bytes, 16, 4);  // fmt chunk size
  putLe(bytes, 1, 2);   // PCM
  putLe(bytes, 1, 2);   // one channel
  putLe(bytes, uint32_t(rateHz), 4);
  putLe(bytes, uint32_t(rateHz) * 2, 4);  // bytes per second
  putLe(bytes, 2, 2);                     // bytes per frame
  putLe(bytes, 16, 2);                    // bits per sample
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  putLe(bytes, uint32_t(dataBytes), 4);
  for (int16_t s : samples) putLe(bytes, uint16_t(s), 2);

  return writeWholeFile(path, [&](const std::string &temp) {
    File f(std::fopen(temp.c_str(), "wb"));
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    return std::fclose(f.release()) == 0 && ok;
  });
}

bool readWav16Mono(const std::string &path, std::vector<int16_t> *samples, int *rateHz) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f.get())) > 0)
    bytes.insert(bytes.end(), block, block + n);

  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) ||
      std::memcmp(bytes.data() + 8, "WAVE", 4))
    return false;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t *chunk = bytes.data() + pos;
    const uint64_t size = getLe(chunk + 4, 4);
    if (pos + 8 + size > bytes.size()) return false;
    if (!std::memcmp(chunk, "fmt ", 4)) {
      if (size < 16) return false;
      if (getLe(chunk + 8, 2) != 1 || getLe(chunk + 10, 2) != 1 || getLe(chunk + 22, 2) != 16)
        return false;
      *rateHz = int(getLe(chunk + 12, 4));
      haveFormat = true;
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (!haveFormat) return false;
      samples->clear();
      for (uint64_t i = 0; i + 1 < size; i += 2)
        samples->push_back(int16_t(getLe(chunk + 8 + i, 2)));
      return true;
    }
    pos += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return false;
}

}  // namespace platform
