// happyowl: picks the host from the command line and runs the program on it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dosfile.h"
#include "platform/hosts/hosts.h"
#include "platform/options.h"
#include "platform/pace.h"
#include "platform/process.h"
#include "platform/random.h"
#include "program/program.h"

namespace {

std::string defaultDataDir(const char *argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return (exe.parent_path() / "data").string();
}

}  // namespace

int main(int argc, char **argv) {
  std::string error;
  auto options = platform::parseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "happyowl: %s\n\n%s", error.c_str(), platform::usageText());
    return 2;
  }
  if (options->help) {
    std::fputs(platform::usageText(), stdout);
    return 0;
  }
  platform::setDataDir(options->dataDir.empty() ? defaultDataDir(argv[0]) : options->dataDir);
  if (options->seed) platform::setFixedSeed(*options->seed);
  platform::setDrawingSpeed(options->speed);

  auto host = options->headless ? platform::makeHeadlessHost(*options, &error)
                                : platform::makeWindowHost(*options, &error);
  if (!host) {
    std::fprintf(stderr, "happyowl: %s\n", error.c_str());
    return 2;
  }
  platform::setHost(host.get());
  const int status = owl::runProgram();
  platform::exitProgram(status);
}
