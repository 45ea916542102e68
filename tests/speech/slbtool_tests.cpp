// slbtool, run as a program: the shipped libraries pass its check, and its
// four commands on small libraries made here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/wav_file.h"
#include "speech/clip_catalog.h"
#include "speech/slb_engine.h"
#include "speech/slb_writer.h"
#include "speech_fixture_support.h"

namespace fs = std::filesystem;

namespace {

using namespace speech_test;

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
    if (name != "OFF") banger.push_back({name, Bytes(10, 0xAA)});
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
  EXPECT_EQ(r.status, 0) << r.output;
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

}  // namespace
