// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker model for the page's audio worklet: the program's own sound
// generator (sound_generator.h, at the speech tick rate, one output sample a
// tick), built into a small WebAssembly module of its own that the worklet
// runs. The worklet places the program's sound events on its own clock and
// renders each quantum of sound as it is asked for, so a sound asked for is
// in the next quantum, with the very samples the window and headless hosts
// make of it.
//
// Times here are the worklet's, in microseconds from its first sample.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/sound_generator.h"

namespace {

constexpr int64_t kTimerClockHz = 1193182;
constexpr int64_t kClocksPerTick = 72;

platform::SoundGenerator &generator() {
  static platform::SoundGenerator g(platform::SoundGenerator::kTickRateOutput);
  return g;
}

int64_t ticksDone = 0;
std::vector<uint8_t> clip;
std::vector<int16_t> pcm;
std::vector<float> out;

// The first time at which tick t has begun (the generator's ticksAt(t) is t).
int64_t tickStartUs(int64_t tick) {
  const int64_t den = kTimerClockHz;
  return (tick * kClocksPerTick * 1000000 + den - 1) / den;
}

}  // namespace

extern "C" {

// Where the next clip's bytes go before owl_dsp_levels.
EMSCRIPTEN_KEEPALIVE uint8_t *owl_dsp_clip(int bytes) {
  clip.resize(size_t(bytes > 0 ? bytes : 0));
  return clip.data();
}

EMSCRIPTEN_KEEPALIVE void owl_dsp_levels(double tUs) {
  generator().levels(int64_t(tUs), clip.data(), clip.size());
}

EMSCRIPTEN_KEEPALIVE void owl_dsp_tone(double tUs, int hz) {
  generator().tone(int64_t(tUs), hz);
}

EMSCRIPTEN_KEEPALIVE void owl_dsp_off(double tUs) {
  generator().off(int64_t(tUs));
}

// The time of the next sample to render.
EMSCRIPTEN_KEEPALIVE double owl_dsp_now_us() {
  return double(tickStartUs(ticksDone));
}

// Renders the next count samples (full scale +/-1); returns where they are.
EMSCRIPTEN_KEEPALIVE float *owl_dsp_render(int count) {
  ticksDone += count;
  pcm.clear();
  generator().render(tickStartUs(ticksDone), pcm);
  out.assign(size_t(count), 0.0f);
  for (size_t i = 0; i < pcm.size() && i < out.size(); ++i) out[i] = float(pcm[i]) / 32768.0f;
  return out.data();
}

// Whether the speaker is silent and stays so until the next event.
EMSCRIPTEN_KEEPALIVE int owl_dsp_silent() {
  return generator().silent() ? 1 : 0;
}

}  // extern "C"
