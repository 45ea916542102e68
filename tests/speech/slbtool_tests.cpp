// SPDX-License-Identifier: GPL-3.0-or-later
// slbtool, run as a program: the shipped libraries pass its check, and its
// four commands on small libraries made here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dosfile.h"
#include "platform/process.h"
#include "platform/wav_file.h"
#include "speech/clip_catalog.h"
#include "speech/slb_engine.h"
#include "speech/slb_format.h"
#include "speech/slb_reader.h"
#include "speech/slb_writer.h"
#include "speech/speech.h"
#include "speech_fixture_support.h"

namespace fs = std::filesystem;

namespace {

using namespace speech_test;

constexpr size_t kSlbHeaderBytes = 22;

// The time and memory bounds hold for an optimised build; a debug build or
// one under the sanitizers (whose shadow memory and checks cost both) is
// judged on what the tool says and does only.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool kMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif
#else
constexpr bool kMeasured = true;
#endif

// The build folder: the test program lives in its tests/ folder.
fs::path buildDir() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

fs::path sourceDir() {
  std::ifstream cache(buildDir() / "CMakeCache.txt");
  for (std::string line; std::getline(cache, line);)
    if (line.rfind("CMAKE_HOME_DIRECTORY:INTERNAL=", 0) == 0)
      return line.substr(line.find('=') + 1);
  return {};
}

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and standard error
};

std::string quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Slbtool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = (buildDir() / "slbtool").string();
    if (!fs::exists(tool)) GTEST_SKIP() << "slbtool is not built (target slbtool)";
  }
  ToolRun run(const std::vector<std::string> &args) {
    const std::string out = dir.path() + "/.output";
    std::string cmd = "cd " + quote(dir.path()) + " && " + quote(tool);
    for (const auto &a : args) cmd += " " + quote(a);
    cmd += " > " + quote(out) + " 2>&1";
    const int raw = std::system(cmd.c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  // The tool run directly (no shell), with its own peak memory and processor
  // time read from the process: figures a loaded machine cannot inflate.
  struct Measured {
    int status = -1;
    std::string output;
    long peakKb = 0;
    double cpuSeconds = 0;
  };
  Measured measure(const std::vector<std::string> &args) {
    const std::string out = dir.path() + "/.measured";
    // The child's peak starts from this process's size at the fork.
    malloc_trim(0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      alarm(60);  // a tool that hangs ends here, not at the test's time limit
      std::vector<char *> argv{const_cast<char *>(tool.c_str())};
      for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
    int raw = 0;
    struct rusage use {};
    wait4(pid, &raw, 0, &use);
    Measured m;
    m.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    m.peakKb = use.ru_maxrss;
    m.cpuSeconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    std::ifstream in(out);
    m.output.assign(std::istreambuf_iterator<char>(in), {});
    return m;
  }
  std::string tool;
  ScratchDataDir dir;
};

TEST_F(Slbtool, ShippedLibrariesHoldEveryClipTheProgramSays) {
  const fs::path data = sourceDir() / "data";
  ASSERT_TRUE(fs::exists(data / "banger.slb")) << data;
  const ToolRun r = run({"check", data.string()});
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Slbtool, UsageErrorsExitWith2) {
  for (const auto &args : std::vector<std::vector<std::string>>{{},
                                                                {"list"},
                                                                {"list", "a", "b"},
                                                                {"play", "x"},
                                                                {"extract", "a", "b"},
                                                                {"pack", "a"},
                                                                {"check"}}) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.output.find("usage: slbtool"), std::string::npos);
  }
}

TEST_F(Slbtool, CheckNamesWhatIsMissingOrBroken) {
  // banger.slb lacks OFF; abcsong.slb holds a song whose data is cut short;
  // alphabet.slb is not there at all.
  std::vector<owl::SlbClip> banger;
  for (const auto &name : owl::clipCatalog()[0].clips)
    if (name != "OFF") banger.push_back({name, Bytes(64, 0xAA)});
  dir.write("lib/banger.slb", owl::buildSoundLibrary(banger));
  RawLibrary song;
  const uint32_t at = song.record({0x12, 0x85}, 1);
  song.startDirectory();
  song.entry("ABCSONG", at);
  dir.write("lib/ABCSONG.SLB", song.bytes);  // any letter case will do, as for the program

  const ToolRun r = run({"check", "lib"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("banger.slb: OFF: clip not found"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("abcsong.slb: ABCSONG: malformed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("alphabet.slb: not a sound library, or missing (-1)"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("banger.slb: THANKYOU"), std::string::npos) << r.output;
}

TEST_F(Slbtool, ListShowsEveryEntry) {
  RawLibrary l;
  const uint32_t a = l.record(Bytes(2072, 0x00)), b = l.record({0x81, 0x10}, 1);
  l.startDirectory();
  l.entry("SECOND", a);
  l.entry("quiet", b);
  dir.write("x.slb", l.bytes);
  const ToolRun r = run({"list", "x.slb"});
  std::istringstream lines(r.output);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // name, method, packed bytes, sample bytes, seconds (2,072 bytes: 1.000 s)
  std::istringstream f(first);
  std::string name, method, methodWords1, methodWords2;
  size_t packed = 0, samples = 0;
  double seconds = 0;
  f >> name >> method >> methodWords1 >> packed >> samples >> seconds;
  EXPECT_EQ(name, "SECOND");
  EXPECT_EQ(method, "0");
  EXPECT_EQ(packed, 2072u);
  EXPECT_EQ(samples, 2072u);
  EXPECT_NEAR(seconds, 1.000, 0.0005);
  EXPECT_NE(second.find("quiet"), std::string::npos);
  EXPECT_NE(second.find("never found"), std::string::npos) << second;
  EXPECT_EQ(r.status, 1) << "a listing that shows a problem says so in its status";

  EXPECT_EQ(run({"list", "missing.slb"}).status, 1);
  dir.write("bad.slb", Bytes(30, 0x00));
  EXPECT_EQ(run({"list", "bad.slb"}).status, 1);
}

TEST_F(Slbtool, ExtractWritesTheClipAsHeard) {
  Bytes clip;
  for (int i = 0; i < 2072; ++i)
    clip.push_back(i % 8 < 4 ? 0xFF : 0x00);  // a 518 Hz square wave, 1 s
  dir.write("Sounds/x.slb", owl::buildSoundLibrary({{"TONE", clip}}));
  const ToolRun r = run({"extract", "sounds/X.SLB", "tone", "tone.wav"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<int16_t> pcm;
  int rate = 0;
  ASSERT_TRUE(platform::readWav16Mono(dir.path() + "/tone.wav", &pcm, &rate));
  EXPECT_EQ(rate, 48000);
  // The whole second is there (and a short tail after it).
  EXPECT_GE(pcm.size(), 48000u);
  EXPECT_LE(pcm.size(), 48000u + 48000 / 10);
  // It is loud in the middle of the clip.
  int peak = 0;
  for (size_t i = 20000; i < 28000; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
  EXPECT_GT(peak, 8000);

  const ToolRun missing = run({"extract", "sounds/x.slb", "NOTTHERE", "n.wav"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("(-3)"), std::string::npos) << missing.output;
  EXPECT_FALSE(fs::exists(dir.path() + "/n.wav"));
}

std::vector<int16_t> sine(double hz, double seconds, int rate) {
  std::vector<int16_t> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(12000 * std::sin(2 * M_PI * hz * double(i) / rate));
  return s;
}

TEST_F(Slbtool, PackMakesALibraryTheEngineReads) {
  fs::create_directories(dir.path() + "/clips");
  ASSERT_TRUE(
      platform::writeWav16Mono(dir.path() + "/clips/hello.wav", sine(440, 0.5, 22050), 22050));
  ASSERT_TRUE(
      platform::writeWav16Mono(dir.path() + "/clips/Bye.wav", sine(300, 0.25, 44100), 44100));
  dir.write("clips/notes.txt", {'x'});  // not audio: passed over
  const ToolRun r = run({"pack", "out.slb", "clips"});
  ASSERT_EQ(r.status, 0) << r.output;

  owl::speechRequestBlock().name = "out.slb";
  owl::slbOpen();
  ASSERT_EQ(owl::speechRequestBlock().result, 0);
  Bytes packed(65534), samples(65534);
  for (auto [name, seconds] : {std::pair{"HELLO", 0.5}, std::pair{"bye", 0.25}}) {
    auto &rb = owl::speechRequestBlock();
    rb.name = name;
    rb.packedSegment = packed.data();
    rb.sampleSegment = samples.data();
    owl::slbLoadClip();
    ASSERT_EQ(rb.result, 0) << name;
    EXPECT_NEAR(rb.sampleLength, seconds * 16571.97 / 8, 3) << name;
  }
  owl::slbClose();
}

TEST_F(Slbtool, PackOverABaseLibraryReplacesOnlyTheRecordedClips) {
  // The base library: three clips with recognisable samples.
  const Bytes hi(100, 0x11), up(200, 0x22), mama(300, 0x33);
  const auto base = owl::buildSoundLibrary({{"HI", hi}, {"UP", up}, {"MAMA", mama}});
  dir.write("base.slb", base);
  fs::create_directories(dir.path() + "/mine");
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/mine/up.wav", sine(440, 0.5, 22050), 22050));
  // A recording that starts with half a second of silence starts speaking at once.
  std::vector<int16_t> late(11025, 0);
  const auto tone = sine(300, 0.25, 22050);
  late.insert(late.end(), tone.begin(), tone.end());
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/mine/NEW.wav", late, 22050));
  const ToolRun r = run({"pack", "out.slb", "mine", "base.slb"});
  ASSERT_EQ(r.status, 0) << r.output;

  owl::speechRequestBlock().name = "out.slb";
  owl::slbOpen();
  ASSERT_EQ(owl::speechRequestBlock().result, 0);
  Bytes packed(65534), samples(65534);
  auto load = [&](const char *name) {
    auto &rb = owl::speechRequestBlock();
    rb.name = name;
    rb.packedSegment = packed.data();
    rb.sampleSegment = samples.data();
    owl::slbLoadClip();
    EXPECT_EQ(rb.result, 0) << name;
    return Bytes(samples.begin(), samples.begin() + rb.sampleLength);
  };
  EXPECT_EQ(load("HI"), hi) << "kept sample for sample";
  EXPECT_EQ(load("MAMA"), mama);
  EXPECT_NEAR(load("UP").size(), 0.5 * 16571.97 / 8, 3) << "replaced by the recording";
  // Added, with the half second of silence cut (at most 3 ms kept before the
  // sound and 30 ms after it: 0.25 s is 518 bytes, 33 ms another 69).
  const size_t added = load("NEW").size();
  EXPECT_GE(added, 515u);
  EXPECT_LE(added, 518u + 69u);
  owl::slbClose();
}

TEST_F(Slbtool, PackRefusesNamesTheProgramCannotFind) {
  const auto silence = std::vector<int16_t>(1000, 0);
  fs::create_directories(dir.path() + "/long");
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/long/" + std::string(41, 'a') + ".wav",
                                       silence, 8000));
  fs::create_directories(dir.path() + "/odd");
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/odd/caf\xc3\xa9.wav", silence, 8000));
  fs::create_directories(dir.path() + "/twice");
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/twice/up.wav", silence, 8000));
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/twice/UP.wav", silence, 8000));
  for (const char *folder : {"long", "odd", "twice", "nothere"}) {
    const ToolRun r = run({"pack", "out.slb", folder});
    EXPECT_EQ(r.status, 1) << folder << ": " << r.output;
    EXPECT_FALSE(fs::exists(dir.path() + "/out.slb")) << folder;
  }
}

// Libraries that cost the tool memory by their entry count or their size:
// every one is read within 20 MB and one second of processor time, and what
// the format cannot hold is refused.
TEST_F(Slbtool, LibrariesAreReadInBoundedMemoryAndTime) {
  // 20,000 entries, each with a clip of its own, as short as speech can be
  // (969 KB).
  {
    RawLibrary l;
    std::vector<uint32_t> at;
    for (int i = 0; i < 20000; ++i) {
      Bytes clip(32, 0x11);
      clip[0] = uint8_t(i);
      at.push_back(l.record(clip));
    }
    l.startDirectory();
    for (int i = 0; i < 20000; ++i) l.entry("C" + std::to_string(i), at[size_t(i)]);
    dir.write("many.slb", l.bytes);
  }
  // 70,000 names for one clip (a 1 MB directory): more than pack keeps.
  {
    RawLibrary l;
    const uint32_t at = l.record(Bytes(32, 0x22));
    l.startDirectory();
    for (int i = 0; i < 70000; ++i) l.entry("N" + std::to_string(i), at);
    dir.write("names.slb", l.bytes);
  }
  // 64 MB: a thousand clips of the longest kind, each its own record.
  {
    RawLibrary l;
    Bytes big;
    for (int i = 0; i < 65534; ++i) big.push_back(uint8_t(i * 7));
    std::vector<uint32_t> at;
    for (int i = 0; i < 1024; ++i) at.push_back(l.record(big));
    l.startDirectory();
    for (int i = 0; i < 1024; ++i) l.entry("L" + std::to_string(i), at[size_t(i)]);
    dir.write("large.slb", l.bytes);
  }
  // 64 MB whose entries each point at a record of their own, all inside one
  // another's data: every record claims the longest clip, so reading each
  // would expand terabytes.
  {
    const Bytes head = {0, 0, 0, 0, 0xAA, 0x55, 1, 0, 0xFE, 0xFF, 0, 0};
    Bytes file(kSlbHeaderBytes, 0);
    const std::string signature = "Corvaline Library\x1a";
    std::copy(signature.begin(), signature.end(), file.begin());
    const size_t records = (32u << 20) / head.size();
    file.reserve(kSlbHeaderBytes + records * head.size() + records * 7);
    for (size_t i = 0; i < records; ++i) file.insert(file.end(), head.begin(), head.end());
    const uint32_t directory = uint32_t(file.size());
    for (int i = 0; i < 4; ++i) file[18 + i] = uint8_t(directory >> (8 * i));
    for (size_t i = 0; i < records; ++i) {
      const uint32_t at = uint32_t(kSlbHeaderBytes + i * head.size());
      file.insert(file.end(), {0xBB, 0x55, 0, uint8_t(at), uint8_t(at >> 8), uint8_t(at >> 16),
                               uint8_t(at >> 24)});
    }
    dir.write("overlap.slb", file);
  }
  // Sparse files: 2 GB with the directory at its end, and past the 4 GB that
  // the format's positions reach.
  auto sparse = [&](const std::string &name, uint64_t size) {
    RawLibrary l;
    const uint32_t at = l.record(Bytes(100, 0x55));
    const Bytes head = l.bytes;
    l.bytes.clear();
    l.entry("TAIL", at);
    Bytes file = head;
    const uint32_t directory = uint32_t(size - l.bytes.size());
    for (int i = 0; i < 4; ++i) file[18 + i] = uint8_t(directory >> (8 * i));
    dir.write(name, file);
    const std::string path = dir.path() + "/" + name;
    ASSERT_EQ(truncate(path.c_str(), off_t(size - l.bytes.size())), 0);
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f.write(reinterpret_cast<const char *>(l.bytes.data()), std::streamsize(l.bytes.size()));
  };
  sparse("sparse.slb", 2ull << 30);
  sparse("huge.slb", (4ull << 30) + 4096);

  const struct {
    std::vector<std::string> args;
    int status;
    const char *says;
  } cases[] = {
      {{"list", "many.slb"}, 0, "20000 clips"},
      {{"list", "large.slb"}, 0, "1024 clips"},
      {{"list", "sparse.slb"}, 0, "TAIL"},
      {{"list", "huge.slb"}, 1, "larger than a sound library can be"},
      {{"list", "overlap.slb"}, 1, "clip records overlap"},
      {{"pack", "out.slb", ".", "many.slb"}, 0, "20000 kept"},
      {{"pack", "out.slb", ".", "names.slb"}, 1, "more than 65535 clips to keep"},
  };
  for (const auto &c : cases) {
    const Measured m = measure(c.args);
    const std::string what = c.args[0] + " " + c.args[c.args.size() - 1];
    EXPECT_EQ(m.status, c.status) << what << ": " << m.output.substr(0, 300);
    EXPECT_NE(m.output.find(c.says), std::string::npos) << what << ": " << m.output.substr(0, 300);
    if (!kMeasured) continue;
    EXPECT_LT(m.peakKb, 20 * 1024) << what;
    EXPECT_LT(m.cpuSeconds, 1.0) << what;
  }
}

TEST_F(Slbtool, ARecordingTooLongForAClipIsRefusedFromItsHeader) {
  // 119 s at 192 kHz in 16 channels (731 MB, sparse: silence): refused
  // before any of it is decoded.
  fs::create_directories(dir.path() + "/long");
  const std::string wav = dir.path() + "/long/A.wav";
  ASSERT_TRUE(platform::writeWav16Mono(wav, std::vector<int16_t>(16, 0), 192000));
  std::vector<uint8_t> head(44);
  {
    std::ifstream in(wav, std::ios::binary);
    in.read(reinterpret_cast<char *>(head.data()), 44);
  }
  const uint32_t data = 119u * 192000u * 16u * 2u;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i));
  };
  head[22] = 16;                  // channels
  put32(28, 192000u * 16u * 2u);  // bytes a second
  head[32] = 32;                  // bytes a frame
  put32(40, data);                // data size
  put32(4, 36 + data);            // RIFF size
  {
    std::ofstream out(wav, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(head.data()), 44);
  }
  ASSERT_EQ(truncate(wav.c_str(), off_t(44) + data), 0);
  const Measured m = measure({"pack", "out.slb", "long"});
  EXPECT_EQ(m.status, 1) << m.output;
  EXPECT_NE(m.output.find("A.wav: 119.0 s is longer than a clip can be"), std::string::npos)
      << m.output;
  if (kMeasured) {
    EXPECT_LT(m.peakKb, 20 * 1024);
    EXPECT_LT(m.cpuSeconds, 1.0);
  }
  EXPECT_FALSE(fs::exists(dir.path() + "/out.slb"));
}

TEST_F(Slbtool, PackOnAFullDiskLeavesTheLibraryItReplacesAsItWas) {
  // The output's file system takes 1 KB a file (a disk as good as full);
  // the library being replaced is smaller, the new one larger.
  const Bytes old = owl::buildSoundLibrary({{"HI", Bytes(100, 0x11)}});
  dir.write("mine.slb", old);
  fs::create_directories(dir.path() + "/rec");
  ASSERT_TRUE(platform::writeWav16Mono(dir.path() + "/rec/hi.wav", sine(440, 1.0, 22050), 22050));
  const std::string cmd = "cd " + quote(dir.path()) + " && trap '' XFSZ && ulimit -f 1 && " +
                          quote(tool) + " pack mine.slb rec mine.slb > pack.txt 2>&1";
  const int raw = std::system(("sh -c " + quote(cmd)).c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  std::ifstream in(dir.path() + "/mine.slb", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), old) << "the library is as it was";
  for (const auto &e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// A library whose every clip is unusable is a problem for list; one whose
// clips are a byte long (no speech at all) is one for check.
TEST_F(Slbtool, ClipsThatCannotBeSpeechAreProblems) {
  RawLibrary broken;
  const uint32_t a = broken.record({0x81}, 1), b = broken.recordClaiming(500, {1, 2, 3});
  broken.startDirectory();
  broken.entry("HI", a);
  broken.entry("UP", b);
  dir.write("broken.slb", broken.bytes);
  const ToolRun listed = run({"list", "broken.slb"});
  EXPECT_EQ(listed.status, 1) << listed.output;

  for (const auto &library : owl::clipCatalog()) {
    std::vector<owl::SlbClip> clips;
    for (const auto &name : library.clips) clips.push_back({name, Bytes(1, 0xAA)});
    dir.write("tiny/" + library.file, owl::buildSoundLibrary(clips));
  }
  const ToolRun checked = run({"check", "tiny"});
  EXPECT_EQ(checked.status, 1) << checked.output;
  EXPECT_NE(checked.output.find("banger.slb: TTWELCOME: too short to be speech"), std::string::npos)
      << checked.output;
  EXPECT_NE(checked.output.find("87 problems"), std::string::npos) << checked.output;
}

// One rule decides whether a clip is usable, and every caller applies it:
// list (a note and status 1), check (a problem), the program's start-up
// (Error -3), and pack, which keeps from a base library only what the
// program could use from it. Each case is the clip the program says first.
TEST_F(Slbtool, PackListCheckAndTheProgramAgreeOnEveryClip) {
  const std::vector<std::string> &bangerClips = owl::clipCatalog()[0].clips;
  const std::string name = bangerClips[0];
  const Bytes speech(64, 0x5A);
  using Build = void (*)(RawLibrary &, const std::string &);
  const struct {
    const char *what;
    Build build;      // the entries for the clip (records first, then startDirectory)
    bool usable;      // by check, the program and pack over it as a base
    bool listClean;   // list exits 0
    const char *why;  // in list's and check's words; null: not the rule's
  } cases[] = {
      {"speech",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record(Bytes(64, 0x5A));
         l.startDirectory();
         l.entry(n, a);
       },
       true, true, nullptr},
      {"32 bytes, the shortest speech",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record(Bytes(32, 0x5A));
         l.startDirectory();
         l.entry(n, a);
       },
       true, true, nullptr},
      {"31 bytes",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record(Bytes(31, 0x5A));
         l.startDirectory();
         l.entry(n, a);
       },
       false, false, "too short to be speech (31 sample bytes"},
      {"11 bytes packed",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record({0x81, 11}, 1);
         l.startDirectory();
         l.entry(n, a);
       },
       false, false, "too short to be speech (11 sample bytes"},
      {"no samples",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record({});
         l.startDirectory();
         l.entry(n, a);
       },
       false, false, "empty, says nothing"},
      {"first of two entries empty",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record({}), b = l.record(Bytes(64, 0x5A));
         l.startDirectory();
         l.entry(n, a);
         l.entry(n, b);
       },
       false, false, "empty, says nothing"},
      {"second of two entries empty",
       [](RawLibrary &l, const std::string &n) {
         const uint32_t a = l.record(Bytes(64, 0x5A)), b = l.record({});
         l.startDirectory();
         l.entry(n, a);
         l.entry(n, b);
       },
       true, false, nullptr},
      {"packed data cut short",
       [](RawLibrary &l, const std::string &n) {
         Bytes packed(40, 0x11);
         packed.push_back(0x85);  // a run without its count
         const uint32_t a = l.record(packed, 1);
         l.startDirectory();
         l.entry(n, a);
       },
       false, false, "malformed packed data"},
      {"cut off at its directory", [](RawLibrary &l, const std::string &) { l.startDirectory(); },
       false, false, nullptr},
  };
  fs::create_directories(dir.path() + "/none");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A data folder whose libraries hold every clip as speech but this one.
    const std::string folder = std::string("case ") + c.what;
    RawLibrary banger;
    const uint32_t good = banger.record(speech);
    c.build(banger, name);
    // The other clips follow the case's entries, unless its directory is empty.
    if (owl::slb::readU32(banger.bytes.data() + 18) < banger.size())
      for (size_t i = 1; i < bangerClips.size(); ++i) banger.entry(bangerClips[i], good);
    dir.write(folder + "/banger.slb", banger.bytes);
    for (size_t l = 1; l < owl::clipCatalog().size(); ++l) {
      std::vector<owl::SlbClip> clips;
      for (const auto &clip : owl::clipCatalog()[l].clips) clips.push_back({clip, speech});
      dir.write(folder + "/" + owl::clipCatalog()[l].file, owl::buildSoundLibrary(clips));
    }

    const ToolRun listed = run({"list", folder + "/banger.slb"});
    EXPECT_EQ(listed.status, c.listClean ? 0 : 1) << listed.output;
    const ToolRun checked = run({"check", folder});
    EXPECT_EQ(checked.status, c.usable ? 0 : 1) << checked.output;
    if (c.why) {
      EXPECT_NE(listed.output.find(c.why), std::string::npos) << listed.output;
      EXPECT_NE(checked.output.find("banger.slb: " + name + ": " + c.why), std::string::npos)
          << checked.output;
    }

    platform::setDataDir(dir.path() + "/" + folder);
    std::string fatal;
    try {
      owl::checkSoundLibrariesAtStart();
    } catch (const platform::FatalExit &e) {
      fatal = e.message;
    }
    platform::setDataDir(dir.path());
    EXPECT_EQ(fatal.empty(), c.usable) << fatal;
    if (!c.usable) {
      EXPECT_EQ(fatal.rfind("\n\nError -3 \n", 0), 0u) << fatal;
    }

    const ToolRun packed = run({"pack", "out.slb", "none", folder + "/banger.slb"});
    EXPECT_EQ(packed.status, 0) << packed.output;
    if (c.why) {
      EXPECT_NE(packed.output.find(c.why), std::string::npos) << packed.output;
    }
    ASSERT_EQ(owl::slbOpenLibrary("out.slb"), 0);
    uint32_t at = 0;
    EXPECT_EQ(owl::slbFindClip(name.c_str(), &at), c.usable) << "kept from the base";
    owl::slbCloseLibrary();
    if (c.usable) {
      EXPECT_EQ(run({"list", "out.slb"}).status, 0) << "what pack keeps, list passes";
    }
  }

  // A recording: 5 ms of sound packs to too few samples to be speech; pack
  // refuses it, naming it and why, and writes nothing.
  fs::create_directories(dir.path() + "/short");
  ASSERT_TRUE(
      platform::writeWav16Mono(dir.path() + "/short/hi.wav", sine(440, 0.005, 22050), 22050));
  const ToolRun refused = run({"pack", "short.slb", "short"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("hi.wav: too short to be speech"), std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(dir.path() + "/short.slb"));
}

// A problem found on one entry belongs to that entry alone: the good entry
// after a damaged one is read, listed and kept as good.
TEST_F(Slbtool, ADamagedEntryLeavesTheNextOneGood) {
  RawLibrary l;
  const Bytes first(64, 0x11), third(96, 0x33);
  const uint32_t a = l.record(first), b = l.record(Bytes(64, 0x22), 0, 2), c = l.record(third);
  l.startDirectory();
  l.entry("HI", a);
  l.entry("UP", b);  // record type 2
  l.entry("BYE", c);
  dir.write("base.slb", l.bytes);

  const owl::slb::LibraryInfo info = owl::slb::readLibrary(l.bytes);
  ASSERT_EQ(info.entries.size(), 3u);
  EXPECT_NE(info.entries[1].problem, "");
  EXPECT_EQ(info.entries[2].problem, "");
  EXPECT_EQ(info.entries[2].samples, third);

  const ToolRun listed = run({"list", "base.slb"});
  std::istringstream lines(listed.output);
  std::string line;
  size_t noted = 0;
  while (std::getline(lines, line)) noted += line.find("  (") != std::string::npos;
  EXPECT_EQ(noted, 1u) << listed.output;

  fs::create_directories(dir.path() + "/none");
  const ToolRun packed = run({"pack", "out.slb", "none", "base.slb"});
  ASSERT_EQ(packed.status, 0) << packed.output;
  EXPECT_NE(packed.output.find("2 kept"), std::string::npos) << packed.output;
  ASSERT_EQ(owl::slbOpenLibrary("out.slb"), 0);
  Bytes packedBuf(65534), samples(65534);
  uint16_t length = 0;
  EXPECT_EQ(owl::slbLoadClipInto("BYE", packedBuf.data(), samples.data(), &length), 0);
  EXPECT_EQ(Bytes(samples.begin(), samples.begin() + length), third);
  EXPECT_EQ(owl::slbLoadClipInto("UP", packedBuf.data(), samples.data(), &length), -3);
  owl::slbCloseLibrary();
}

}  // namespace
