// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_file.h"

#include <sndfile.h>

#include <algorithm>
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

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A file in memory that libsndfile writes through: it seeks back to fill in
// the header's sizes, which a pipe named as the output (/dev/stdout) would
// not allow, so the whole file is made here and then written in one go.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t at = 0;
};

MemoryFile &memory(void *file) {
  return *static_cast<MemoryFile *>(file);
}

SF_VIRTUAL_IO memoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void *f) { return sf_count_t(memory(f).bytes.size()); };
  io.seek = [](sf_count_t offset, int whence, void *f) {
    MemoryFile &m = memory(f);
    const sf_count_t base = whence == SEEK_CUR   ? m.at
                            : whence == SEEK_END ? sf_count_t(m.bytes.size())
                                                 : 0;
    m.at = std::max<sf_count_t>(0, base + offset);
    return m.at;
  };
  io.read = [](void *out, sf_count_t count, void *f) {
    MemoryFile &m = memory(f);
    const sf_count_t left = sf_count_t(m.bytes.size()) - m.at;
    const sf_count_t n = std::min(count, left);
    if (n <= 0) return sf_count_t(0);
    std::memcpy(out, m.bytes.data() + m.at, size_t(n));
    m.at += n;
    return n;
  };
  io.write = [](const void *in, sf_count_t count, void *f) {
    MemoryFile &m = memory(f);
    if (count <= 0) return sf_count_t(0);
    if (size_t(m.at + count) > m.bytes.size()) m.bytes.resize(size_t(m.at + count));
    std::memcpy(m.bytes.data() + m.at, in, size_t(count));
    m.at += count;
    return count;
  };
  io.tell = [](void *f) { return memory(f).at; };
  return io;
}

}  // namespace

bool writeWav16Mono(const std::string &path, const std::vector<int16_t> &samples, int rateHz) {
  if (rateHz <= 0) return false;
  // The RIFF sizes are 32 bits: the whole file less 8 bytes must fit.
  if (uint64_t(samples.size()) * 2 > 0xFFFFFFFFull - 36) return false;

  MemoryFile file;
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  info.samplerate = rateHz;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  Sound sound(sf_open_virtual(&io, SFM_WRITE, &info, &file));
  if (!sound) return false;
  const sf_count_t frames = sf_count_t(samples.size());
  if (sf_write_short(sound.get(), samples.data(), frames) != frames) return false;
  // Closing writes the header's final sizes.
  if (sf_close(sound.release()) != 0) return false;

  return writeWholeFile(path, [&](const std::string &temp) {
    File f(std::fopen(temp.c_str(), "wb"));
    if (!f) return false;
    const bool ok =
        std::fwrite(file.bytes.data(), 1, file.bytes.size(), f.get()) == file.bytes.size();
    return std::fclose(f.release()) == 0 && ok;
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
