// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker as pure code: speaker states in (tones, silence, 1-bit sample
// streams, each from a time on), 16-bit mono PCM out. The speaker level is
// worked out once per speech tick (1,193,182 / 72 Hz), run through the
// speaker filter and resampled to the output rate. Tests drive it without an
// audio device; the window host feeds the device from it and the headless
// host writes it to a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundGenerator {
 public:
  // As an output rate: the speech tick rate itself, with no resampling and no
  // delay, for a sink that resamples by itself (outputRateHz() then gives the
  // tick rate rounded to whole hertz, which such a sink is told).
  static constexpr int kTickRateOutput = 0;

  explicit SoundGenerator(int outputRateHz = 48000);
  ~SoundGenerator();
  SoundGenerator(const SoundGenerator &) = delete;
  SoundGenerator &operator=(const SoundGenerator &) = delete;

  // From time tUs on (times never go backwards) the speaker plays a square
  // wave of hz, or is silent.
  void tone(int64_t tUs, int hz);
  void off(int64_t tUs);
  // From tUs on, one bit per speech tick, most significant bit first; the
  // speaker is silent after the last bit.
  void levels(int64_t tUs, const uint8_t *samples, size_t sampleBytes);

  // Appends the output up to time tUs to out.
  void render(int64_t tUs, std::vector<int16_t> &out);
  // True when everything rendered so far ended in silence that stays: the
  // speaker off with nothing asked for after it, and the sound died away.
  // (A clip can hold stretches of exact silence in its middle; this tells
  // them apart from the end, so a sink never rests inside a clip.)
  bool silent() const;
  int outputRateHz() const;
  // How much later than its time a change of the speaker is heard in the
  // output: the resampler's filter and what rendering keeps in hand (about
  // 0.6 ms at 48 kHz; none at the tick rate).
  int64_t delayUs() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
