// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include <cctype>

#include "platform/dosfile.h"
#include "platform/host.h"
#include "platform/random.h"
#include "program/startup.h"
#include "speech/speech.h"
#include "support/headless_run.h"

namespace testing_support {

void ProgramFixture::SetUp() {
  platform::setHost(&host_);
  platform::setDataDir(quietDataDir());
  platform::setFixedSeed(1);
  owl::startUp();
}

void ProgramFixture::TearDown() {
  owl::closeSoundLibrary();
  owl::shutDown();
  platform::setHost(nullptr);
}

std::vector<std::string> ProgramFixture::clips() const {
  std::vector<std::string> out;
  for (const auto &e : host_.of("clip")) {
    std::string name = e.str("name");
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(name);
  }
  return out;
}

std::vector<int> ProgramFixture::tones() const {
  std::vector<int> out;
  for (const auto &e : host_.of("tone")) out.push_back(static_cast<int>(e.num("hz")));
  return out;
}

std::vector<int> ProgramFixture::waits() const {
  std::vector<int> out;
  for (const auto &e : host_.of("wait")) out.push_back(static_cast<int>(e.num("ms")));
  return out;
}

std::vector<std::string> ProgramFixture::eventLines(const std::vector<std::string> &kinds) const {
  std::vector<std::string> out;
  for (const auto &e : host_.events)
    for (const auto &k : kinds)
      if (e.ev == k) out.push_back(e.line());
  return out;
}

int ProgramFixture::pixel(int x, int y) const {
  const auto &fb = platform::screen();
  return fb.pixels[static_cast<size_t>(y) * fb.width + x];
}

}  // namespace testing_support
