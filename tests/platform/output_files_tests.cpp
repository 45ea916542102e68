// SPDX-License-Identifier: GPL-3.0-or-later
// The headless outputs on a full disk: each writer fails, leaves no
// half-written file under the name asked for, and a file already there keeps
// what it held; the headless host's run then ends with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/hosts/hosts.h"
#include "platform/image_files.h"
#include "platform/speaker.h"
#include "platform/wav_file.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// In a child process: writes the three outputs, each far over 4 KB, with
// the file size limited to 4 KB, and reports what each writer returned.
void writeAllOnAFullDisk(const std::string &wav, const std::string &png, const std::string &pgm) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::vector<int16_t> pcm(100000);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(i * 7919);
  platform::RgbImage rgb{640, 350, std::vector<uint8_t>(640 * 350 * 3)};
  for (size_t i = 0; i < rgb.rgb.size(); ++i) rgb.rgb[i] = uint8_t((i * 2654435761u) >> 13);
  platform::GreyImage grey{640, 350, std::vector<uint8_t>(640 * 350, 7)};
  std::string e1, e2;
  const bool w = platform::writeWav16Mono(wav, pcm, 48000);
  const bool p = platform::writePng(png, rgb, &e1);
  const bool g = platform::writePgm(pgm, grey, &e2);
  std::fprintf(stderr, "wav %d png %d pgm %d", w, p, g);
  std::exit(e1.empty() || e2.empty() ? 1 : 0);
}

TEST(OutputFiles, AFullDiskLeavesNoHalfWrittenFile) {
  std::string dir = ::testing::TempDir() + "/owl-full-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const fs::path wav = fs::path(dir) / "out.wav", png = fs::path(dir) / "out.png",
                 pgm = fs::path(dir) / "out.pgm";
  for (const auto &p : {wav, png, pgm}) std::ofstream(p) << "earlier";

  // A disk with 4 KB left: a write past it fails as on a full disk.
  EXPECT_EXIT(writeAllOnAFullDisk(wav, png, pgm), ::testing::ExitedWithCode(0),
              "wav 0 png 0 pgm 0");

  for (const auto &p : {wav, png, pgm}) EXPECT_EQ(contents(p), "earlier") << p;
  size_t files = 0;
  for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 3u) << "a temporary file was left behind";
  fs::remove_all(dir);
}

// In a child process: a headless run with all four outputs, each far over
// 4 KB at the end (a log of a thousand events, a screen of noise, a tone of a
// second), with the file size limited to 4 KB; reports the run's status.
void runHeadlessOnAFullDisk(const platform::Options &options) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string error;
  auto host = platform::makeHeadlessHost(options, &error);
  if (!host) {
    std::fprintf(stderr, "no host: %s", error.c_str());
    std::exit(1);
  }
  platform::setHost(host.get());
  int driver = bgi::EGA, mode = bgi::EGAHI;
  bgi::initgraph(&driver, &mode, "");
  platform::Framebuffer &fb = platform::screen();  // noise, which no PNG packs into 4 KB
  for (size_t i = 0; i < fb.pixels.size(); ++i)
    fb.pixels[i] = uint8_t((i * 2654435761u) >> 13) & 15;
  ++fb.generation;
  for (int i = 0; i < 1000; ++i) host->logEvent("clip", {{"name", "WAYTOGO"}, {"result", 0}});
  platform::sound(440);
  host->waitUntil(host->nowUs() + 1'000'000, false);
  std::fprintf(stderr, "status %d", host->finish(0));
  std::exit(0);
}

// Whether it was there before or not, no output is left half-written (or
// empty, from the check at start) under its name, and no temporary stays.
TEST(OutputFiles, AHeadlessRunOnAFullDiskEndsWithStatusTwoAndLeavesNothingHalfWritten) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "files there before" : "no files before");
    std::string dir = ::testing::TempDir() + "/owl-full-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    platform::Options options;
    options.headless = true;
    options.log = (fs::path(dir) / "run.jsonl").string();
    options.screenshot = (fs::path(dir) / "shot.png").string();
    options.dumpIndexed = (fs::path(dir) / "dump.pgm").string();
    options.audio = (fs::path(dir) / "out.wav").string();
    const std::string outputs[] = {options.log, options.screenshot, options.dumpIndexed,
                                   options.audio};
    if (earlier) {
      for (const auto &p : outputs) std::ofstream(p) << "earlier";
    }

    EXPECT_EXIT(runHeadlessOnAFullDisk(options), ::testing::ExitedWithCode(0), "status 2");

    size_t files = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, earlier ? 4u : 0u) << "a temporary or half-written file was left behind";
    if (earlier) {
      for (const auto &p : outputs) EXPECT_EQ(contents(p), "earlier") << p;
    }
    fs::remove_all(dir);
  }
}

// A full disk is named as such in the message. (/dev/full refuses every
// write with ENOSPC, as a disk with no room left does. It is reached through
// a link in a folder of the test's own: a fault here must not be able to
// replace the device.)
TEST(OutputFiles, AFullDiskIsSaidToBeFull) {
  struct stat device;
  if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode) || access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full here";
  std::string dir = ::testing::TempDir() + "/owl-full-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string full = dir + "/full";
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  for (std::string platform::Options::*field :
       {&platform::Options::screenshot, &platform::Options::dumpIndexed, &platform::Options::audio,
        &platform::Options::log}) {
    platform::Options options;
    options.headless = true;
    options.*field = full;
    std::string error;
    auto host = platform::makeHeadlessHost(options, &error);
    ASSERT_TRUE(host) << error;
    platform::setHost(host.get());
    int driver = bgi::EGA, mode = bgi::EGAHI;
    bgi::initgraph(&driver, &mode, "");
    host->logEvent("clip", {{"name", "A"}, {"result", 0}});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host->finish(0), 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(full + ": the disk is full"), std::string::npos) << said;
    bgi::closegraph();
    platform::setHost(nullptr);
  }
  EXPECT_TRUE(fs::is_symlink(full)) << "the link was replaced";
  fs::remove_all(dir);
}

// A pipe or a device named as an output (/dev/stdout, say) is written
// through: the run succeeds and the pipe stays a pipe, never replaced by a
// renamed temporary. (A pipe in a folder of the test's own: a fault here must
// not be able to replace a device of the machine.)
TEST(OutputFiles, AnOutputToAPipeIsWrittenThroughIt) {
  const fs::path dir = fs::temp_directory_path() / ("owl-pipe-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string pipe = (dir / "out").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Drains the pipe while the outputs are written (opened for reading and
  // writing, so that no writer's open waits for a reader).
  std::atomic<bool> stop{false};
  std::atomic<size_t> drained{0};
  const int reader = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::thread drain([&] {
    char buffer[65536];
    while (!stop) {
      pollfd p{reader, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n > 0) drained += size_t(n);
      }
    }
  });
  platform::Options options;
  options.headless = true;
  options.log = options.screenshot = options.dumpIndexed = options.audio = pipe;
  std::string error;
  auto host = platform::makeHeadlessHost(options, &error);
  ASSERT_TRUE(host) << error;
  platform::setHost(host.get());
  int driver = bgi::EGA, mode = bgi::EGAHI;
  bgi::initgraph(&driver, &mode, "");
  host->logEvent("clip", {{"name", "A"}, {"result", 0}});
  EXPECT_EQ(host->finish(0), 0);
  bgi::closegraph();
  platform::setHost(nullptr);
  stop = true;
  drain.join();
  close(reader);
  EXPECT_GT(drained.load(), 0u) << "the outputs went through the pipe";
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1)
      << "no temporary beside it";
  fs::remove_all(dir);
}

}  // namespace
