// SPDX-License-Identifier: GPL-3.0-or-later
// The speech engine through its request block: every result code, with
// small libraries written into a scratch data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "platform/dosfile.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"
#include "speech/slb_writer.h"
#include "speech_fixture_support.h"

namespace {

using namespace speech_test;
using owl::speechRequestBlock;

class Engine : public ::testing::Test {
 protected:
  void SetUp() override { owl::slbClose(); }
  void TearDown() override { owl::slbClose(); }

  int16_t open(const char *name) {
    speechRequestBlock().name = name;
    owl::slbOpen();
    return speechRequestBlock().result;
  }
  int16_t load(const char *name) {
    auto &rb = speechRequestBlock();
    rb.name = name;
    rb.packedSegment = packed.data();
    rb.sampleSegment = samples.data();
    owl::slbLoadClip();
    return rb.result;
  }
  // The samples of the clip last loaded.
  Bytes loaded() const {
    return Bytes(samples.begin(), samples.begin() + speechRequestBlock().sampleLength);
  }

  void writeLibrary(const std::string &file, const std::vector<owl::SlbClip> &clips) {
    dir.write(file, owl::buildSoundLibrary(clips));
  }

  ScratchDataDir dir;
  RecordingHost host;
  // Exactly the buffer size, so an overrun is an out-of-bounds write under ASan.
  std::vector<uint8_t> packed = std::vector<uint8_t>(owl::slb::kBufferBytes);
  std::vector<uint8_t> samples = std::vector<uint8_t>(owl::slb::kBufferBytes);
};

// --- Opening ---

struct OpenCase {
  const char *what;
  std::function<void(const ScratchDataDir &)> setUp;
  const char *name;
  int16_t result;
};
void PrintTo(const OpenCase &c, std::ostream *os) {
  *os << c.what;
}

Bytes validLibrary() {
  return owl::buildSoundLibrary({{"HI", {1, 2, 3}}});
}

Bytes withByte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

class EngineOpen : public Engine, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(EngineOpen, ReportsTheResult) {
  GetParam().setUp(dir);
  EXPECT_EQ(open(GetParam().name), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineOpen,
    ::testing::Values(
        OpenCase{"good", [](auto &d) { d.write("banger.slb", validLibrary()); }, "banger.slb", 0},
        OpenCase{"missing", [](auto &) {}, "banger.slb", -1},
        OpenCase{"missingfolder", [](auto &) {}, "nothere/banger.slb", 256 + 3},
        OpenCase{"folderisafile", [](auto &d) { d.write("lib", validLibrary()); }, "lib/banger.slb",
                 256 + 3},
        OpenCase{"folderinplaceoffile", [](auto &d) { d.write("banger.slb/x", {}); }, "banger.slb",
                 -1},
        OpenCase{"empty", [](auto &d) { d.write("banger.slb", {}); }, "banger.slb", -1},
        OpenCase{"21bytes",
                 [](auto &d) {
                   Bytes b = validLibrary();
                   b.resize(21);
                   d.write("banger.slb", b);
                 },
                 "banger.slb", -1},
        OpenCase{"22bytes", [](auto &d) { d.write("banger.slb", owl::buildSoundLibrary({})); },
                 "banger.slb", 0},
        // The signature is compared byte for byte, letter case included.
        OpenCase{"sigfirst",
                 [](auto &d) { d.write("banger.slb", withByte(validLibrary(), 0, 'c')); },
                 "banger.slb", -1},
        OpenCase{"sigcase",
                 [](auto &d) { d.write("banger.slb", withByte(validLibrary(), 10, 'l')); },
                 "banger.slb", -1},
        OpenCase{"sigeof",
                 [](auto &d) { d.write("banger.slb", withByte(validLibrary(), 17, 0x00)); },
                 "banger.slb", -1},
        // File names match without regard to case, in every path component.
        OpenCase{"uppercase", [](auto &d) { d.write("alphabet.slb", validLibrary()); },
                 "ALPHABET.slb", 0},
        OpenCase{"foldercase", [](auto &d) { d.write("Sounds/Banger.SLB", validLibrary()); },
                 "sounds/BANGER.slb", 0},
        OpenCase{"backslash", [](auto &d) { d.write("sounds/banger.slb", validLibrary()); },
                 "SOUNDS\\banger.slb", 0},
        OpenCase{"emptyname", [](auto &) {}, "", -1}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Engine, OpensAnAbsolutePath) {
  dir.write("banger.slb", validLibrary());
  EXPECT_EQ(open((dir.path() + "/BANGER.SLB").c_str()), 0);
  EXPECT_EQ(load("hi"), 0);
}

TEST_F(Engine, ReadOnlyLibraryOpensAndPlays) {
  // The normal case for an installed program: the data folder is read-only.
  dir.write("banger.slb", validLibrary());
  ASSERT_EQ(chmod((dir.path() + "/banger.slb").c_str(), 0444), 0);
  EXPECT_EQ(open("banger.slb"), 0);
  EXPECT_EQ(load("HI"), 0);
  EXPECT_EQ(loaded(), (Bytes{1, 2, 3}));
}

TEST_F(Engine, UnreadableLibraryIsAccessDenied) {
  dir.write("banger.slb", validLibrary());
  dir.write("readable.slb", validLibrary());
  ASSERT_EQ(chmod((dir.path() + "/banger.slb").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir.path() + "/readable.slb").c_str(), 0444), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(open("banger.slb"), 256 + 5);
    EXPECT_EQ(open("readable.slb"), 0);
    return;
  }
  // Permissions do not stop root: try as an ordinary user in a child process.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
          std::fprintf(stderr, "cannot become an ordinary user");
          std::exit(3);
        }
        std::fprintf(stderr, "unreadable %d, readable %d", open("banger.slb"),
                     open("readable.slb"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "unreadable 261, readable 0");
}

// The lowest file descriptor not in use: the next open gets it.
int nextFreeDescriptor() {
  const int fd = dup(0);
  close(fd);
  return fd;
}

TEST_F(Engine, TooManyOpenFiles) {
  dir.write("banger.slb", validLibrary());
  // With no descriptor left, the child calls no member of the fixture and
  // runs no exit handlers: the undefined-behaviour sanitizer's type checks
  // need a descriptor of their own and would report a false fault.
  EXPECT_EXIT(
      {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(nextFreeDescriptor());
        setrlimit(RLIMIT_NOFILE, &limit);
        std::fprintf(stderr, "result %d", owl::slbOpenLibrary("banger.slb"));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "result 260");
}

TEST_F(Engine, CloseOfAHandleGoneBadIsInvalidHandle) {
  dir.write("banger.slb", validLibrary());
  const int fd = nextFreeDescriptor();
  ASSERT_EQ(open("banger.slb"), 0);
  ASSERT_EQ(close(fd), 0);  // behind the engine's back
  owl::slbClose();
  EXPECT_EQ(speechRequestBlock().result, 256 + 6);
  // The library counts as closed all the same.
  EXPECT_FALSE(owl::slbLibraryOpen());
  EXPECT_EQ(load("HI"), -1);
}

// The library changes under the open engine: cut short (a parent copying a
// new one over it), made unreadable (a medium failing), then whole again.
// Each load gives the engine's error for a damaged library, never a read
// past the end, and the same open library serves again once it is whole.
TEST_F(Engine, LibraryShortenedOrUnreadableWhileOpen) {
  const Bytes hi = {9, 8, 7, 6, 5};
  writeLibrary("banger.slb", {{"HI", hi}, {"LONG", Bytes(3000, 0x5A)}});
  const std::string path = dir.path() + "/banger.slb";
  const Bytes whole = owl::buildSoundLibrary({{"HI", hi}, {"LONG", Bytes(3000, 0x5A)}});
  const int fd = nextFreeDescriptor();
  ASSERT_EQ(open("banger.slb"), 0);
  ASSERT_EQ(load("HI"), 0);

  for (const off_t length : {off_t(0), off_t(30), off_t(whole.size() - 3)}) {
    ASSERT_EQ(truncate(path.c_str(), length), 0);
    EXPECT_EQ(load("HI"), -3) << "cut to " << length;
    EXPECT_EQ(load("LONG"), -3) << "cut to " << length;
  }
  dir.write("banger.slb", whole);
  ASSERT_EQ(load("LONG"), 0);
  EXPECT_EQ(loaded(), Bytes(3000, 0x5A));

  // Reads on the engine's handle now fail, as on a medium gone bad.
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(dup2(folder, fd), fd);
  close(folder);
  EXPECT_EQ(load("HI"), -3);
  owl::slbClose();
  EXPECT_FALSE(owl::slbLibraryOpen());
}

TEST(DosErrors, HostErrorsMapOntoDosErrorNumbers) {
  const std::pair<int, int> table[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},
                                       {EACCES, 5}, {EPERM, 5},   {EROFS, 5},  {EISDIR, 5},
                                       {EBADF, 6},  {ENOMEM, 8},  {ENXIO, 21}, {EIO, 31}};
  for (auto [err, dos] : table) EXPECT_EQ(platform::dosErrorFromErrno(err), dos) << "errno " << err;
}

TEST(DosFiles, NamesThatDifferOnlyInCaseResolveTheSameWayEveryTime) {
  ScratchDataDir dir;
  dir.write("Banger.slb", {1});
  dir.write("BANGER.SLB", {2});
  std::string path;
  ASSERT_EQ(platform::resolveDosPath("banger.slb", &path), 0);
  EXPECT_EQ(path, dir.path() + "/BANGER.SLB");  // the first in byte order
  ASSERT_EQ(platform::resolveDosPath("Banger.slb", &path), 0);
  EXPECT_EQ(path, dir.path() + "/Banger.slb");  // an exact match first
  EXPECT_EQ(platform::resolveDosPath("nothere/x", &path), 3);
  EXPECT_EQ(platform::resolveDosPath("nothere", &path), 2);
  EXPECT_EQ(platform::resolveDosPath("Banger.slb/x", &path), 3);
}

TEST(DosFiles, BadHandlesAreInvalidHandles) {
  ScratchDataDir dir;
  dir.write("folder/file", {});
  int handle = -1;
  EXPECT_EQ(platform::dosOpen("folder", platform::DosAccess::Read, &handle),
            5);  // a folder is no file
  EXPECT_EQ(platform::dosOpen("FOLDER/FILE", platform::DosAccess::Read, &handle), 0);
  EXPECT_EQ(platform::dosClose(handle), 0);
  uint8_t b[4];
  uint32_t got = 99;
  EXPECT_EQ(platform::dosRead(-1, b, 4, &got), 6);
  EXPECT_EQ(platform::dosSeek(-1, 0), 6);
  EXPECT_EQ(platform::dosClose(-1), 6);
}

TEST_F(Engine, OpeningASecondLibraryClosesTheFirst) {
  writeLibrary("banger.slb", {{"HI", {1}}});
  writeLibrary("alphabet.slb", {{"A", {2}}});
  ASSERT_EQ(open("banger.slb"), 0);
  ASSERT_EQ(open("alphabet.slb"), 0);
  EXPECT_EQ(load("HI"), -3);
  EXPECT_EQ(load("A"), 0);
  EXPECT_EQ(loaded(), Bytes{2});
  // A failed open after a good one leaves no library usable either.
  EXPECT_EQ(open("missing.slb"), -1);
  EXPECT_EQ(load("A"), -1);
}

TEST_F(Engine, LoadWithoutALibraryAndCloseTwice) {
  writeLibrary("banger.slb", {{"HI", {1}}});
  EXPECT_EQ(load("HI"), -1);
  ASSERT_EQ(open("banger.slb"), 0);
  owl::slbClose();
  EXPECT_EQ(speechRequestBlock().result, 0);
  EXPECT_EQ(load("HI"), -1);
  owl::slbClose();
  EXPECT_EQ(speechRequestBlock().result, 0);
}

// --- Finding and loading clips ---

struct LoadCase {
  const char *what;
  std::function<RawLibrary()> build;
  const char *clip;
  int16_t result;
};
void PrintTo(const LoadCase &c, std::ostream *os) {
  *os << c.what;
}

class EngineLoad : public Engine, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(EngineLoad, ReportsTheResult) {
  dir.write("lib.slb", GetParam().build().bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  speechRequestBlock().sampleLength = 0xBEEF;
  EXPECT_EQ(load(GetParam().clip), GetParam().result);
  // A failed load leaves the sample length as it was.
  if (GetParam().result != 0) {
    EXPECT_EQ(speechRequestBlock().sampleLength, 0xBEEF);
  }
}

RawLibrary twoClips(uint16_t secondMarker = 0x55BB) {
  RawLibrary l;
  const uint32_t a = l.record({0x11}), b = l.record({0x22});
  l.startDirectory();
  l.entry("HI", a);
  l.entry("BYE", b, secondMarker);
  return l;
}

// A library of one clip record and its directory entry.
RawLibrary oneClip(const std::string &name, const Bytes &packed = {0x11}, uint8_t type = 1,
                   uint16_t signature = 0x55AA) {
  RawLibrary l;
  const uint32_t a = l.record(packed, 0, type, signature);
  l.startDirectory();
  l.entry(name, a);
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineLoad,
    ::testing::Values(
        LoadCase{"found", [] { return twoClips(); }, "BYE", 0},
        LoadCase{"notindirectory", [] { return twoClips(); }, "MAMA", -3},
        LoadCase{"badentrymarker", [] { return twoClips(0x55BC); }, "BYE", -3},
        LoadCase{"badmarkerbeforeclip",
                 [] {
                   RawLibrary l;
                   const uint32_t a = l.record({0x11});
                   l.startDirectory();
                   l.entry("UP", a, 0xBB55);  // bytes swapped
                   l.entry("HI", a);
                   return l;
                 },
                 "HI", -3},
        LoadCase{"recordtype2", [] { return oneClip("HI", {0x11}, 2); }, "HI", -7},
        LoadCase{"recordtype0", [] { return oneClip("HI", {0x11}, 0); }, "HI", -7},
        LoadCase{"badrecordsignature", [] { return oneClip("HI", {0x11}, 1, 0x55AB); }, "HI", -3},
        LoadCase{"lowercaseentry", [] { return oneClip("hi"); }, "hi", -3},
        LoadCase{"emptydirectory",
                 [] {
                   RawLibrary l;
                   l.record({0x11});
                   l.startDirectory();
                   return l;
                 },
                 "HI", -3},
        LoadCase{"directoryendsinname",
                 [] {
                   RawLibrary l = twoClips();
                   l.bytes.resize(l.bytes.size() - 6);  // BYE cut inside its name
                   return l;
                 },
                 "BYE", -3},
        LoadCase{"directoryendsinposition",
                 [] {
                   RawLibrary l = twoClips();
                   l.bytes.pop_back();
                   return l;
                 },
                 "BYE", -3},
        LoadCase{"twostraybytes",
                 [] {
                   RawLibrary l = twoClips();
                   l.bytes.insert(l.bytes.end(), {0xBB, 0x55});
                   return l;
                 },
                 "MAMA", -3},
        LoadCase{"directorypastend",
                 [] {
                   RawLibrary l = twoClips();
                   l.bytes[18] = 0xFF;
                   l.bytes[19] = 0xFF;
                   return l;
                 },
                 "HI", -3},
        LoadCase{"recordpastend",
                 [] {
                   RawLibrary l;
                   l.startDirectory();
                   l.entry("HI", 0x7FFFFFF0);
                   return l;
                 },
                 "HI", -3},
        LoadCase{"recordheadcut",
                 [] {
                   // The directory first (its one entry matches), then a
                   // record whose head ends inside its packed length.
                   RawLibrary l;
                   l.startDirectory();
                   l.entry("HI", 22 + 9);
                   l.record({});
                   l.bytes.resize(22 + 9 + 9);
                   return l;
                 },
                 "HI", -3},
        LoadCase{"packeddatashort",
                 [] {
                   // The file ends one byte short of the packed data.
                   RawLibrary l;
                   l.startDirectory();
                   l.entry("HI", 22 + 9);
                   l.recordClaiming(100, Bytes(99, 0x33));
                   return l;
                 },
                 "HI", -3},
        LoadCase{"packedlength65535",
                 [] {
                   RawLibrary l;
                   const uint32_t a = l.recordClaiming(65535, Bytes(65535, 0x33));
                   l.startDirectory();
                   l.entry("HI", a);
                   return l;
                 },
                 "HI", -3},
        LoadCase{"packedlength65534", [] { return oneClip("HI", Bytes(65534, 0x33)); }, "HI", 0},
        LoadCase{"emptyrequest", [] { return oneClip(""); }, "", -3}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Engine, DirectoryBeforeTheRecords) {
  // Records and directory may lie anywhere: here the directory comes first.
  RawLibrary l;
  l.startDirectory();
  const size_t entryAt = l.size();
  l.entry("HI", 0);
  const uint32_t a = l.record({0x42, 0x43});
  for (int i = 0; i < 4; ++i) l.bytes[entryAt + 5 + i] = uint8_t(a >> (8 * i));
  // The directory runs to the end of the file, so the record must not be
  // read as entries: only the first entry is reached before the match.
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  EXPECT_EQ(load("HI"), 0);
  EXPECT_EQ(loaded(), (Bytes{0x42, 0x43}));
}

TEST_F(Engine, NameMatching) {
  const std::string forty(40, 'N'), fortyOne(41, 'N');
  RawLibrary l;
  const uint32_t first = l.record({1}), second = l.record({2}), longer = l.record({3}),
                 cut = l.record({4});
  l.startDirectory();
  l.entry(fortyOne, longer);  // never found, but skipped correctly
  l.entry("BYE", first);
  l.entry("BYE", second);  // a later entry of the same name is never reached
  l.entry(forty, cut);
  l.entry("A-1", second);  // bytes other than a..z are compared as they are
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);

  const struct {
    std::string request;
    int16_t result;
    uint8_t sample;
  } cases[] = {
      {"bye", 0, 1},
      {"BYE", 0, 1},
      {"ByE", 0, 1},
      {forty, 0, 4},
      {std::string(40, 'n'), 0, 4},
      {std::string(50, 'n'), 0, 4},  // cut to 40 before the search
      {"a-1", 0, 2},
      {"BYE ", -3, 0},
      {"BY", -3, 0},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(load(c.request.c_str()), c.result) << c.request;
    if (c.result == 0) {
      EXPECT_EQ(loaded(), Bytes{c.sample}) << c.request;
    }
  }
}

// --- The directory window ---

// A directory whose entry `target` starts at directory offset `entryAt`,
// after filler entries, then more filler behind it. Every record is one
// sample byte naming its entry.
struct Straddle {
  const char *what;
  size_t entryAt;
  size_t nameLength;
};
void PrintTo(const Straddle &c, std::ostream *os) {
  *os << c.what;
}

class EngineWindow : public Engine, public ::testing::WithParamInterface<Straddle> {};

TEST_P(EngineWindow, EntryAcrossTheFirstRefillIsReadWhole) {
  RawLibrary l;
  const uint32_t fillerRecord = l.record({0xEE}), targetRecord = l.record({0x77});
  l.startDirectory();
  const size_t dirAt = l.size();
  auto fill = [&](size_t until) {
    int k = 0;
    while (l.size() - dirAt < until) {
      const size_t room = until - (l.size() - dirAt);
      // Filler entries of 47 bytes, the last one sized to land exactly.
      const size_t n = room - 7 >= 47 ? 40 : room - 7;
      std::string name = "F" + std::to_string(k++);
      name.resize(n, 'X');
      l.entry(name, fillerRecord);
    }
  };
  fill(GetParam().entryAt);
  std::string target(GetParam().nameLength, 'T');
  l.entry(target, targetRecord);
  fill(l.size() - dirAt + 9000);
  l.entry("LAST", targetRecord);
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  EXPECT_EQ(load(target.c_str()), 0);
  EXPECT_EQ(loaded(), Bytes{0x77});
  EXPECT_EQ(load("LAST"), 0);
  EXPECT_EQ(loaded(), Bytes{0x77});
  EXPECT_EQ(load("NOTTHERE"), -3);
}

// The first window holds directory bytes 0 to 3,999.
INSTANTIATE_TEST_SUITE_P(
    AtOffset4000, EngineWindow,
    ::testing::Values(Straddle{"marker", 3999, 6},        // 1 marker byte in the window
                      Straddle{"namelength", 3998, 6},    // the marker in, the length out
                      Straddle{"name", 3980, 30},         // the name across
                      Straddle{"position", 3989, 6},      // position bytes 3998..4001
                      Straddle{"positionlast", 3988, 6},  // the last position byte out
                      Straddle{"exact", 3991, 2}),        // the entry ends at 4000
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Engine, LongDirectoryOfRandomNamesIsSearchedToItsEnd) {
  // About 300 entries (some 45 KB of directory) with name lengths from 1 to
  // 255: entries straddle every refill in every possible way.
  std::mt19937 rng(7);
  RawLibrary l;
  std::vector<std::pair<std::string, uint32_t>> clips;
  for (int i = 0; i < 300; ++i) {
    const size_t n = 2 + rng() % 254;
    // Two letters that number the entry keep every name distinct.
    std::string name = {char('A' + i % 26), char('A' + i / 26)};
    while (name.size() < n) name += char('A' + rng() % 26);
    name.resize(n);
    clips.push_back({name, l.record({uint8_t(i), uint8_t(i >> 8)})});
  }
  l.startDirectory();
  for (const auto &[name, at] : clips) l.entry(name, at);
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  int findable = 0;
  for (size_t i = 0; i < clips.size(); ++i) {
    const std::string &name = clips[i].first;
    const int16_t r = load(name.c_str());
    if (name.size() <= 40) {
      ++findable;
      ASSERT_EQ(r, 0) << name;
      EXPECT_EQ(loaded(), (Bytes{uint8_t(i), uint8_t(i >> 8)})) << name;
    } else {
      // Cut to 40 characters, the request matches no entry.
      EXPECT_EQ(r, -3) << name;
    }
  }
  EXPECT_GT(findable, 20);
}

// The directory is read once at open, in chunks far larger than the window:
// 20,000 names, each given twice (the first entry wins), between entries
// the lookup passes over (names of 41 to 255 characters, lower case), so
// that entries straddle the chunk boundaries at every offset; then an entry
// without its marker, behind which nothing is found.
TEST_F(Engine, ADirectoryOfThousandsOfEntriesKeepsEveryLookupRule) {
  std::mt19937 rng(11);
  RawLibrary l;
  constexpr int kNames = 20000;
  std::vector<uint32_t> first, second;
  for (int i = 0; i < kNames; ++i) {
    first.push_back(l.record({uint8_t(i), uint8_t(i >> 8)}));
    second.push_back(l.record({0xEE}));
  }
  const uint32_t after = l.record({0x77});
  l.startDirectory();
  for (int i = 0; i < kNames; ++i) {
    l.entry("N" + std::to_string(i), first[size_t(i)]);
    l.entry(std::string(41 + rng() % 215, 'X'), second[size_t(i)]);
    l.entry("n" + std::to_string(i), second[size_t(i)]);
  }
  for (int i = 0; i < kNames; ++i) l.entry("N" + std::to_string(i), second[size_t(i)]);
  l.entry("AFTER", after, 0x55BC);
  l.entry("LAST", after);
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "n" + std::to_string(i);  // asked in lower case
    ASSERT_EQ(load(name.c_str()), 0) << name;
    ASSERT_EQ(loaded(), (Bytes{uint8_t(i), uint8_t(i >> 8)})) << name;
  }
  EXPECT_EQ(load("AFTER"), -3);
  EXPECT_EQ(load("LAST"), -3);
  EXPECT_EQ(load(std::string(41, 'X').c_str()), -3);
}

// --- Expansion inside the engine ---

TEST_F(Engine, PacksOfEveryMethodExpandIntoTheSampleBuffer) {
  RawLibrary l;
  const uint32_t seven = l.record({0x12, 0x85, 0x03, 0x7F}, 1),
                 one = l.record({0xE5, 0x00, 0x10, 0xE5, 0x04, 0xFF, 0x20}, 2),
                 two = l.record({0xE5, 0xE6, 0xE5, 0x07, 0xE5, 0xE6, 0x03, 0x00}, 2),
                 empty = l.record({}, 0);
  l.startDirectory();
  l.entry("SEVEN", seven);
  l.entry("ONE", one);
  l.entry("TWO", two);
  l.entry("EMPTY", empty);
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  ASSERT_EQ(load("seven"), 0);
  EXPECT_EQ(loaded(), (Bytes{0x12, 0x05, 0x05, 0x05, 0x7F}));
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{0x12, 0x85, 0x03, 0x7F}));
  ASSERT_EQ(load("one"), 0);
  EXPECT_EQ(loaded(), (Bytes{0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x20}));
  ASSERT_EQ(load("two"), 0);
  EXPECT_EQ(loaded(), (Bytes{0xE5, 0x07, 0x00, 0x00, 0x00}));
  ASSERT_EQ(load("empty"), 0);
  EXPECT_EQ(speechRequestBlock().sampleLength, 0);
}

TEST_F(Engine, MalformedPackedDataPlaysUpToTheFault) {
  RawLibrary l;
  Bytes tooLong = {0x77, 0x00};
  for (int i = 0; i < 300; ++i) tooLong.insert(tooLong.end(), {0x77, 0xFF, 0xA5});  // 76,500 bytes
  const uint32_t cutRun = l.record({0x12, 0x13, 0x85}, 1), overflow = l.record(tooLong, 9);
  l.startDirectory();
  l.entry("CUT", cutRun);
  l.entry("LONG", overflow);
  dir.write("lib.slb", l.bytes);
  ASSERT_EQ(open("lib.slb"), 0);
  ASSERT_EQ(load("CUT"), 0);
  EXPECT_EQ(loaded(), (Bytes{0x12, 0x13}));
  ASSERT_EQ(load("LONG"), 0);
  EXPECT_EQ(speechRequestBlock().sampleLength, 65534);
  EXPECT_EQ(loaded(), Bytes(65534, 0xA5));
}

TEST_F(Engine, PlayHandsTheSamplesToTheHost) {
  writeLibrary("lib.slb", {{"HI", {0xA5, 0x01, 0x80}}, {"NONE", {}}});
  ASSERT_EQ(open("lib.slb"), 0);
  ASSERT_EQ(load("HI"), 0);
  owl::slbPlay();
  ASSERT_EQ(load("NONE"), 0);
  owl::slbPlay();
  ASSERT_EQ(host->played.size(), 2u);
  EXPECT_EQ(host->played[0], (Bytes{0xA5, 0x01, 0x80}));
  EXPECT_TRUE(host->played[1].empty());
}

}  // namespace
