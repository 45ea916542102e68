#include "support/headless_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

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

static std::string quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

HeadlessRun runHeadless(const std::vector<std::string> &args, const std::string &dataDir) {
  const ScratchDir scratch("run");
  const fs::path dir = scratch.path();
  const std::string log = (dir / "log.jsonl").string(), pgm = (dir / "frame.pgm").string(),
                    out = (dir / "stdout.txt").string();
  std::string cmd = quote(std::string(HAPPYOWL_BINARY_DIR) + "/happyowl") + " --headless";
  cmd += " --data " + quote(dataDir.empty() ? quietDataDir() : dataDir);
  for (const auto &a : args) cmd += " " + quote(a);
  cmd += " --log " + quote(log) + " --dump-indexed " + quote(pgm) + " > " + quote(out) + " 2>&1";
  const int raw = std::system(cmd.c_str());
  HeadlessRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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
