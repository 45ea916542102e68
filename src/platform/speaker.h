// SPDX-License-Identifier: GPL-3.0-or-later
// Speaker tones, as the PC's timer channel 2 gives them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// How long 1-bit speech samples take to play: 8 ticks a byte, one tick every
// 72 clocks of the 1,193,182 Hz timer, rounded to the nearest microsecond.
// Every host holds the program for exactly this long.
int64_t levelsDurationUs(size_t sampleBytes);

// Plays 1-bit speech samples through the host (Host::playLevels), holding
// the program for their length on its own clock (timing.h).
void playLevels(const uint8_t *samples, size_t sampleBytes);

// Starts a square wave of hz; a request of 18 Hz or less is ignored (the
// speaker keeps what it was doing). Logs {"ev":"tone","hz":N}.
void sound(int hz);
// Silences the speaker. Logs {"ev":"nosound"}.
void nosound();

}  // namespace platform
