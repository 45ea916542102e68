// SPDX-License-Identifier: GPL-3.0-or-later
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

std::vector<long> FakeRun::keys() const {
  std::vector<long> out;
  for (const auto &l : log)
    if (l.ev == "key") out.push_back(l.num("code"));
  return out;
}

FakeRun runFake(platform::Options options, const std::function<void()> &program) {
  options.headless = true;
  const testing_support::ScratchDir scratch("headless");
  if (options.log.empty()) options.log = scratch.file("log.jsonl");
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
  std::ifstream in(options.log);
  run.log = testing_support::parseLog(std::string(std::istreambuf_iterator<char>(in), {}));
  return run;
}

FakeRun runFake(const std::string &keys, const std::function<void()> &program) {
  platform::Options options;
  options.keys = keys;
  return runFake(options, program);
}

}  // namespace headless_test
