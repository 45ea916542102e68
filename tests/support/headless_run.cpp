// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/headless_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "speech/clip_catalog.h"
#include "speech/slb_writer.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace testing_support {

std::vector<LogEvent> HeadlessRun::events(const std::string &ev) const {
  return eventsOf(log, ev);
}

std::vector<std::string> HeadlessRun::clips() const {
  std::vector<std::string> out;
  for (const auto &e : events("clip")) out.push_back(e.str("name"));
  return out;
}

IndexedFrame readPgm(const std::string &path) {
  IndexedFrame f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  std::string magic;
  int maxval = 0;
  in >> magic >> f.width >> f.height >> maxval;
  in.get();
  if (magic != "P5") throw std::runtime_error("not a binary PGM: " + path);
  f.pixels.resize(static_cast<size_t>(f.width) * f.height);
  in.read(reinterpret_cast<char *>(f.pixels.data()), static_cast<std::streamsize>(f.pixels.size()));
  return f;
}

// A run that has not ended by then is a hang: it is killed and the test
// fails with the command, rather than the whole test program at CTest's limit.
constexpr auto kRunLimit = std::chrono::seconds(300);

HeadlessRun runHeadless(const std::vector<std::string> &args, const std::string &dataDir) {
  const ScratchDir scratch("run");
  const fs::path dir = scratch.path();
  const std::string log = (dir / "log.jsonl").string(), pgm = (dir / "frame.pgm").string(),
                    out = (dir / "stdout.txt").string();
  std::vector<std::string> argv = {std::string(HAPPYOWL_BINARY_DIR) + "/happyowl", "--headless",
                                   "--data", dataDir.empty() ? quietDataDir() : dataDir};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--log", log, "--dump-indexed", pgm});
  std::vector<char *> cargs;
  for (auto &a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  HeadlessRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start happyowl";
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  int raw = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      std::string command;
      for (const auto &a : argv) command += " " + a;
      ADD_FAILURE() << "happyowl did not end within " << kRunLimit.count() << " s:" << command;
      raw = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream o(out);
  run.output.assign(std::istreambuf_iterator<char>(o), {});
  std::ifstream l(log);
  std::string logText((std::istreambuf_iterator<char>(l)), {});
  run.log = parseLog(logText);
  run.frame = readPgm(pgm);
  return run;
}

const std::string &quietDataDir() {
  static const std::string dir = [] {
    const fs::path d = processScratchDir("quiet-data");
    for (const auto &library : owl::clipCatalog()) {
      std::vector<owl::SlbClip> clips;
      for (const auto &name : library.clips)
        clips.push_back({name, std::vector<uint8_t>(64, 0xAA)});  // 31 ms of silence
      const auto bytes = owl::buildSoundLibrary(clips);
      std::ofstream f(d / library.file, std::ios::binary);
      f.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    }
    return d.string();
  }();
  return dir;
}

}  // namespace testing_support
