// The speech engine: holds at most one sound library open, finds a clip by
// name, reads its packed data and expands it, and plays the samples. Its
// arguments and results pass through the one speech request block; no
// operation takes or returns anything else.
#pragma once

#include <cstdint>

namespace owl {

// The record the speech calls and the engine share. The two buffer pointers
// stand for the paragraph addresses of the caller's buffers (data at offset 0).
struct SpeechRequestBlock {
  const char *name = nullptr;        // NUL-terminated library file name or clip name
  uint16_t reserved = 0;             // used by no operation
  uint16_t sampleLength = 0;         // expanded clip length in bytes
  uint8_t *packedSegment = nullptr;  // receives the packed data (65,534 bytes)
  uint8_t *sampleSegment = nullptr;  // receives the samples (65,534 bytes)
  int16_t result = 0;                // 0 success, see the codes below
};

SpeechRequestBlock &speechRequestBlock();

// Result codes besides 0 and 256 + DOS error.
namespace slbResult {
constexpr int16_t kOk = 0;
constexpr int16_t kNotALibrary =
    -1;  // missing file, short header, wrong signature; or no library open
constexpr int16_t kClipNotFound =
    -3;  // not in the directory, or the directory or record is damaged
constexpr int16_t kBadRecordType = -7;
constexpr int16_t dosError(int e) {
  return int16_t(256 + e);
}
}  // namespace slbResult

// slbOpen: name = file name -> result. Closes a library that is open first.
void slbOpen();
// slbLoadClip: name = clip name, packedSegment, sampleSegment -> result,
// sampleLength and both buffers.
void slbLoadClip();
// slbClose: -> result (0 also when nothing is open).
void slbClose();
// slbPlay: sampleLength, sampleSegment -> nothing; returns when the clip has played.
void slbPlay();

// Whether a library is open (for tests and tools).
bool slbLibraryOpen();

}  // namespace owl
