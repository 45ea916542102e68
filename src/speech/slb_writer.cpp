#include "speech/slb_writer.h"

#include <stdexcept>

#include "speech/slb_format.h"

namespace owl {

namespace {

void putU16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void putU32(std::vector<uint8_t> &out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

void setU32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Layout: header, the clip records in the order given, then the directory
// in the same order. The fields the reader skips are written as 0.
std::vector<uint8_t> buildSoundLibrary(const std::vector<SlbClip> &clips) {
  std::vector<uint8_t> out(slb::kSignature.begin(), slb::kSignature.end());
  putU32(out, 0);  // directory position, set below

  std::vector<uint32_t> positions;
  for (const SlbClip &clip : clips) {
    if (clip.name.size() > 255)
      throw std::invalid_argument("clip name longer than 255 characters: " +
                                  clip.name.substr(0, 40));
    if (clip.samples.size() > slb::kBufferBytes)
      throw std::invalid_argument("clip " + clip.name + " is longer than 65,534 sample bytes");
    const slb::PackedClip packed = slb::packClip(clip.samples);
    positions.push_back(uint32_t(out.size()));
    putU32(out, 0);
    out.insert(out.end(),
               {slb::kRecordMarker0, slb::kRecordMarker1, slb::kRecordType, packed.method});
    putU16(out, uint32_t(packed.data.size()));
    putU16(out, 0);
    out.insert(out.end(), packed.data.begin(), packed.data.end());
  }

  setU32(out, slb::kSignatureBytes, uint32_t(out.size()));
  for (size_t i = 0; i < clips.size(); ++i) {
    out.insert(out.end(), {slb::kEntryMarker0, slb::kEntryMarker1, uint8_t(clips[i].name.size())});
    for (char c : clips[i].name) out.push_back(uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    putU32(out, positions[i]);
  }
  return out;
}

}  // namespace owl
