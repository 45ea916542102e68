#include "speech/slb_reader.h"

#include <algorithm>
#include <cstring>

#include "speech/slb_format.h"

namespace owl::slb {

namespace {

void loadEntry(const std::vector<uint8_t> &file, EntryInfo &e) {
  const size_t at = e.recordPosition;
  if (at >= file.size() || file.size() - at < kRecordHeadBytes) {
    e.problem = "record lies outside the file";
    return;
  }
  const uint8_t *r = file.data() + at;
  if (r[4] != kRecordMarker0 || r[5] != kRecordMarker1) {
    e.problem = "record without its signature";
    return;
  }
  if (r[6] != kRecordType) {
    e.problem = "record type " + std::to_string(r[6]);
    return;
  }
  e.method = r[7];
  e.packedBytes = readU16(r + 8);
  if (e.packedBytes > kBufferBytes) {
    e.problem = "packed length over 65,534 bytes";
    return;
  }
  if (file.size() - at - kRecordHeadBytes < e.packedBytes) {
    e.problem = "packed data runs past the end of the file";
    return;
  }
  e.samples.resize(kBufferBytes);
  const Expansion x = expandClip(e.method, r + kRecordHeadBytes, e.packedBytes, e.samples.data());
  e.samples.resize(x.sampleBytes);
  if (!x.complete)
    e.problem = "malformed packed data (a run cut short, or more than 65,534 samples)";
}

}  // namespace

bool findableName(const std::string &name) {
  return !name.empty() && name.size() <= kMaxNameChars &&
         std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

LibraryInfo readLibrary(const std::vector<uint8_t> &file) {
  LibraryInfo lib;
  if (file.size() < kHeaderBytes ||
      std::memcmp(file.data(), kSignature.data(), kSignatureBytes) != 0) {
    lib.problem = "not a sound library (no signature)";
    return lib;
  }
  lib.directoryPosition = readU32(file.data() + kSignatureBytes);
  size_t at = lib.directoryPosition;
  if (at > file.size()) lib.problem = "the directory position lies past the end of the file";
  while (at < file.size()) {
    const size_t left = file.size() - at;
    if (left < 3) {
      lib.problem = "the directory ends inside an entry";
      break;
    }
    if (file[at] != kEntryMarker0 || file[at + 1] != kEntryMarker1) {
      lib.problem = "directory entry without its marker at position " + std::to_string(at);
      break;
    }
    const size_t n = file[at + 2];
    if (left < 3 + n + 4) {
      lib.problem = "the directory ends inside an entry";
      break;
    }
    EntryInfo e;
    e.name.assign(reinterpret_cast<const char *>(&file[at + 3]), n);
    e.recordPosition = readU32(&file[at + 3 + n]);
    loadEntry(file, e);
    lib.entries.push_back(std::move(e));
    at += 3 + n + 4;
  }
  return lib;
}

}  // namespace owl::slb
