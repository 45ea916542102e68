// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/browser_audio.h"

#include <emscripten.h>

namespace platform {

namespace {

// (Kept as written: the C++ formatter would split JavaScript operators.)
// clang-format off

// The speaker's events, stamped with the program's clock (microseconds),
// to the page's audio worklet, which renders them (speaker-worklet.js).
EM_JS(void, jsSoundTone, (double tUs, int hz), {
  if (Module.owlSound) Module.owlSound('tone', tUs, hz, null);
});
EM_JS(void, jsSoundOff, (double tUs), {
  if (Module.owlSound) Module.owlSound('off', tUs, 0, null);
});
EM_JS(void, jsSoundLevels, (double tUs, const uint8_t *bits, int count), {
  if (Module.owlSound) Module.owlSound('levels', tUs, 0, HEAPU8.slice(bits, bits + count));
});

// clang-format on

}  // namespace

void BrowserAudio::tone(int64_t tUs, int hz) {
  if (hz <= 0) return off(tUs);
  jsSoundTone(double(tUs), hz);
  soundOn_ = true;
}

void BrowserAudio::off(int64_t tUs) {
  if (!soundOn_) return;
  jsSoundOff(double(tUs));
  soundOn_ = false;
}

void BrowserAudio::levels(int64_t tUs, const uint8_t *samples, size_t sampleBytes) {
  if (samples && sampleBytes > 0) jsSoundLevels(double(tUs), samples, int(sampleBytes));
  // (The speaker is silent after a clip's last bit.)
  soundOn_ = false;
}

}  // namespace platform
