// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"

namespace {

std::vector<int> draw(uint32_t seed, int n) {
  platform::seedRandom(seed);
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(platform::nextRandom());
  return v;
}

TEST(Random, ValuesCoverZeroTo32767) {
  platform::seedRandom(12345);
  int lo = 1 << 20, hi = -1;
  long sum = 0;
  const int n = 1 << 20;
  for (int i = 0; i < n; ++i) {
    const int r = platform::nextRandom();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
    sum += r;
  }
  // Both ends occur: the rare top value of the random reduction must be reachable.
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 32767);
  EXPECT_NEAR(static_cast<double>(sum) / n, 16383.5, 100.0);
}

TEST(Random, SameSeedSameSequenceDifferentSeedDifferentSequence) {
  EXPECT_EQ(draw(7, 50), draw(7, 50));
  EXPECT_NE(draw(7, 50), draw(8, 50));
}

TEST(Random, FixedSeedOverridesTheClock) {
  platform::setFixedSeed(99);
  platform::seedRandomFromClock();
  std::vector<int> v;
  for (int i = 0; i < 20; ++i) v.push_back(platform::nextRandom());
  EXPECT_EQ(v, draw(99, 20));
}

}  // namespace
