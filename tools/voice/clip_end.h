// SPDX-License-Identifier: GPL-3.0-or-later
// How a clip ends as the speaker plays it. A clip must end with its speech,
// not with a burst after it, heard as a click: a short sound that silence
// parts from the speech, or a sound far louder than its nearly silent source.
//
// Levels are taken over 2 ms stretches, each signal against its own loudest,
// as for the clip's start (clip_start.h). The speech ends where the last
// 10 ms all within 30 dB of the loudest end; a sound after it is anything
// over 50 dB under the loudest that 8 ms or more of silence parts from the
// sound before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace voice {

// The stretches of samples [first, end) to silence in a clip (bits: one 0/1
// per sample), each a sound after the speech with the silence either side
// that the speaker's ringing reaches: a short burst or the click the clip
// ends with (see strayEndBurst), or a sound where the source is 35 dB or
// more under its loudest and the heard clip 20 dB or more louder than the
// source.
std::vector<std::pair<size_t, size_t>> strayEndStretches(const std::vector<uint8_t> &bits,
                                                         const std::vector<float> &source);

// Makes samples [first, end) the silent pattern, continuing the alternation
// before them; where that meets the bits after it out of step, the rest of
// the clip is inverted (which the ear cannot tell), so that no edge is left.
void silenceStretch(std::vector<uint8_t> &bits, size_t first, size_t end);

// Both on a packed clip (8 samples a byte, most significant bit first); the
// clip keeps its length. Returns how many samples were silenced.
size_t silenceStrayEnd(std::vector<uint8_t> &packed, const std::vector<float> &source);

// Silences the click a packed clip ends with (see strayEndBurst), and the
// one that silencing leaves ending it, if any; needs no source, so it mends
// a library already built as well. Returns how many samples were silenced.
size_t silenceEndingClicks(std::vector<uint8_t> &packed);

// Empty when the heard clip ends well; otherwise the short burst after its
// speech: a sound within 35 dB of the loudest for at most 8 ms (a click of
// up to about 2 ms, with the speaker ringing after it, on any grid); or the
// click it ends with: its last sound after the speech within 35 dB for at
// most 4 ms, after 6 ms or more 50 dB under the loudest (the speaker rings
// for 4 to 6 ms after the sound before, so that is some 10 ms with nothing
// played), on any of the 2 ms grids.
std::string strayEndBurst(const std::vector<float> &heard);

// Empty when no sound after the speech is 20 dB or more louder than the
// source there, where the source is 35 dB or more under its loudest; both at
// the tick rate, the heard clip as long as its source or longer.
std::string loudOverFaintSource(const std::vector<float> &source, const std::vector<float> &heard);

}  // namespace voice
