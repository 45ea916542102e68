// SPDX-License-Identifier: GPL-3.0-or-later
// Sound library format: name matching, expansion of the three packing
// methods (with malformed data), the packer and the library writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "speech/slb_format.h"
#include "speech/slb_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace owl;

Bytes expandAll(uint8_t method, const Bytes &packed, bool *complete = nullptr,
                size_t capacity = slb::kBufferBytes) {
  // Exactly the capacity, so a write past it is an out-of-bounds write under ASan.
  std::vector<uint8_t> out(capacity);
  const slb::Expansion e =
      slb::expandClip(method, packed.data(), packed.size(), out.data(), capacity);
  if (complete) *complete = e.complete;
  out.resize(e.sampleBytes);
  return out;
}

TEST(SlbLookupName, CutsAt40AndUpperCasesOnlyAtoZ) {
  EXPECT_EQ(slb::lookupName("thankyou"), "THANKYOU");
  EXPECT_EQ(slb::lookupName("Waytogo"), "WAYTOGO");
  // Bytes outside a..z stay as they are (including accented and high bytes).
  EXPECT_EQ(slb::lookupName("a-z{}\xe9\x7f"), "A-Z{}\xe9\x7f");
  const std::string fifty(50, 'q');
  EXPECT_EQ(slb::lookupName(fifty.c_str()), std::string(40, 'Q'));
  EXPECT_EQ(slb::lookupName(""), "");
}

struct ExpandCase {
  const char *what;
  uint8_t method;
  Bytes packed;
  Bytes samples;
};
void PrintTo(const ExpandCase &c, std::ostream *os) {
  *os << c.what;
}

class SlbExpandWellFormed : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(SlbExpandWellFormed, ExpandsToTheSamples) {
  bool complete = false;
  EXPECT_EQ(expandAll(GetParam().method, GetParam().packed, &complete), GetParam().samples);
  EXPECT_TRUE(complete);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SlbExpandWellFormed,
    ::testing::Values(
        // The three worked examples of the format.
        ExpandCase{"sevenbit", 1, {0x12, 0x85, 0x03, 0x7F}, {0x12, 0x05, 0x05, 0x05, 0x7F}},
        ExpandCase{"onebyte",
                   2,
                   {0xE5, 0x00, 0x10, 0xE5, 0x04, 0xFF, 0x20},
                   {0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x20}},
        ExpandCase{"twobyte",
                   2,
                   {0xE5, 0xE6, 0xE5, 0x07, 0xE5, 0xE6, 0x03, 0x00},
                   {0xE5, 0x07, 0x00, 0x00, 0x00}},
        // Count 0 writes nothing, in both run formats.
        ExpandCase{"sevenbitcount0", 1, {0x01, 0x85, 0x00, 0x02}, {0x01, 0x02}},
        ExpandCase{"onebytecount0", 2, {0x33, 0x00, 0x01, 0x33, 0x00, 0x44, 0x02}, {0x01, 0x02}},
        ExpandCase{"twobytecount0", 7, {0x33, 0x34, 0x33, 0x34, 0x00, 0x44, 0x09}, {0x09}},
        // Any method number from 2 up is the marker method.
        ExpandCase{"method255", 255, {0x00, 0x00, 0x00, 0x02, 0xAB}, {0xAB, 0xAB}},
        // A trailing first marker byte with nothing after it is a literal.
        ExpandCase{"twobytetrailing", 2, {0x90, 0x91, 0x01, 0x90}, {0x01, 0x90}},
        // A 0x80 literal is impossible under method 1: 0x80 opens a run of value 0.
        ExpandCase{"sevenbitvalue0", 1, {0x80, 0x03}, {0x00, 0x00, 0x00}},
        ExpandCase{"storedempty", 0, {}, {}},
        ExpandCase{"stored", 0, {0xE5, 0x00, 0xFF}, {0xE5, 0x00, 0xFF}},
        ExpandCase{"sevenbitempty", 1, {}, {}}, ExpandCase{"markeronly", 2, {0xE5, 0x00}, {}}),
    [](const auto &info) { return std::string(info.param.what); });

// Malformed data: expansion stops at the fault, keeps what it wrote before
// it, reports the clip as incomplete, and never touches memory past either buffer.
class SlbExpandMalformed : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(SlbExpandMalformed, StopsAtTheFault) {
  // Packed bytes in a buffer of exactly P bytes, so a read past them is caught by ASan.
  const Bytes &p = GetParam().packed;
  std::unique_ptr<uint8_t[]> in(new uint8_t[p.size() ? p.size() : 1]);
  if (!p.empty()) std::memcpy(in.get(), p.data(), p.size());
  std::vector<uint8_t> out(slb::kBufferBytes);
  const slb::Expansion e = slb::expandClip(GetParam().method, in.get(), p.size(), out.data());
  EXPECT_FALSE(e.complete);
  out.resize(e.sampleBytes);
  EXPECT_EQ(out, GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Truncated, SlbExpandMalformed,
    ::testing::Values(ExpandCase{"sevenbitnocount", 1, {0x12, 0x85}, {0x12}},
                      ExpandCase{"onebytenovalue", 2, {0xE5, 0x00, 0x10, 0xE5, 0x04}, {0x10}},
                      ExpandCase{"onebytenocount", 2, {0xE5, 0x00, 0x10, 0xE5}, {0x10}},
                      ExpandCase{"twobytenovalue", 2, {0xE5, 0xE6, 0x10, 0xE5, 0xE6, 0x03}, {0x10}},
                      ExpandCase{"twobytenocount", 2, {0xE5, 0xE6, 0xE5, 0xE6}, {}},
                      ExpandCase{"markershort", 2, {0xE5}, {}},
                      ExpandCase{"markerempty", 3, {}, {}}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(SlbExpandBounds, RunsPastTheBufferAreCutAtItsEnd) {
  // 257 runs of 255 bytes want 65,535 bytes: one more than the buffer holds.
  Bytes seven, marker = {0x77, 0x00};
  for (int i = 0; i < 257; ++i) {
    seven.insert(seven.end(), {0x81, 0xFF});
    marker.insert(marker.end(), {0x77, 0xFF, 0xA5});
  }
  for (auto [method, packed] : {std::pair{uint8_t(1), seven}, std::pair{uint8_t(2), marker}}) {
    bool complete = true;
    const Bytes out = expandAll(method, packed, &complete);
    EXPECT_FALSE(complete);
    ASSERT_EQ(out.size(), slb::kBufferBytes);
  }
  // Exactly a full buffer is fine.
  Bytes full = {0x77, 0x00};
  for (int i = 0; i < 257; ++i)
    full.insert(full.end(), {0x77, uint8_t(i == 256 ? 254 : 255), 0x11});
  bool complete = false;
  EXPECT_EQ(expandAll(2, full, &complete).size(), slb::kBufferBytes);
  EXPECT_TRUE(complete);
}

TEST(SlbExpandBounds, SmallCapacityCutsLiteralsAndStoredData) {
  bool complete = true;
  EXPECT_EQ(expandAll(0, {1, 2, 3, 4, 5}, &complete, 3), (Bytes{1, 2, 3}));
  EXPECT_FALSE(complete);
  EXPECT_EQ(expandAll(1, {1, 2, 3, 4, 5}, &complete, 4), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(complete);
  EXPECT_EQ(expandAll(2, {0xEE, 0xEF, 1, 2, 3}, &complete, 2), (Bytes{1, 2}));
  EXPECT_FALSE(complete);
}

// --- Packing ---

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &x : b) x = uint8_t(rng());
  return b;
}

// 1-bit speech as the encoder makes it: levels that hold for a few ticks,
// silence as long runs of 0x00 or alternating patterns.
Bytes speechLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  int level = 0;
  while (b.size() < n) {
    if (rng() % 50 == 0) {
      b.insert(b.end(), std::min<size_t>(n - b.size(), 100 + rng() % 600), rng() % 2 ? 0x00 : 0x55);
      continue;
    }
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (rng() % 4 == 0) level ^= 1;
      byte = uint8_t(byte << 1 | level);
    }
    b.push_back(byte);
  }
  return b;
}

// Every pair of byte values next to each other at least once, so no
// two-byte marker can be free of clashes with literal data.
Bytes allPairs() {
  Bytes b;
  // de Bruijn sequence over 256 symbols, order 2 (Lyndon words).
  std::vector<int> a(3, 0);
  std::function<void(int, int)> db = [&](int t, int p) {
    if (t > 2) {
      if (2 % p == 0)
        for (int j = 1; j <= p; ++j) b.push_back(uint8_t(a[j]));
    } else {
      a[t] = a[t - p];
      db(t + 1, p);
      for (int j = a[t - p] + 1; j < 256; ++j) {
        a[t] = j;
        db(t + 1, t);
      }
    }
  };
  db(1, 1);
  // The sequence runs 00 00 01 .. FF FF; dropping its first and last byte
  // loses only the pairs 00 00 and FF FF, which no marker may be anyway.
  b.erase(b.begin());
  b.resize(slb::kBufferBytes);
  return b;
}

void expectRoundTrip(const Bytes &samples, uint8_t method, const Bytes &packed) {
  bool complete = false;
  EXPECT_EQ(expandAll(method, packed, &complete), samples);
  EXPECT_TRUE(complete);
}

struct PackCase {
  const char *what;
  Bytes samples;
};
void PrintTo(const PackCase &c, std::ostream *os) {
  *os << c.what;
}

class SlbPackRoundTrip : public ::testing::TestWithParam<PackCase> {};

TEST_P(SlbPackRoundTrip, EveryPackerRoundTripsAndTheSmallestIsChosen) {
  const Bytes &s = GetParam().samples;
  const Bytes one = slb::packOneByteMarker(s), two = slb::packTwoByteMarker(s);
  expectRoundTrip(s, 0, s);
  expectRoundTrip(s, 2, one);
  expectRoundTrip(s, 2, two);
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(one[1], 0);
  ASSERT_GE(two.size(), 2u);
  EXPECT_NE(two[1], 0);
  size_t smallest = std::min({s.size(), one.size(), two.size()});
  Bytes seven;
  const bool sevenOk = slb::packSevenBit(s, &seven);
  EXPECT_EQ(sevenOk, std::all_of(s.begin(), s.end(), [](uint8_t b) { return b < 0x80; }));
  if (sevenOk) {
    expectRoundTrip(s, 1, seven);
    smallest = std::min(smallest, seven.size());
  }
  const slb::PackedClip chosen = slb::packClip(s);
  EXPECT_EQ(chosen.data.size(), smallest);
  expectRoundTrip(s, chosen.method, chosen.data);
}

INSTANTIATE_TEST_SUITE_P(Data, SlbPackRoundTrip,
                         ::testing::Values(PackCase{"random", randomBytes(5000, 1)},
                                           PackCase{"randomfull",
                                                    randomBytes(slb::kBufferBytes, 2)},
                                           PackCase{"speech", speechLike(20000, 3)},
                                           PackCase{"speechfull", speechLike(slb::kBufferBytes, 4)},
                                           PackCase{"sevenbitdata",
                                                    [] {
                                                      Bytes b = speechLike(8000, 5);
                                                      for (auto &x : b) x &= 0x7F;
                                                      return b;
                                                    }()},
                                           PackCase{"allpairs", allPairs()},
                                           PackCase{"longruns",
                                                    [] {
                                                      Bytes b(1000, 0xFF);
                                                      b.insert(b.end(), 600, 0x00);
                                                      b.insert(b.end(), 3, 0xAB);
                                                      b.insert(b.end(), 4, 0xCD);
                                                      b.insert(b.end(), 5, 0xEF);
                                                      return b;
                                                    }()},
                                           PackCase{"single", {0x42}},
                                           PackCase{"every value once",
                                                    [] {
                                                      Bytes b;
                                                      for (int v = 0; v < 256; ++v)
                                                        b.push_back(uint8_t(v));
                                                      return b;
                                                    }()}),
                         [](const auto &info) {
                           std::string n = info.param.what;
                           std::erase(n, ' ');
                           return n;
                         });

TEST(SlbPack, AllPairsDataLeavesNoClashFreeTwoByteMarker) {
  // Guards the fixture above: the two-byte packer must meet literal clashes there.
  const Bytes b = allPairs();
  std::vector<int> seen(65536, 0);
  for (size_t i = 0; i + 1 < b.size(); ++i) seen[b[i] << 8 | b[i + 1]] = 1;
  int freeMarkers = 0;
  for (int p = 0; p < 65536; ++p)
    if ((p & 0xFF) != 0 && (p >> 8) != (p & 0xFF) && !seen[p]) ++freeMarkers;
  EXPECT_EQ(freeMarkers, 0);
}

TEST(SlbPack, ChoosesTheMethodThatFitsTheData) {
  // Long runs of low bytes: seven-bit run-length (2 bytes a run).
  EXPECT_EQ(slb::packClip(Bytes(1000, 0x05)).method, slb::SevenBitRuns);
  // No runs at all: stored, as every run-length method adds bytes.
  EXPECT_EQ(slb::packClip(randomBytes(300, 9)).method, slb::Stored);
  EXPECT_EQ(slb::packClip({}).method, slb::Stored);
  // Runs of high bytes with a byte value left unused: one-byte marker.
  Bytes high(1000, 0xFF);
  high.insert(high.end(), 1000, 0x80);
  const slb::PackedClip one = slb::packClip(high);
  EXPECT_EQ(one.method, slb::MarkerRuns);
  EXPECT_EQ(one.data[1], 0);
  EXPECT_EQ(one.data.size(), 2u + 8 * 3);  // four runs of at most 255 for each value
  // Every byte value frequent as a literal, few runs: a one-byte marker
  // would cost 2 extra bytes per literal equal to it, so the pair wins.
  Bytes mixed;
  for (int k = 0; k < 100; ++k)
    for (int v = 0; v < 256; ++v) mixed.push_back(uint8_t(v * 7));
  mixed.insert(mixed.end(), 255 * 10, 0x3C);
  const slb::PackedClip two = slb::packClip(mixed);
  EXPECT_EQ(two.method, slb::MarkerRuns);
  EXPECT_NE(two.data[1], 0);
  EXPECT_EQ(two.data.size(), 2u + 25600 + 10 * 4);
}

TEST(SlbPack, OneByteMarkerPacksSampleBytesEqualToItAsRunsOfOne) {
  // Byte 0x00 is the least frequent value here (every value occurs, 0x00 once).
  Bytes s;
  for (int v = 1; v < 256; ++v) s.insert(s.end(), {uint8_t(v), uint8_t(v)});
  s.push_back(0x00);
  const Bytes p = slb::packOneByteMarker(s);
  ASSERT_EQ(p[0], 0x00);
  EXPECT_EQ(Bytes(p.end() - 3, p.end()), (Bytes{0x00, 0x01, 0x00}));
  EXPECT_EQ(p.size(), 2 + 255 * 2 + 3u);
}

// --- Library writer ---

TEST(SlbWriter, WritesHeaderRecordsAndDirectory) {
  const Bytes hi = {0x12, 0x34, 0x56};
  const Bytes quiet(600, 0x00);
  const Bytes file = buildSoundLibrary({{"hi", hi}, {"QUIET", quiet}});
  const char *sig = "Corvaline Library\x1A";
  ASSERT_GT(file.size(), 22u);
  EXPECT_EQ(std::memcmp(file.data(), sig, 18), 0);
  const uint32_t dir = slb::readU32(&file[18]);

  struct Entry {
    std::string name;
    uint32_t position;
  };
  std::vector<Entry> entries;
  for (size_t at = dir; at < file.size();) {
    ASSERT_LE(at + 3, file.size());
    EXPECT_EQ(file[at], 0xBB);
    EXPECT_EQ(file[at + 1], 0x55);
    const size_t n = file[at + 2];
    ASSERT_LE(at + 3 + n + 4, file.size());
    entries.push_back({std::string(file.begin() + at + 3, file.begin() + at + 3 + n),
                       slb::readU32(&file[at + 3 + n])});
    at += 3 + n + 4;
  }
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "HI");  // names are stored upper-cased
  EXPECT_EQ(entries[1].name, "QUIET");

  for (size_t i = 0; i < 2; ++i) {
    const uint8_t *r = &file[entries[i].position];
    EXPECT_EQ(slb::readU32(r), 0u);
    EXPECT_EQ(r[4], 0xAA);
    EXPECT_EQ(r[5], 0x55);
    EXPECT_EQ(r[6], 1);
    EXPECT_EQ(slb::readU16(r + 10), 0u);
    const uint16_t p = slb::readU16(r + 8);
    ASSERT_LE(entries[i].position + 12 + p, dir);
    const Bytes packed(r + 12, r + 12 + p);
    expectRoundTrip(i == 0 ? hi : quiet, r[7], packed);
  }
  // The second clip is all zeros: seven-bit runs, 3 runs of 2 bytes.
  EXPECT_EQ(file[entries[1].position + 7], 1);
  EXPECT_EQ(slb::readU16(&file[entries[1].position + 8]), 6);
}

TEST(SlbWriter, RejectsWhatTheFormatCannotHold) {
  EXPECT_THROW(buildSoundLibrary({{std::string(256, 'A'), {}}}), std::invalid_argument);
  EXPECT_THROW(buildSoundLibrary({{"BIG", Bytes(slb::kBufferBytes + 1)}}), std::invalid_argument);
  EXPECT_NO_THROW(buildSoundLibrary({{std::string(255, 'A'), Bytes(slb::kBufferBytes, 0xAA)}}));
  // An empty library is a header whose directory starts at the end of the file.
  const Bytes empty = buildSoundLibrary({});
  ASSERT_EQ(empty.size(), 22u);
  EXPECT_EQ(slb::readU32(&empty[18]), 22u);
}

}  // namespace
