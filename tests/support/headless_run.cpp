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

namespace fs = std::filesystem;

namespace testing_support {

int LogEvent::num(const std::string &key) const {
  auto it = fields.find(key);
  return it == fields.end() ? 0 : std::atoi(it->second.c_str());
}

std::string LogEvent::str(const std::string &key) const {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

std::vector<LogEvent> HeadlessRun::events(const std::string &ev) const {
  std::vector<LogEvent> out;
  for (const auto &e : log)
    if (e.ev == ev) out.push_back(e);
  return out;
}

std::vector<std::string> HeadlessRun::clips() const {
  std::vector<std::string> out;
  for (const auto &e : events("clip")) out.push_back(e.str("name"));
  return out;
}

// Flat JSON objects only: {"key":value,...} with string or number values.
std::vector<LogEvent> parseLog(const std::string &text) {
  std::vector<LogEvent> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    LogEvent e;
    size_t i = line.find('{');
    if (i == std::string::npos) throw std::runtime_error("bad log line: " + line);
    ++i;
    while (i < line.size() && line[i] != '}') {
      if (line[i] == ',' || line[i] == ' ') {
        ++i;
        continue;
      }
      if (line[i] != '"') throw std::runtime_error("bad log line: " + line);
      size_t keyEnd = line.find('"', i + 1);
      std::string key = line.substr(i + 1, keyEnd - i - 1);
      i = line.find(':', keyEnd) + 1;
      std::string value;
      if (line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) {
          if (line[i] == '\\' && i + 1 < line.size()) ++i;
          value += line[i];
        }
        ++i;
      } else {
        while (i < line.size() && line[i] != ',' && line[i] != '}') value += line[i++];
      }
      if (key == "t")
        e.t = std::atof(value.c_str());
      else if (key == "ev")
        e.ev = value;
      else
        e.fields[key] = value;
    }
    out.push_back(e);
  }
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
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("owl-run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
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
  fs::remove_all(dir);
  return run;
}

namespace {

// Removes the quiet data folder when the test process that made it ends (a
// forked child that exits leaves it to its parent).
struct QuietDirRemover {
  std::string dir;
  pid_t owner = 0;
  ~QuietDirRemover() {
    std::error_code ec;
    if (!dir.empty() && getpid() == owner) fs::remove_all(dir, ec);
  }
};

}  // namespace

const std::string &quietDataDir() {
  static QuietDirRemover remover;
  static const std::string dir = [] {
    const fs::path d = fs::temp_directory_path() / ("owl-quiet-data-" + std::to_string(getpid()));
    remover.dir = d.string();
    remover.owner = getpid();
    fs::create_directories(d);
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
