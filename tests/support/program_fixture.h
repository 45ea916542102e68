// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process fixture of the screens and activities: the tests' fake host
// on a chosen display, the shared state set up by the program's own start-up,
// the quiet stand-in sound libraries as the data folder and the random
// generator on a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "support/fake_host.h"

namespace testing_support {

class ProgramFixture : public ::testing::Test {
 protected:
  explicit ProgramFixture(platform::Display display = platform::Display::Ega) : host_(display) {}
  void SetUp() override;
  void TearDown() override;

  // Clip names said so far, upper-cased.
  std::vector<std::string> clips() const;
  // Hz of every tone started so far.
  std::vector<int> tones() const;
  // Every wait so far, in ms.
  std::vector<int> waits() const;
  // The logged events of the kinds given, in order, as LogEvent::line gives them.
  std::vector<std::string> eventLines(const std::vector<std::string> &kinds) const;
  // Stored pixel value at a screen point.
  int pixel(int x, int y) const;

  FakeHost host_;
};

}  // namespace testing_support
