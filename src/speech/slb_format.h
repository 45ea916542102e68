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

// Names of a directory, each with a 32-bit value (a record position), the
// first of two entries with one name kept: the lookup the engine does once
// per library instead of walking the directory for every clip. Names are
// compared byte for byte. Memory: each distinct name's bytes and about 17
// bytes beside them; entries that repeat a name cost nothing.
class NameIndex {
 public:
  void clear();
  // Adds the name unless it is there already; false when it was (the value
  // of the earlier entry stays).
  bool insert(const uint8_t *name, size_t length, uint32_t value);
  // The value of the first entry added with this name.
  bool find(const uint8_t *name, size_t length, uint32_t *value) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint32_t nameAt;  // in names_: the length byte, then the name
    uint32_t value;
  };
  static uint32_t hashOf(const uint8_t *name, size_t length);
  // The slot that holds this name, or the empty slot where it would go.
  size_t slotOf(const uint8_t *name, size_t length, uint32_t hash) const;
  void grow();
  std::vector<uint8_t> names_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // 1 + an index into entries_; 0 is empty; a power of two long
};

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
