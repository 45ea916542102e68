// SPDX-License-Identifier: GPL-3.0-or-later
// happyowl: picks the host from the command line and runs the program on it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "platform/hosts/hosts.h"
#include "platform/options.h"
#include "platform/pace.h"
#include "platform/process.h"
#include "platform/random.h"
#include "program/program.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

#ifndef HAPPYOWL_DATA_FROM_BINDIR
#define HAPPYOWL_DATA_FROM_BINDIR "../share/happyowl"
#endif

// The folders that may hold the data files when no --data is given, both
// found from the executable's own folder (not the working directory): data/
// beside it, where the build puts them, then the installed share folder,
// reached by the path from the install's bin folder to it, so that an install
// under any prefix, into a staging folder or moved whole finds its own data.
std::vector<std::filesystem::path> dataDirCandidates(const char *argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  const auto bin = exe.parent_path();
  return {bin / "data", (bin / HAPPYOWL_DATA_FROM_BINDIR).lexically_normal()};
}

// The first candidate that holds the library the program speaks from at
// start; "" (after a message naming every folder looked in) when none does.
std::string findDataDir(const char *argv0) {
  const auto candidates = dataDirCandidates(argv0);
  for (const auto &dir : candidates)
    if (platform::folderHolds(dir.string(), "banger.slb")) return dir.string();
  std::string looked;
  for (const auto &dir : candidates) looked += "\n  " + dir.string();
  std::fprintf(stderr,
               "happyowl: cannot find the data files (banger.slb, abcsong.slb, alphabet.slb);"
               " looked in:%s\nName their folder with --data DIR.\n",
               looked.c_str());
  return {};
}

// The end of a run, whatever ended it (a bad option too). In the browser
// the page stays: the standard streams are closed, as a process's exit
// would, so that text without a line end reaches the page as well, and the
// page is told, to show its goodbye screen with what the program wrote.
int endOfRun(int status) {
#ifdef __EMSCRIPTEN__
  std::fclose(stdout);
  std::fclose(stderr);
  EM_ASM(
      {
        if (Module.owlProgramEnd) Module.owlProgramEnd($0);
      },
      status);
#endif
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  std::string error;
  auto options = platform::parseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "happyowl: %s\n\n%s", error.c_str(), platform::usageText());
    return endOfRun(2);
  }
  if (options->help) {
    std::fputs(platform::usageText(), stdout);
    return 0;
  }
  std::string dataDir = options->dataDir;
#ifdef __EMSCRIPTEN__
  // The page's data files are packed with it, in /data.
  if (dataDir.empty()) dataDir = "/data";
#endif
  if (dataDir.empty() && (dataDir = findDataDir(argv[0])).empty()) return 1;
  platform::setDataDir(dataDir);
  if (options->seed) platform::setFixedSeed(*options->seed);
  platform::setDrawingSpeed(options->speed);

#ifdef __EMSCRIPTEN__
  auto host = platform::makeBrowserHost(*options, &error);
#else
  auto host = options->headless ? platform::makeHeadlessHost(*options, &error)
                                : platform::makeWindowHost(*options, &error);
#endif
  if (!host) {
    std::fprintf(stderr, "happyowl: %s\n", error.c_str());
    return endOfRun(2);
  }
  platform::setHost(host.get());
  const int status = owl::runProgram();
#ifdef __EMSCRIPTEN__
  const int ended = host->finish(status);
  platform::setHost(nullptr);
  host.reset();
  return endOfRun(ended);
#else
  platform::exitProgram(status);
#endif
}
