// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/slb_format.h"

#include <algorithm>
#include <cstring>

namespace owl::slb {

std::string lookupName(const char *requested) {
  std::string name;
  if (!requested) return name;
  for (size_t i = 0; i < kMaxNameChars && requested[i] != '\0'; ++i) {
    char c = requested[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    name.push_back(c);
  }
  return name;
}

void NameIndex::clear() {
  // Given back, not only emptied: a library of millions of names should not
  // hold its memory after it is closed.
  std::vector<uint8_t>().swap(names_);
  std::vector<Entry>().swap(entries_);
  std::vector<uint32_t>().swap(slots_);
}

uint32_t NameIndex::hashOf(const uint8_t *name, size_t length) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < length; ++i) h = (h ^ name[i]) * 16777619u;
  return h;
}

size_t NameIndex::slotOf(const uint8_t *name, size_t length, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    if (slots_[s] == 0) return s;
    const uint8_t *held = names_.data() + entries_[slots_[s] - 1].nameAt;
    if (held[0] == length && std::memcmp(held + 1, name, length) == 0) return s;
  }
}

void NameIndex::grow() {
  std::vector<uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const uint8_t *held = names_.data() + entries_[i].nameAt;
    size_t s = hashOf(held + 1, held[0]) & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = i + 1;
  }
  slots_.swap(slots);
}

bool NameIndex::insert(const uint8_t *name, size_t length, uint32_t value) {
  if (length > 255) return false;  // no directory entry holds a longer name
  // At most half full, so that a probe ends soon.
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const size_t s = slotOf(name, length, hashOf(name, length));
  if (slots_[s] != 0) return false;
  entries_.push_back({uint32_t(names_.size()), value});
  names_.push_back(uint8_t(length));
  names_.insert(names_.end(), name, name + length);
  slots_[s] = uint32_t(entries_.size());
  return true;
}

bool NameIndex::find(const uint8_t *name, size_t length, uint32_t *value) const {
  if (slots_.empty() || length > 255) return false;
  const size_t s = slotOf(name, length, hashOf(name, length));
  if (slots_[s] == 0) return false;
  *value = entries_[slots_[s] - 1].value;
  return true;
}

namespace {

// Output side of an expansion: byte fills that stop at the capacity.
class Output {
 public:
  Output(uint8_t *out, size_t capacity) : out_(out), capacity_(capacity) {}
  // Writes value count times; false when the capacity cut the fill short.
  bool fill(uint8_t value, size_t count) {
    const size_t n = std::min(count, capacity_ - written_);
    std::memset(out_ + written_, value, n);
    written_ += n;
    return n == count;
  }
  size_t written() const { return written_; }

 private:
  uint8_t *out_;
  size_t capacity_;
  size_t written_ = 0;
};

// Runs of a marker method read "marker, count, value"; the seven-bit method
// reads "value | 0x80, count". Both keep going on a count of 0 (it writes nothing).
bool expandSevenBit(const uint8_t *in, size_t n, Output &out) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = in[i];
    if (b < 0x80) {
      if (!out.fill(b, 1)) return false;
      i += 1;
    } else {
      if (i + 1 >= n) return false;  // the count lies past the packed data
      if (!out.fill(b & 0x7F, in[i + 1])) return false;
      i += 2;
    }
  }
  return true;
}

bool expandMarker(const uint8_t *in, size_t n, Output &out) {
  if (n < 2) return false;
  const uint8_t m0 = in[0], m1 = in[1];
  size_t i = 2;
  if (m1 == 0) {
    while (i < n) {
      if (in[i] == m0) {
        if (i + 2 >= n) return false;
        if (!out.fill(in[i + 2], in[i + 1])) return false;
        i += 3;
      } else {
        if (!out.fill(in[i], 1)) return false;
        i += 1;
      }
    }
  } else {
    // A two-byte marker may start at any byte, so test every position.
    while (i < n) {
      if (i + 1 < n && in[i] == m0 && in[i + 1] == m1) {
        if (i + 3 >= n) return false;
        if (!out.fill(in[i + 3], in[i + 2])) return false;
        i += 4;
      } else {
        if (!out.fill(in[i], 1)) return false;
        i += 1;
      }
    }
  }
  return true;
}

// Calls f(value, length) for each maximal run of equal bytes.
template <typename F>
void forEachRun(const std::vector<uint8_t> &s, F f) {
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i + 1;
    while (j < s.size() && s[j] == s[i]) ++j;
    f(i, s[i], j - i);
    i = j;
  }
}

constexpr size_t kMaxCount = 255;

}  // namespace

Expansion expandClip(uint8_t method, const uint8_t *packed, size_t packedBytes, uint8_t *out,
                     size_t outCapacity) {
  Expansion e;
  if (method == Stored) {
    const size_t n = std::min(packedBytes, outCapacity);
    if (n) std::memcpy(out, packed, n);
    e.sampleBytes = n;
    e.complete = n == packedBytes;
    return e;
  }
  Output o(out, outCapacity);
  e.complete = method == SevenBitRuns ? expandSevenBit(packed, packedBytes, o)
                                      : expandMarker(packed, packedBytes, o);
  e.sampleBytes = o.written();
  return e;
}

bool packSevenBit(const std::vector<uint8_t> &samples, std::vector<uint8_t> *out) {
  out->clear();
  for (uint8_t b : samples)
    if (b >= 0x80) return false;
  forEachRun(samples, [&](size_t, uint8_t v, size_t len) {
    while (len > 0) {
      const size_t n = std::min(len, kMaxCount);
      if (n > 2) {  // a run costs 2 bytes: worth it from 3 repeats on
        out->push_back(uint8_t(v | 0x80));
        out->push_back(uint8_t(n));
      } else {
        out->insert(out->end(), n, v);
      }
      len -= n;
    }
  });
  return true;
}

std::vector<uint8_t> packOneByteMarker(const std::vector<uint8_t> &samples) {
  std::array<size_t, 256> count{};
  for (uint8_t b : samples) ++count[b];
  const uint8_t marker = uint8_t(std::min_element(count.begin(), count.end()) - count.begin());
  std::vector<uint8_t> out = {marker, 0};
  forEachRun(samples, [&](size_t, uint8_t v, size_t len) {
    while (len > 0) {
      const size_t n = std::min(len, kMaxCount);
      // A byte equal to the marker cannot stand as a literal.
      if (n > 3 || v == marker) {
        out.insert(out.end(), {marker, uint8_t(n), v});
      } else {
        out.insert(out.end(), n, v);
      }
      len -= n;
    }
  });
  return out;
}

std::vector<uint8_t> packTwoByteMarker(const std::vector<uint8_t> &samples) {
  // The marker is the pair of distinct bytes (second one not 0) that occurs
  // least often next to each other in the samples; ideally never.
  // One table for every call, put back to zeros at the end by the same walk
  // over the samples, so packing many short clips costs no 256 KB clearing each.
  static thread_local std::vector<uint32_t> pairs(65536, 0);
  for (size_t i = 0; i + 1 < samples.size(); ++i) ++pairs[(samples[i] << 8) | samples[i + 1]];
  unsigned best = 0x0001;
  for (unsigned p = 0; p < 65536; ++p) {
    const unsigned hi = p >> 8, lo = p & 0xFF;
    if (lo == 0 || hi == lo) continue;
    if (pairs[p] < pairs[best]) best = p;
    if (pairs[best] == 0) break;
  }
  for (size_t i = 0; i + 1 < samples.size(); ++i) pairs[(samples[i] << 8) | samples[i + 1]] = 0;
  const uint8_t m0 = uint8_t(best >> 8), m1 = uint8_t(best & 0xFF);
  std::vector<uint8_t> out = {m0, m1};
  auto run = [&](uint8_t v, size_t n) { out.insert(out.end(), {m0, m1, uint8_t(n), v}); };
  forEachRun(samples, [&](size_t start, uint8_t v, size_t len) {
    size_t at = start;
    while (len > 0) {
      const size_t n = std::min(len, kMaxCount);
      if (n > 4) {
        run(v, n);
      } else {
        for (size_t k = 0; k < n; ++k) {
          // A literal m0 followed by a literal m1 would read as the marker;
          // such an m0 goes out as a run of one instead. (A run after it
          // starts with m0, which differs from m1, so only literals clash.)
          const size_t j = at + k;
          if (v == m0 && j + 1 < samples.size() && samples[j + 1] == m1)
            run(v, 1);
          else
            out.push_back(v);
        }
      }
      at += n;
      len -= n;
    }
  });
  return out;
}

PackedClip packClip(const std::vector<uint8_t> &samples) {
  PackedClip best{Stored, samples};  // stored: the samples as they are
  auto consider = [&](uint8_t method, std::vector<uint8_t> &&data) {
    if (data.size() < best.data.size()) best = PackedClip{method, std::move(data)};
  };
  std::vector<uint8_t> seven;
  if (packSevenBit(samples, &seven)) consider(SevenBitRuns, std::move(seven));
  if (!samples.empty()) {
    consider(MarkerRuns, packOneByteMarker(samples));
    consider(MarkerRuns, packTwoByteMarker(samples));
  }
  return best;
}

const char *methodName(uint8_t method) {
  switch (method) {
    case Stored:
      return "stored";
    case SevenBitRuns:
      return "seven-bit runs";
    default:
      return "marker runs";
  }
}

}  // namespace owl::slb
