// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <optional>

#include "platform/timing.h"

namespace platform {

namespace {

// A 32-bit linear congruential generator (multiplier 1103515245, increment
// 12345) whose result is bits 16..30 of the state: 0..32767 on every platform
// and compiler, unlike the C library's rand().
uint32_t state = 1;
std::optional<uint32_t> fixedSeed;

}  // namespace

void seedRandom(uint32_t seed) {
  state = seed;
}

int nextRandom() {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

void setFixedSeed(uint32_t seed) {
  fixedSeed = seed;
}

void seedRandomFromClock() {
  if (fixedSeed) {
    seedRandom(*fixedSeed);
  } else {
    seedRandom(calendarSeconds() & 0xFFFFu);
  }
}

}  // namespace platform
