// SPDX-License-Identifier: GPL-3.0-or-later
// The program's random generator: 0..32767 on every platform, our own
// generator so that a seed gives the same run everywhere.
#pragma once

#include <cstdint>

namespace platform {

void seedRandom(uint32_t seed);
int nextRandom();  // 0 .. 32767

// --seed N: the start-up seeding uses N instead of the clock.
void setFixedSeed(uint32_t seed);
// Seeds from the low 16 bits of the calendar time, or from the fixed seed.
void seedRandomFromClock();

}  // namespace platform
