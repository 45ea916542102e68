// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/slb_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "speech/slb_format.h"

namespace owl::slb {

namespace {

class MemorySource : public LibrarySource {
 public:
  explicit MemorySource(const std::vector<uint8_t> &bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read(uint64_t at, uint8_t *out, size_t n) override {
    if (n) std::memcpy(out, bytes_.data() + at, n);
    return true;
  }

 private:
  const std::vector<uint8_t> &bytes_;
};

class FileSource : public LibrarySource {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { close(fd_); }
  uint64_t size() const override { return size_; }
  bool read(uint64_t at, uint8_t *out, size_t n) override {
    size_t got = 0;
    while (got < n) {
      const ssize_t r = pread(fd_, out + got, n - got, off_t(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;  // an error, or the file shrank under us
      got += size_t(r);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

// The directory, read forward in chunks: at most one chunk is held.
class DirectoryCursor {
 public:
  DirectoryCursor(LibrarySource &source, uint64_t at) : source_(source), at_(at) {}
  uint64_t position() const { return at_; }
  uint64_t left() const { return source_.size() - at_; }
  // The next n bytes (n <= 262, at most left()), or null on a read error.
  const uint8_t *peek(size_t n) {
    if (at_ < chunkStart_ || at_ + n > chunkStart_ + chunk_.size()) {
      const uint64_t want = std::min<uint64_t>(kChunkBytes, left());
      chunk_.resize(size_t(want));
      chunkStart_ = at_;
      if (!source_.read(at_, chunk_.data(), chunk_.size())) return nullptr;
    }
    return chunk_.data() + (at_ - chunkStart_);
  }
  void skip(size_t n) { at_ += n; }

 private:
  static constexpr size_t kChunkBytes = 65536;
  LibrarySource &source_;
  uint64_t at_;
  uint64_t chunkStart_ = 0;
  std::vector<uint8_t> chunk_;
};

// Loads and expands the record of an entry. packed and samples are the two
// work buffers (65,534 bytes each).
void loadEntry(LibrarySource &source, EntryInfo &e, std::vector<uint8_t> &packed,
               std::vector<uint8_t> &samples) {
  e.problem.clear();
  e.method = 0;
  e.packedBytes = 0;
  e.sampleBytes = 0;
  const uint64_t at = e.recordPosition;
  if (at >= source.size() || source.size() - at < kRecordHeadBytes) {
    e.problem = "record lies outside the file";
    return;
  }
  uint8_t r[kRecordHeadBytes];
  if (!source.read(at, r, sizeof r)) {
    e.problem = "the record cannot be read";
    return;
  }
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
  if (source.size() - at - kRecordHeadBytes < e.packedBytes) {
    e.problem = "packed data runs past the end of the file";
    return;
  }
  if (!source.read(at + kRecordHeadBytes, packed.data(), e.packedBytes)) {
    e.problem = "the record cannot be read";
    return;
  }
  const Expansion x = expandClip(e.method, packed.data(), e.packedBytes, samples.data());
  e.sampleBytes = x.sampleBytes;
  if (!x.complete)
    e.problem = "malformed packed data (a run cut short, or more than 65,534 samples)";
}

// What an entry's record gave, kept so that entries sharing a record are
// expanded once.
struct RecordResult {
  std::string problem;
  uint8_t method = 0;
  uint16_t packedBytes = 0;
  size_t sampleBytes = 0;
};

// Bounds the cache: it is cleared when it holds this many records.
constexpr size_t kCachedRecords = 16384;

// The records of a library made by a writer lie one after another, so their
// packed data adds up to less than the file. Entries that point into one
// another's data (each at its own position, so the cache cannot help) could
// make a reading of a 64 MB file expand terabytes; past this much packed
// data for a file of that size, the reading stops as at a damaged directory.
uint64_t packedDataBudget(uint64_t fileBytes) {
  return 2 * fileBytes + (16u << 20);
}

}  // namespace

std::string ClipRule::judge(const EntryInfo &e) {
  const bool findable = findableName(e.name);
  // Every findable name is noted, a damaged entry's too: the program finds
  // that entry first and fails on it.
  const bool first =
      findable && seen_.insert(reinterpret_cast<const uint8_t *>(e.name.data()), e.name.size(), 0);
  if (!e.problem.empty()) return e.problem;
  if (e.name.empty() || e.name.size() > kMaxNameChars)
    return "never found: a clip name has 1 to 40 characters";
  if (!findable) return "never found: a lower-case letter in its name";
  if (!first) return "never found: an earlier entry has this name";
  if (e.sampleBytes == 0) return "empty, says nothing";
  if (e.sampleBytes < kShortestSpeechBytes)
    return "too short to be speech (" + std::to_string(e.sampleBytes) +
           " sample bytes; speech takes " + std::to_string(kShortestSpeechBytes) + " or more)";
  return "";
}

EntryInfo readClip(LibrarySource &source, uint32_t recordPosition, bool withSamples) {
  std::vector<uint8_t> packed(kBufferBytes), samples(kBufferBytes);
  EntryInfo e;
  e.recordPosition = recordPosition;
  loadEntry(source, e, packed, samples);
  if (withSamples)
    e.samples.assign(samples.begin(), samples.begin() + std::ptrdiff_t(e.sampleBytes));
  return e;
}

bool findableName(const std::string &name) {
  return !name.empty() && name.size() <= kMaxNameChars &&
         std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string readLibrary(LibrarySource &source, const EntryVisitor &visit, bool withSamples) {
  uint8_t header[kHeaderBytes];
  if (source.size() < kHeaderBytes || !source.read(0, header, sizeof header) ||
      std::memcmp(header, kSignature.data(), kSignatureBytes) != 0)
    return "not a sound library (no signature)";
  if (source.size() > kMaxLibraryBytes)
    return "larger than a sound library can be (4 GB, the reach of its positions)";
  const uint32_t directory = readU32(header + kSignatureBytes);
  if (directory > source.size()) return "the directory position lies past the end of the file";

  std::vector<uint8_t> packed(kBufferBytes), samples(kBufferBytes);
  std::unordered_map<uint32_t, RecordResult> cache;
  uint64_t packedRead = 0;
  EntryInfo e;
  DirectoryCursor dir(source, directory);
  while (dir.left() > 0) {
    if (dir.left() < 3) return "the directory ends inside an entry";
    const uint8_t *head = dir.peek(3);
    if (!head) return "the directory cannot be read";
    if (head[0] != kEntryMarker0 || head[1] != kEntryMarker1)
      return "directory entry without its marker at position " + std::to_string(dir.position());
    const size_t n = head[2];
    if (dir.left() < 3 + n + 4) return "the directory ends inside an entry";
    const uint8_t *entry = dir.peek(3 + n + 4);
    if (!entry) return "the directory cannot be read";
    e.name.assign(reinterpret_cast<const char *>(entry + 3), n);
    e.recordPosition = readU32(entry + 3 + n);
    dir.skip(3 + n + 4);

    const auto cached = withSamples ? cache.end() : cache.find(e.recordPosition);
    if (cached != cache.end()) {
      e.problem = cached->second.problem;
      e.method = cached->second.method;
      e.packedBytes = cached->second.packedBytes;
      e.sampleBytes = cached->second.sampleBytes;
    } else {
      loadEntry(source, e, packed, samples);
      packedRead += e.packedBytes;
      if (!withSamples && packedRead > packedDataBudget(source.size()))
        return "clip records overlap one another (more packed data than the file holds)";
      if (!withSamples) {
        if (cache.size() >= kCachedRecords) cache.clear();
        cache[e.recordPosition] = {e.problem, e.method, e.packedBytes, e.sampleBytes};
      }
    }
    if (withSamples)
      e.samples.assign(samples.begin(), samples.begin() + std::ptrdiff_t(e.sampleBytes));
    if (!visit(e)) break;
  }
  return "";
}

std::unique_ptr<LibrarySource> openLibraryFile(const std::string &path, std::string *problem) {
  // Only a regular file: a FIFO or a device would block or never end.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *problem = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *problem = "cannot read " + path + ": not a regular file";
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, uint64_t(st.st_size));
}

std::string readLibraryFile(const std::string &path, const EntryVisitor &visit, bool withSamples) {
  std::string problem;
  const std::unique_ptr<LibrarySource> source = openLibraryFile(path, &problem);
  if (!source) return problem;
  return readLibrary(*source, visit, withSamples);
}

LibraryInfo readLibrary(const std::vector<uint8_t> &file) {
  LibraryInfo lib;
  if (file.size() >= kHeaderBytes) lib.directoryPosition = readU32(file.data() + kSignatureBytes);
  MemorySource source(file);
  lib.problem = readLibrary(
      source,
      [&](const EntryInfo &e) {
        lib.entries.push_back(e);
        return true;
      },
      true);
  return lib;
}

}  // namespace owl::slb
