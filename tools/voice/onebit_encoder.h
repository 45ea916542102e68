// SPDX-License-Identifier: GPL-3.0-or-later
// Turns speech audio into 1-bit speaker samples that sound as close to it as
// the speaker allows (heard through platform::SpeakerFilter).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voice {

struct EncoderSettings {
  double preEmphasis = 0.9;  // y[n] = x[n] - a x[n-1]; 0 for bright voices
  // The search: how many bit paths survive each sample, and how many samples
  // late each bit is decided (at most 63).
  int paths = 32;
  int decisionDelay = 24;
  // Level of the target relative to a source normalised to peak 1. Above 1
  // the search trades clipping for loudness, which the 1-bit speaker needs.
  double targetGain = 2.5;
  // Passages this far below the loudest part are silence (bits 1010...).
  double gateDb = 40.0;
  // Weight of the error above 5 kHz, which keeps idle tones out.
  double highBandWeight = 0.5;
  // Passes of the second stage, which changes single bits where that brings
  // the band envelopes of the output closer to the source's; 0 skips it.
  int refinePasses = 6;
  // How much a change may not raise the output above 5 kHz (hiss).
  double refineHighPenalty = 0.5;
  // How much louder than the source, each against its loudest, the second
  // stage may make any 2 ms of the output (where the source is soft).
  double quietHeadroomDb = 20.0;
  // Where the source counts as soft there (quiet_stretch.h): from 45 dB
  // under its loudest. From 35 or 40 dB the weak consonants (an "f", a
  // "p" before its vowel) go silent too, and the measures fall.
  double quietSourceDb = -45.0;
  // Passes of the second stage after the bursts it left after the speech
  // (clip_end.h) and the loud stretches over a soft source (quiet_stretch.h)
  // are silenced and held silent; 0 leaves them. None when the stage is
  // skipped.
  int endPasses = 2;
};

// source: mono samples at platform::speechTickRateHz, -1 .. 1.
// Returns the samples packed 8 per byte, most significant bit first.
std::vector<uint8_t> encodeOneBit(const std::vector<float> &source,
                                  const EncoderSettings &settings = {});

// Reads an audio file of any common format and rate (libsndfile), mixes it to
// mono and resamples it to the speech tick rate. Empty with *error set on failure.
std::vector<float> loadAudioAtTickRate(const std::string &path, std::string *error);

}  // namespace voice
