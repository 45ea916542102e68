// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/slb_engine.h"

#include <cstring>

#include "platform/dosfile.h"
#include "platform/speaker.h"
#include "speech/slb_format.h"

// A note on device errors. On DOS the engine hooks the critical-error
// interrupt around its file work, so that a drive that is not ready fails the
// DOS call instead of asking "Abort, Retry, Fail?", and the code the handler
// saw becomes the result. Our file calls (platform/dosfile) never prompt:
// a device error comes back from the host as an errno, already mapped to a
// DOS error number, and the call fails with 256 + that number. So there is no
// handler to install and the 1..255 codes do not arise here. The disk
// transfer area that the handler's set-up saves has no counterpart either.

namespace owl {

namespace {

constexpr int kNoLibrary = -1;
constexpr size_t kNameBufferBytes = 65;  // 64 characters and the terminator
constexpr size_t kWindowBytes = 4000;
constexpr size_t kRefillBytes = 2000;

// The directory window: the part of the directory read so far that has not
// been examined yet, topped up 2,000 bytes at a time.
class DirectoryWindow {
 public:
  // Seeks to the directory and fills the window. False on a seek or read failure.
  bool start(int handle, uint32_t position) {
    handle_ = handle;
    begin_ = end_ = 0;
    if (platform::dosSeek(handle, position) != 0) return false;
    return readMore(kWindowBytes);
  }

  // Refill rule: when fewer than need bytes are left unexamined, move them to
  // the front and read up to 2,000 more behind them. False on a read failure;
  // afterwards available() may still be short of need at the end of the file.
  bool ensure(size_t need) {
    if (available() >= need) return true;
    std::memmove(bytes_, bytes_ + begin_, available());
    end_ = available();
    begin_ = 0;
    return readMore(kRefillBytes);
  }

  size_t available() const { return end_ - begin_; }

  const uint8_t *take(size_t n) {
    const uint8_t *p = bytes_ + begin_;
    begin_ += n;
    return p;
  }

 private:
  bool readMore(size_t want) {
    uint32_t got = 0;
    const size_t room = kWindowBytes - end_;
    if (platform::dosRead(handle_, bytes_ + end_, uint32_t(want < room ? want : room), &got) != 0)
      return false;
    end_ += got;
    return true;
  }

  int handle_ = -1;
  uint8_t bytes_[kWindowBytes];
  size_t begin_ = 0, end_ = 0;
};

struct RecordHead {
  uint16_t signature = 0;
  uint8_t type = 0;
  uint8_t method = 0;
  uint16_t packedLength = 0;
};

// The engine's own static area.
struct Engine {
  int handle = kNoLibrary;
  uint32_t directoryPosition = 0;
  char keptFileName[kNameBufferBytes] = {};
  char nameBuffer[kNameBufferBytes] = {};
  char requestedName[slb::kMaxNameChars] = {};
  size_t requestedLength = 0;
  DirectoryWindow window;
  RecordHead record;
};

Engine engine;
SpeechRequestBlock requestBlock;

int16_t closeLibrary() {
  if (engine.handle == kNoLibrary) return slbResult::kOk;
  const int e = platform::dosClose(engine.handle);
  engine.handle = kNoLibrary;  // gone even if the close failed
  return e ? slbResult::dosError(e) : slbResult::kOk;
}

int16_t openLibrary() {
  if (engine.handle != kNoLibrary) {
    if (const int16_t r = closeLibrary()) return r;
  }
  slb::copyName(engine.nameBuffer, requestBlock.name);
  slb::copyName(engine.keptFileName, requestBlock.name);

  int e = platform::dosFindFirst(engine.nameBuffer);
  if (e == platform::doserr::kFileNotFound || e == platform::doserr::kNoMoreFiles)
    return slbResult::kNotALibrary;
  if (e) return slbResult::dosError(e);

  // Read access only: the engine never writes, and a library installed
  // read-only (a package's data folder, a read-only medium) must open.
  int handle = kNoLibrary;
  e = platform::dosOpen(engine.nameBuffer, platform::DosAccess::Read, &handle);
  if (e) return slbResult::dosError(e);
  engine.handle = handle;  // open from here on, even if the header is wrong

  uint8_t header[slb::kHeaderBytes];
  uint32_t got = 0;
  e = platform::dosRead(handle, header, sizeof header, &got);
  if (e) return slbResult::dosError(e);
  if (got < slb::kHeaderBytes ||
      std::memcmp(header, slb::kSignature.data(), slb::kSignatureBytes) != 0)
    return slbResult::kNotALibrary;
  engine.directoryPosition = slb::readU32(header + slb::kSignatureBytes);
  return slbResult::kOk;
}

enum class Search { Found, NotFound, Failed };

Search searchDirectory(uint32_t *recordPosition) {
  DirectoryWindow &w = engine.window;
  if (!w.start(engine.handle, engine.directoryPosition)) return Search::Failed;
  if (w.available() == 0) return Search::NotFound;
  for (;;) {
    if (!w.ensure(3)) return Search::Failed;
    if (w.available() == 0) return Search::NotFound;
    if (w.available() < 3) return Search::Failed;  // the directory ends inside an entry
    const uint8_t *head = w.take(3);
    if (head[0] != slb::kEntryMarker0 || head[1] != slb::kEntryMarker1) return Search::Failed;
    const size_t nameLength = head[2];
    if (!w.ensure(nameLength) || w.available() < nameLength) return Search::Failed;
    const uint8_t *name = w.take(nameLength);
    // Entries with names over 40 characters never match, as the request is
    // at most 40; lower-case entry names never match an upper-cased request.
    const bool match = nameLength == engine.requestedLength &&
                       std::memcmp(name, engine.requestedName, nameLength) == 0;
    if (!w.ensure(4)) return Search::Failed;
    if (w.available() == 0) return Search::NotFound;
    if (w.available() < 4) return Search::Failed;
    const uint8_t *position = w.take(4);
    if (match) {
      *recordPosition = slb::readU32(position);
      return Search::Found;
    }
  }
}

int16_t loadClip() {
  SpeechRequestBlock &rb = requestBlock;
  if (!rb.packedSegment || !rb.sampleSegment)
    return slbResult::dosError(9);  // invalid memory block address

  // The requested name as the directory compares it (cut to 40, a..z
  // upper-cased), formed in place: the engine allocates nothing.
  size_t n = 0;
  for (; n < slb::kMaxNameChars && engine.nameBuffer[n] != '\0'; ++n) {
    const char c = engine.nameBuffer[n];
    engine.requestedName[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  engine.requestedLength = n;
  // Only names of 1 to 40 characters can be found; an empty request is not
  // searched for, so an entry with an empty name is never found either.
  if (engine.requestedLength == 0) return slbResult::kClipNotFound;

  // The library companion that may reopen the library before each search
  // is not present on our hosts.

  uint32_t at = 0;
  if (searchDirectory(&at) != Search::Found) return slbResult::kClipNotFound;
  uint8_t head[7];
  uint32_t got = 0;
  if (platform::dosSeek(engine.handle, at) != 0 ||
      platform::dosRead(engine.handle, head, 7, &got) != 0 || got < 7)
    return slbResult::kClipNotFound;
  engine.record.signature = slb::readU16(head + 4);
  if (head[4] != slb::kRecordMarker0 || head[5] != slb::kRecordMarker1)
    return slbResult::kClipNotFound;
  engine.record.type = head[6];
  if (engine.record.type != slb::kRecordType) return slbResult::kBadRecordType;

  uint8_t rest[5];
  if (const int e = platform::dosRead(engine.handle, rest, 5, &got)) return slbResult::dosError(e);
  // A file that ends inside the clip (its record head or its packed data)
  // is damaged like a directory that ends inside an entry: -3.
  if (got < 5) return slbResult::kClipNotFound;
  engine.record.method = rest[0];
  engine.record.packedLength = slb::readU16(rest + 1);
  // The buffer holds 65,534 bytes: a record claiming 65,535 is rejected
  // rather than read one byte past it.
  if (engine.record.packedLength > slb::kBufferBytes) return slbResult::kClipNotFound;

  if (const int e =
          platform::dosRead(engine.handle, rb.packedSegment, engine.record.packedLength, &got))
    return slbResult::dosError(e);
  if (got < engine.record.packedLength) return slbResult::kClipNotFound;

  // Malformed packed data (a run cut short, an expansion past the buffer)
  // expands as far as it is sound; the clip then plays up to that point.
  const slb::Expansion x =
      slb::expandClip(engine.record.method, rb.packedSegment, engine.record.packedLength,
                      rb.sampleSegment, slb::kBufferBytes);
  rb.sampleLength = uint16_t(x.sampleBytes);
  return slbResult::kOk;
}

}  // namespace

SpeechRequestBlock &speechRequestBlock() {
  return requestBlock;
}

void slbOpen() {
  requestBlock.result = openLibrary();
}

void slbLoadClip() {
  slb::copyName(engine.nameBuffer, requestBlock.name);
  if (engine.handle == kNoLibrary) {
    requestBlock.result = slbResult::kNotALibrary;
    return;
  }
  requestBlock.result = loadClip();
}

void slbClose() {
  requestBlock.result = closeLibrary();
}

void slbPlay() {
  const SpeechRequestBlock &rb = requestBlock;
  // Also for a length of 0: the host leaves the speaker silent afterwards,
  // as the end of every clip does.
  platform::playLevels(rb.sampleSegment, rb.sampleSegment ? rb.sampleLength : 0);
}

bool slbLibraryOpen() {
  return engine.handle != kNoLibrary;
}

int16_t slbOpenLibrary(const char *fileName) {
  SpeechRequestBlock &rb = speechRequestBlock();
  rb.name = fileName;
  slbOpen();
  return rb.result;
}

int16_t slbLoadClipInto(const char *clipName, uint8_t *packed, uint8_t *samples,
                        uint16_t *sampleLength) {
  SpeechRequestBlock &rb = speechRequestBlock();
  rb.name = clipName;
  rb.packedSegment = packed;
  rb.sampleSegment = samples;
  slbLoadClip();
  if (sampleLength) *sampleLength = rb.result == 0 ? rb.sampleLength : 0;
  return rb.result;
}

int16_t slbCloseLibrary() {
  slbClose();
  return speechRequestBlock().result;
}

void slbPlaySamples(uint8_t *samples, uint16_t sampleLength) {
  SpeechRequestBlock &rb = speechRequestBlock();
  rb.sampleSegment = samples;
  rb.sampleLength = sampleLength;
  slbPlay();
}

}  // namespace owl
