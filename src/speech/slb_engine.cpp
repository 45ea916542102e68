// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/slb_engine.h"

#include <cstring>
#include <vector>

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

// The directory is read once, at open, this many bytes at a time.
constexpr size_t kDirectoryChunkBytes = 65536;

// The engine's own static area.
struct Engine {
  int handle = kNoLibrary;
  uint32_t directoryPosition = 0;
  char nameBuffer[kNameBufferBytes] = {};
  char requestedName[slb::kMaxNameChars] = {};
  size_t requestedLength = 0;
  // The first entry of each name a request can match, with its record
  // position: the entries up to the end of the directory, or up to its
  // first damage (an entry without its marker, one the file ends inside, a
  // read that fails), as a walk of the directory from its start finds them.
  slb::NameIndex directory;
};

Engine engine;
SpeechRequestBlock requestBlock;

// Reads the directory from its position to the end of the file, once, into
// the index. A name the index does not hold is not found, whether the
// directory ended before an entry of that name or broke before it: a
// lookup reports -3 for both.
void indexDirectory() {
  engine.directory.clear();
  if (platform::dosSeek(engine.handle, engine.directoryPosition) != 0) return;
  // Unexamined bytes are [begin, end); an entry is at most 3 + 255 + 4 bytes.
  std::vector<uint8_t> window(kDirectoryChunkBytes + 262);
  size_t begin = 0, end = 0;
  bool atEnd = false;
  auto ensure = [&](size_t need) {
    while (end - begin < need && !atEnd) {
      std::memmove(window.data(), window.data() + begin, end - begin);
      end -= begin;
      begin = 0;
      uint32_t got = 0;
      if (platform::dosRead(engine.handle, window.data() + end, uint32_t(window.size() - end),
                            &got) != 0)
        return false;
      end += got;
      atEnd = got == 0;
    }
    return end - begin >= need;
  };
  for (;;) {
    if (!ensure(3)) return;  // the end of the directory, or it ends inside an entry
    const uint8_t *head = window.data() + begin;
    if (head[0] != slb::kEntryMarker0 || head[1] != slb::kEntryMarker1) return;
    const size_t nameLength = head[2];
    if (!ensure(3 + nameLength + 4)) return;
    const uint8_t *name = window.data() + begin + 3;
    // Requests are 1 to 40 bytes with no lower-case letter a..z: other
    // names are never matched, so they are not kept.
    bool findable = nameLength >= 1 && nameLength <= slb::kMaxNameChars;
    for (size_t i = 0; findable && i < nameLength; ++i)
      findable = !(name[i] >= 'a' && name[i] <= 'z');
    if (findable) engine.directory.insert(name, nameLength, slb::readU32(name + nameLength));
    begin += 3 + nameLength + 4;
  }
}

int16_t closeLibrary() {
  if (engine.handle == kNoLibrary) return slbResult::kOk;
  const int e = platform::dosClose(engine.handle);
  engine.handle = kNoLibrary;  // gone even if the close failed
  engine.directory.clear();
  return e ? slbResult::dosError(e) : slbResult::kOk;
}

int16_t openLibrary() {
  if (engine.handle != kNoLibrary) {
    if (const int16_t r = closeLibrary()) return r;
  }
  slb::copyName(engine.nameBuffer, requestBlock.name);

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
  indexDirectory();
  return slbResult::kOk;
}

// Forms the requested name as the directory compares it (cut to 40, a..z
// upper-cased) from the name buffer and looks it up.
bool findClip(uint32_t *recordPosition) {
  size_t n = 0;
  for (; n < slb::kMaxNameChars && engine.nameBuffer[n] != '\0'; ++n) {
    const char c = engine.nameBuffer[n];
    engine.requestedName[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  engine.requestedLength = n;
  // Only names of 1 to 40 characters can be found; an empty request is not
  // looked up, so an entry with an empty name is never found either.
  if (engine.requestedLength == 0) return false;
  return engine.directory.find(reinterpret_cast<const uint8_t *>(engine.requestedName),
                               engine.requestedLength, recordPosition);
}

int16_t loadClip() {
  SpeechRequestBlock &rb = requestBlock;
  if (!rb.packedSegment || !rb.sampleSegment)
    return slbResult::dosError(9);  // invalid memory block address

  // The library companion that may reopen the library (and read its
  // directory afresh) before each lookup is not present on our hosts.
  uint32_t at = 0;
  if (!findClip(&at)) return slbResult::kClipNotFound;
  uint8_t head[7];
  uint32_t got = 0;
  if (platform::dosSeek(engine.handle, at) != 0 ||
      platform::dosRead(engine.handle, head, 7, &got) != 0 || got < 7)
    return slbResult::kClipNotFound;
  if (head[4] != slb::kRecordMarker0 || head[5] != slb::kRecordMarker1)
    return slbResult::kClipNotFound;
  if (head[6] != slb::kRecordType) return slbResult::kBadRecordType;

  uint8_t rest[5];
  if (const int e = platform::dosRead(engine.handle, rest, 5, &got)) return slbResult::dosError(e);
  // A file that ends inside the clip (its record head or its packed data)
  // is damaged like a directory that ends inside an entry: -3.
  if (got < 5) return slbResult::kClipNotFound;
  const uint8_t method = rest[0];
  const uint16_t packedLength = slb::readU16(rest + 1);
  // The buffer holds 65,534 bytes: a record claiming 65,535 is rejected
  // rather than read one byte past it.
  if (packedLength > slb::kBufferBytes) return slbResult::kClipNotFound;

  if (const int e = platform::dosRead(engine.handle, rb.packedSegment, packedLength, &got))
    return slbResult::dosError(e);
  if (got < packedLength) return slbResult::kClipNotFound;

  // Malformed packed data (a run cut short, an expansion past the buffer)
  // expands as far as it is sound; the clip then plays up to that point.
  const slb::Expansion x =
      slb::expandClip(method, rb.packedSegment, packedLength, rb.sampleSegment, slb::kBufferBytes);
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

bool slbFindClip(const char *clipName, uint32_t *recordPosition) {
  if (engine.handle == kNoLibrary) return false;
  slb::copyName(engine.nameBuffer, clipName);
  return findClip(recordPosition);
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
