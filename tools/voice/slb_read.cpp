#include "slb_read.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/speaker_filter.h"

namespace voice {

namespace {

constexpr size_t headerBytes = 22;
constexpr size_t recordHeadBytes = 12;
constexpr size_t maxClipBytes = 65534;
const char signature[] = "Corvaline Library\x1a";

uint32_t u32(const std::vector<uint8_t> &f, size_t at) {
  return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
         uint32_t(f[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t> &f, size_t at) {
  return uint16_t(f[at] | f[at + 1] << 8);
}

bool expand(const uint8_t *data, size_t length, int method, std::vector<uint8_t> *out,
            std::string *error) {
  auto put = [&](uint8_t value, size_t count) {
    if (out->size() + count > maxClipBytes) return false;
    out->insert(out->end(), count, value);
    return true;
  };
  auto bad = [&](const char *why) {
    *error = why;
    return false;
  };
  if (method == 0) {
    if (length > maxClipBytes) return bad("clip longer than 65,534 bytes");
    out->assign(data, data + length);
    return true;
  }
  if (method == 1) {
    for (size_t i = 0; i < length;) {
      if (data[i] < 0x80) {
        if (!put(data[i], 1)) return bad("clip longer than 65,534 bytes");
        i += 1;
      } else {
        if (i + 1 >= length) return bad("run cut short");
        if (!put(data[i] & 0x7f, data[i + 1])) return bad("clip longer than 65,534 bytes");
        i += 2;
      }
    }
    return true;
  }
  if (length < 2) return bad("marker missing");
  const uint8_t m0 = data[0], m1 = data[1];
  for (size_t i = 2; i < length;) {
    const bool run =
        m1 == 0 ? data[i] == m0 : (i + 1 < length && data[i] == m0 && data[i + 1] == m1);
    if (!run) {
      if (!put(data[i], 1)) return bad("clip longer than 65,534 bytes");
      i += 1;
      continue;
    }
    const size_t head = m1 == 0 ? 1 : 2;
    if (i + head + 1 >= length) return bad("run cut short");
    if (!put(data[i + head + 1], data[i + head])) return bad("clip longer than 65,534 bytes");
    i += head + 2;
  }
  return true;
}

}  // namespace

bool readSoundLibrary(const std::vector<uint8_t> &file, std::vector<ReadClip> *clips,
                      std::string *error) {
  clips->clear();
  auto bad = [&](const std::string &why) {
    *error = why;
    return false;
  };
  if (file.size() < headerBytes || std::memcmp(file.data(), signature, 18) != 0)
    return bad("not a sound library");
  size_t at = u32(file, 18);
  if (at > file.size()) return bad("directory outside the file");
  while (at < file.size()) {
    if (at + 3 > file.size() || u16(file, at) != 0x55BB) return bad("bad directory entry");
    const size_t nameLength = file[at + 2];
    if (at + 3 + nameLength + 4 > file.size()) return bad("directory entry cut short");
    ReadClip clip;
    clip.name.assign(reinterpret_cast<const char *>(&file[at + 3]), nameLength);
    const size_t record = u32(file, at + 3 + nameLength);
    at += 3 + nameLength + 4;
    if (record + recordHeadBytes > file.size()) return bad(clip.name + ": record outside the file");
    if (u16(file, record + 4) != 0x55AA || file[record + 6] != 1)
      return bad(clip.name + ": bad record head");
    clip.method = file[record + 7];
    clip.packedBytes = u16(file, record + 8);
    if (clip.packedBytes > maxClipBytes) return bad(clip.name + ": packed data over 65,534 bytes");
    if (record + recordHeadBytes + clip.packedBytes > file.size())
      return bad(clip.name + ": data outside the file");
    std::string why;
    if (!expand(&file[record + recordHeadBytes], clip.packedBytes, clip.method, &clip.samples,
                &why))
      return bad(clip.name + ": " + why);
    clips->push_back(std::move(clip));
  }
  return true;
}

std::vector<uint8_t> readFileBytes(const std::string &path, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open";
    return {};
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<float> playThroughSpeaker(const std::vector<uint8_t> &samples) {
  platform::SpeakerFilter speaker;
  std::vector<float> out;
  out.reserve(samples.size() * 8);
  for (uint8_t byte : samples)
    for (int bit = 7; bit >= 0; --bit)
      out.push_back(float(speaker.step((byte >> bit) & 1 ? 1.0 : -1.0)));
  return out;
}

}  // namespace voice
