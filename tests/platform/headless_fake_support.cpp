#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "headless_fake.h"
#include "platform/draw_cost.h"
#include "platform/framebuffer.h"
#include "platform/host.h"
#include "platform/hosts/hosts.h"
#include "platform/keyboard.h"

namespace fs = std::filesystem;

namespace headless_test {

long LogLine::num(const std::string &key) const {
  auto it = fields.find(key);
  if (it == fields.end()) {
    ADD_FAILURE() << "log event '" << ev << "' has no field " << key;
    return -1;
  }
  return std::strtol(it->second.c_str(), nullptr, 10);
}

std::vector<long> FakeRun::keys() const {
  std::vector<long> out;
  for (const auto &l : log)
    if (l.ev == "key") out.push_back(l.num("code"));
  return out;
}

namespace {

// Removes the scratch directories when the test process that made them ends
// (a forked child that exits leaves them to its parent).
struct ScratchDirs {
  std::vector<fs::path> dirs;
  pid_t owner = getpid();
  ~ScratchDirs() {
    std::error_code ec;
    if (getpid() == owner)
      for (const auto &d : dirs) fs::remove_all(d, ec);
  }
};

}  // namespace

std::string scratchDir() {
  static ScratchDirs made;
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() / ("owl-headless-" + std::to_string(getpid()) +
                                                    "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  made.dirs.push_back(dir);
  return dir.string();
}

// Strict enough to catch a malformed line: {"key":value,...} where a value is
// a number or a string, and the first two keys are "t" (a number) and "ev".
std::vector<LogLine> parseLogLines(const std::string &text) {
  std::vector<LogLine> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log does not end with a newline";
      end = text.size();
    }
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    LogLine l;
    std::vector<std::string> keys;
    size_t i = 0;
    auto bad = [&](const char *why) {
      ADD_FAILURE() << "bad log line (" << why << "): " << line;
      return out;
    };
    if (line.empty() || line.front() != '{' || line.back() != '}') return bad("not an object");
    i = 1;
    while (i < line.size() - 1) {
      if (line[i] != '"') return bad("key not quoted");
      const size_t keyEnd = line.find('"', i + 1);
      if (keyEnd == std::string::npos || keyEnd + 1 >= line.size() || line[keyEnd + 1] != ':')
        return bad("no colon");
      const std::string key = line.substr(i + 1, keyEnd - i - 1);
      i = keyEnd + 2;
      std::string value;
      if (line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string::npos) return bad("string not closed");
        value = line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const size_t stop = line.find_first_of(",}", i);
        value = line.substr(i, stop - i);
        char *endp = nullptr;
        std::strtod(value.c_str(), &endp);
        if (value.empty() || *endp != '\0') return bad("value is neither number nor string");
        i = stop;
      }
      keys.push_back(key);
      if (key == "t")
        l.t = std::strtod(value.c_str(), nullptr);
      else if (key == "ev")
        l.ev = value;
      else
        l.fields[key] = value;
      if (line[i] == ',')
        ++i;
      else if (i != line.size() - 1)
        return bad("junk after value");
    }
    if (keys.size() < 2 || keys[0] != "t" || keys[1] != "ev")
      return bad("does not start with t and ev");
    out.push_back(l);
  }
  return out;
}

FakeRun runFake(platform::Options options, const std::function<void()> &program) {
  options.headless = true;
  if (options.log.empty()) options.log = scratchDir() + "/log.jsonl";
  // Drawing time owed to an earlier test's host would otherwise be paid on this one's clock.
  platform::resetDrawingPace();
  std::string error;
  std::unique_ptr<platform::Host> host = platform::makeHeadlessHost(options, &error);
  FakeRun run;
  if (!host) {
    ADD_FAILURE() << "headless host did not start: " << error;
    return run;
  }
  platform::setHost(host.get());
  try {
    program();
  } catch (const platform::QuitRequest &q) {
    run.quit = true;
    run.quitReason = q.reason;
  }
  run.endUs = host->nowUs();
  host->finish(0);
  platform::setHost(nullptr);
  // The keyboard and screen are process-wide; leave them as a new run finds them.
  platform::typeAhead().clear();
  std::ifstream in(options.log);
  run.log = parseLogLines(std::string(std::istreambuf_iterator<char>(in), {}));
  return run;
}

FakeRun runFake(const std::string &keys, const std::function<void()> &program) {
  platform::Options options;
  options.keys = keys;
  return runFake(options, program);
}

}  // namespace headless_test
