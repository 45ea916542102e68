// SPDX-License-Identifier: GPL-3.0-or-later
// How a clip starts as the speaker plays it. A clip must start speaking at
// once: not after a stretch of the silent pattern while its source already
// sounds (a muted onset), and not with a sound that silence then follows
// before the speech (an isolated burst, heard as a click).
//
// Levels are taken over 2 ms stretches, each signal against its own loudest.
// The source sounds from 40 dB under its loudest (as trimming measures it);
// the heard clip is silent under 50 dB, speaking from the first 10 ms all
// within 30 dB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voice {

// The level of each 2 ms stretch of x (whole stretches from its start) in dB
// under the loudest one.
std::vector<double> levelsDb(const std::vector<float> &x);
// The same over the first n samples of x, for stretches of window samples
// starting every hop samples.
std::vector<double> levelsDb(const std::vector<float> &x, size_t n, size_t window, size_t hop);

// Cuts the start of a packed clip up to its first sound: past a sound that
// 8 ms or more of silence separates from the speech, and past the silence it
// begins with when that is longer than 10 ms, leaving 3 ms (rounded up to
// whole bytes) before the sound; a sound that any 2 ms grid parts from the
// speech so counts. The same samples are cut from its source
// (one sample per bit). Returns how many samples were cut.
size_t cutSilentLead(std::vector<uint8_t> &packed, std::vector<float> &source);

// Empty when the heard clip starts well; otherwise the isolated burst it
// starts with: a sound within 35 dB of its loudest, then 8 ms or more of
// silence before the speech, on any 2 ms grid.
std::string isolatedBurst(const std::vector<float> &heard);

// Empty when the heard clip sounds (anything over 60 dB under its loudest,
// which the silent pattern never is) within 15 ms of its source; otherwise
// how long it stays silent. Both at the tick rate.
std::string mutedOnset(const std::vector<float> &source, const std::vector<float> &heard);

}  // namespace voice
