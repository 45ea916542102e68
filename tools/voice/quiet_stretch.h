// SPDX-License-Identifier: GPL-3.0-or-later
// How a clip's quiet stretches play. Where the source is soft, the clip must
// play soft or silent, never as crackle far louder than its source: a 2 ms
// stretch of the heard clip 20 dB or more louder than the source there,
// where the source is 45 dB or more under its loudest (each signal against
// its own loudest 2 ms). The source there is the loudest of the stretch and
// the 4 ms before it, over which the speaker rings out after a sound, and
// no softer than 60 dB under its loudest.
//
// Only the stretches before the end of the source's speech (the end of its
// last 10 ms all within 30 dB of its loudest) count: after it, a stop's
// release and any burst are the clip end's matter (clip_end.h).
//
// The stretches are looked at every half millisecond, so that the finding
// does not depend on where a 2 ms grid falls; a clip cut by whole bytes keeps
// this grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace voice {

// A soft source: this far under its loudest or more. The weak consonants
// (an "f", the breath of a "p") lie 35 to 45 dB under the loudest vowel; the
// channel can play them only as loud as this, and they are kept.
constexpr double kFaintSourceDb = -45.0;

// The end of the source's speech, in samples (0 when it has none).
size_t sourceSpeechEnd(const std::vector<float> &source);

// The stretches of samples [first, end) of a clip (bits: one 0/1 per sample)
// that play loud over a soft source, with half a millisecond either side for
// the speaker's ringing, merged where they overlap.
std::vector<std::pair<size_t, size_t>> loudQuietStretches(const std::vector<uint8_t> &bits,
                                                          const std::vector<float> &source,
                                                          double faintDb = kFaintSourceDb);

// Silences them on a packed clip (8 samples a byte, most significant bit
// first) with silenceStretch (clip_end.h); the clip keeps its length.
// Silences again where a stretch's edge is still loud, up to 8 rounds.
// Returns how many samples the stretches silenced held, over all rounds.
size_t silenceLoudQuietStretches(std::vector<uint8_t> &packed, const std::vector<float> &source,
                                 double faintDb = kFaintSourceDb);

// Empty when no 2 ms of the heard clip, on any half-millisecond grid, plays
// loud over a soft source; otherwise where the first does. Both at the tick
// rate.
std::string loudOverQuietSource(const std::vector<float> &source, const std::vector<float> &heard,
                                double faintDb = kFaintSourceDb);

// A run of half-millisecond steps where the source stays soft: the samples
// of its 2 ms windows, and the loudest of them (dB under the source's
// loudest). What the shipped-library tests check the heard clips against,
// without the sources.
struct QuietRun {
  size_t first, end;
  double loudestDb;
};
std::vector<QuietRun> quietRuns(const std::vector<float> &source, double faintDb = kFaintSourceDb);

// Empty when no 2 ms window of the heard clip inside a run is 20 dB or more
// louder than the run's loudest; otherwise the first that is.
std::string loudInQuietRun(const std::vector<QuietRun> &runs, const std::vector<float> &heard);

}  // namespace voice
