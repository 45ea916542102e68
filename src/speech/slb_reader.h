// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a sound library entry by entry, for the tools (listing, checking,
// packing over a base) and the program's start-up check. The program plays
// through the engine.
//
// A library is read straight from its file, one piece at a time: the
// directory in chunks and one clip record at a time, so the memory a reading
// takes is bounded by the largest clip (two 65,534-byte buffers), whatever
// the number of entries or the size of the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "speech/slb_format.h"

namespace owl::slb {

struct EntryInfo {
  std::string name;  // as stored
  uint32_t recordPosition = 0;
  std::string problem;  // empty when the clip loads and expands cleanly
  uint8_t method = 0;
  uint16_t packedBytes = 0;
  size_t sampleBytes = 0;        // the length of the expansion
  std::vector<uint8_t> samples;  // the expansion (as far as it goes), when asked for
};

struct LibraryInfo {
  uint32_t directoryPosition = 0;
  std::vector<EntryInfo> entries;
  std::string
      problem;  // empty, or why the file is not a sound library / where its directory breaks
};

// The file positions are 32-bit: a larger file is not a sound library.
constexpr uint64_t kMaxLibraryBytes = 0xFFFFFFFFull;

// Where a library's bytes come from.
class LibrarySource {
 public:
  virtual ~LibrarySource() = default;
  virtual uint64_t size() const = 0;
  // Reads n bytes at position at (at + n <= size()); false on a read error.
  virtual bool read(uint64_t at, uint8_t *out, size_t n) = 0;
};

// Called for each directory entry in order; entry.samples holds the clip's
// expansion (when asked for) only during the call. Return false to stop.
using EntryVisitor = std::function<bool(const EntryInfo &entry)>;

// Reads the header and every directory entry, and loads and expands each
// entry's clip. A fault in one clip is noted on its entry; a fault in the
// directory ends the reading there. Returns the library's problem: empty,
// or why the file is not a sound library / where its directory breaks.
// Without samples, entries that share a record are expanded once, and
// entries whose records overlap so far that the packed data read passes
// twice the file's size (no writer makes such a file) end the reading, so
// that it stays within the time of reading the file a few times.
std::string readLibrary(LibrarySource &source, const EntryVisitor &visit, bool withSamples);

// The same for the file at path; a file that cannot be opened or read, or
// is no regular file, or is larger than the format's positions reach, is a
// problem ("cannot read ...").
std::string readLibraryFile(const std::string &path, const EntryVisitor &visit, bool withSamples);

// The file at path as a source (a regular file only); null, with the
// problem ("cannot read ..."), when it cannot be read.
std::unique_ptr<LibrarySource> openLibraryFile(const std::string &path, std::string *problem);

// Loads and expands the one clip record at recordPosition, as readLibrary
// does for each entry (the entry's name is left empty).
EntryInfo readClip(LibrarySource &source, uint32_t recordPosition, bool withSamples);

// A clip of fewer sample bytes than this (15 ms) is too short to be speech:
// a recording cut off or a clip left empty by mistake.
constexpr size_t kShortestSpeechBytes = 32;

// The one rule for a clip the program can use, which slbtool pack (for
// each recording and each clip it keeps from a base library), list and
// check and the program's start-up all apply. Given the entries of a
// library in directory order, it tells of each why the program cannot use
// it, or nothing when it can. A usable clip
//  - loads and expands cleanly to its end (entry.problem is empty);
//  - has a name a request can match: 1 to 40 characters, no lower-case a..z;
//  - is the first entry of its name (the lookup never reaches a later one);
//  - holds speech: kShortestSpeechBytes sample bytes or more.
// Memory: the distinct findable names seen, as in NameIndex.
class ClipRule {
 public:
  std::string judge(const EntryInfo &entry);

 private:
  NameIndex seen_;
};

// The whole library held in memory, every entry kept, for small libraries
// (the voice tools' tests and builders).
LibraryInfo readLibrary(const std::vector<uint8_t> &file);

// Whether the engine can ever find an entry of this name (1 to 40 bytes,
// no lower-case letter a..z).
bool findableName(const std::string &name);

}  // namespace owl::slb
