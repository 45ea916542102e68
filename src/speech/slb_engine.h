// SPDX-License-Identifier: GPL-3.0-or-later
// The speech engine: holds at most one sound library open, finds a clip by
// name, reads its packed data and expands it, and plays the samples. The
// library's directory is read once when it opens, into an index of the
// names a clip can be asked by; lookups then read only the clip's record. Its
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

// The same operations with real parameters, for the program and the tools:
// each fills the request block, runs the operation and gives back what it
// left there. The request block stays the engine's only way in and out.
int16_t slbOpenLibrary(const char *fileName);
// Loads into the two buffers (65,534 bytes each); *sampleLength gets the
// expanded length.
int16_t slbLoadClipInto(const char *clipName, uint8_t *packed, uint8_t *samples,
                        uint16_t *sampleLength);
int16_t slbCloseLibrary();
// Returns when the samples have played.
void slbPlaySamples(uint8_t *samples, uint16_t sampleLength);

// Whether a library is open (for tests and tools).
bool slbLibraryOpen();

// The record position of the entry the engine finds for a clip name, as
// slbLoadClip looks it up (for the tools' checks, which then judge that
// record); false when no library is open or the clip is not found.
bool slbFindClip(const char *clipName, uint32_t *recordPosition);

}  // namespace owl
