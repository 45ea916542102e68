// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library file: layout constants, clip name matching, and the
// packing methods (expansion for the engine, packing for the writer).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace owl::slb {

// Header: the signature, then the 32-bit directory position.
constexpr size_t kSignatureBytes = 18;
constexpr std::array<uint8_t, kSignatureBytes> kSignature = {
    'C', 'o', 'r', 'v', 'a', 'l', 'i', 'n', 'e', ' ', 'L', 'i', 'b', 'r', 'a', 'r', 'y', 0x1A};
constexpr size_t kHeaderBytes = 22;

// Directory entry: marker BB 55, name length, name, 32-bit record position.
constexpr uint8_t kEntryMarker0 = 0xBB, kEntryMarker1 = 0x55;
// Clip record head (12 bytes): 4 ignored, AA 55, type 1, method, 16-bit P, 2 ignored.
constexpr uint8_t kRecordMarker0 = 0xAA, kRecordMarker1 = 0x55;
constexpr uint8_t kRecordType = 1;
constexpr size_t kRecordHeadBytes = 12;

// Both work buffers hold this much; a packed length or an expansion beyond it
// is malformed.
constexpr size_t kBufferBytes = 65534;
// Only names of 1 to this many characters can be found.
constexpr size_t kMaxNameChars = 40;

enum Method : uint8_t { Stored = 0, SevenBitRuns = 1, MarkerRuns = 2 };

// The name as the directory lookup compares it: cut to 40 characters, a..z
// upper-cased, every other byte unchanged.
std::string lookupName(const char *requested);

struct Expansion {
  size_t sampleBytes = 0;  // bytes written to the output
  // False when the data is malformed: a run cut short by the end of the
  // packed bytes, marker-method data shorter than its 2-byte marker, or an
  // expansion that would pass the output capacity. Expansion then stops at
  // that point; what was written before it stays.
  bool complete = true;
};

// Expands packed bytes by the packing method. Never reads past packedBytes
// input bytes nor writes past outCapacity output bytes.
Expansion expandClip(uint8_t method, const uint8_t *packed, size_t packedBytes, uint8_t *out,
                     size_t outCapacity = kBufferBytes);

struct PackedClip {
  uint8_t method = Stored;
  std::vector<uint8_t> data;
};

// Each packer returns the packed bytes for one method (Stored keeps the
// samples as they are); packSevenBit returns false when a sample byte has its
// top bit set (the method cannot carry it).
bool packSevenBit(const std::vector<uint8_t> &samples, std::vector<uint8_t> *out);
std::vector<uint8_t> packOneByteMarker(const std::vector<uint8_t> &samples);
std::vector<uint8_t> packTwoByteMarker(const std::vector<uint8_t> &samples);

// The smallest of the methods that can carry the samples; on a tie the
// simpler method (stored, then seven-bit, then the marker methods).
PackedClip packClip(const std::vector<uint8_t> &samples);

const char *methodName(uint8_t method);

inline uint16_t readU16(const uint8_t *p) {
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t readU32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Copies a NUL-terminated name (null: empty) into a fixed buffer, cut to
// fit with its terminator: the name buffers on both sides of the engine.
template <size_t N>
void copyName(char (&to)[N], const char *from) {
  size_t n = 0;
  if (from)
    while (n < N - 1 && from[n] != '\0') ++n;
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
  to[n] = '\0';
}

}  // namespace owl::slb
