// SPDX-License-Identifier: GPL-3.0-or-later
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

std::vector<uint8_t> header() {
  std::vector<uint8_t> out(slb::kSignature.begin(), slb::kSignature.end());
  putU32(out, 0);  // directory position, set at the end
  return out;
}

// A clip's record: 4 bytes the reader skips, the marker, type and method,
// the packed length, 2 more skipped bytes, the packed data.
std::vector<uint8_t> record(const SlbClip &clip) {
  if (clip.name.size() > 255)
    throw std::invalid_argument("clip name longer than 255 characters: " + clip.name.substr(0, 40));
  if (clip.samples.size() > slb::kBufferBytes)
    throw std::invalid_argument("clip " + clip.name + " is longer than 65,534 sample bytes");
  const slb::PackedClip packed = slb::packClip(clip.samples);
  std::vector<uint8_t> out;
  putU32(out, 0);
  out.insert(out.end(),
             {slb::kRecordMarker0, slb::kRecordMarker1, slb::kRecordType, packed.method});
  putU16(out, uint32_t(packed.data.size()));
  putU16(out, 0);
  out.insert(out.end(), packed.data.begin(), packed.data.end());
  return out;
}

void putEntry(std::vector<uint8_t> &out, const std::string &name, uint32_t position) {
  out.insert(out.end(), {slb::kEntryMarker0, slb::kEntryMarker1, uint8_t(name.size())});
  for (char c : name) out.push_back(uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  putU32(out, position);
}

}  // namespace

// Layout: header, the clip records in the order given, then the directory
// in the same order. The fields the reader skips are written as 0.
std::vector<uint8_t> buildSoundLibrary(const std::vector<SlbClip> &clips) {
  std::vector<uint8_t> out = header();
  std::vector<uint32_t> positions;
  for (const SlbClip &clip : clips) {
    positions.push_back(uint32_t(out.size()));
    const std::vector<uint8_t> r = record(clip);
    out.insert(out.end(), r.begin(), r.end());
  }
  setU32(out, slb::kSignatureBytes, uint32_t(out.size()));
  for (size_t i = 0; i < clips.size(); ++i) putEntry(out, clips[i].name, positions[i]);
  return out;
}

SoundLibraryFile::SoundLibraryFile(std::FILE *file) : file_(file) {
  if (file_) put(header());
}

SoundLibraryFile::~SoundLibraryFile() = default;

void SoundLibraryFile::put(const std::vector<uint8_t> &bytes) {
  if (!file_ || bytes.empty()) return;  // an empty directory adds nothing
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  size_ += bytes.size();
}

void SoundLibraryFile::add(const SlbClip &clip) {
  const std::vector<uint8_t> r = record(clip);
  if (size_ + r.size() + directory_.size() + 262 > 0xFFFFFFFFull)
    throw std::invalid_argument("the library would be larger than 4 GB");
  putEntry(directory_, clip.name, uint32_t(size_));
  put(r);
}

bool SoundLibraryFile::finish() {
  if (!file_) return false;
  const uint32_t directoryAt = uint32_t(size_);
  put(directory_);
  std::vector<uint8_t> position;
  putU32(position, directoryAt);
  if (std::fflush(file_) != 0 || std::fseek(file_, long(slb::kSignatureBytes), SEEK_SET) != 0 ||
      std::fwrite(position.data(), 1, 4, file_) != 4 || std::fflush(file_) != 0)
    failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace owl
