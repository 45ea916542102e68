// SPDX-License-Identifier: GPL-3.0-or-later
// Second stage of the 1-bit encoder: single-bit changes that bring the
// short-time band envelopes of the speaker's output closer to the source's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voice {

// source and bits (one 0/1 per sample) have the same length, at the tick
// rate; only samples with mayChange set are changed. No change may make a
// 2 ms stretch of the output louder than quietHeadroomDb over the source
// there (each against its own loudest) where the source is quietSourceDb
// or more under its loudest, and changes that bring such a
// stretch down count in their favour. Returns how many changed.
size_t refineBandEnvelopes(const std::vector<float> &source, const std::vector<uint8_t> &mayChange,
                           std::vector<uint8_t> &bits, int passes, double highBandPenalty,
                           double quietHeadroomDb, double quietSourceDb);

}  // namespace voice
