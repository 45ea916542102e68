// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing a recording for encoding: a clip must start speaking at once.
#pragma once

#include <vector>

namespace voice {

// Cuts the silence before the speech, leaving 3 ms, and after it, leaving
// 30 ms, and scales the peak to 1. Samples at the speech tick rate. Before the
// speech a 2 ms stretch 40 dB under the peak counts as silence; after it, 50 dB,
// so that a soft final consonant ("f") stays whole. Empty for a silent input.
std::vector<float> trimAndNormalise(const std::vector<float> &in);

}  // namespace voice
