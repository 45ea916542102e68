// A fixture for the letter routines in-process: the fake host, a 640x350
// EGA screen, the shared state as start-up leaves it, and the quiet stand-in
// sound libraries as the data folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_host.h"

namespace letters_test {

using testing_support::FakeHost;
using testing_support::Recorded;

class LettersFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Clip names said so far, upper-cased.
  std::vector<std::string> clips() const;
  // Hz of every tone started so far.
  std::vector<int> tones() const;
  // Every wait so far, in ms.
  std::vector<int> waits() const;
  // Stored pixel value at a screen point.
  int pixel(int x, int y) const;

  FakeHost host_;
};

}  // namespace letters_test
