// SPDX-License-Identifier: GPL-3.0-or-later
// The browser host's speaker: the program's sound events, stamped with its
// clock, go to the page's audio worklet (browser/speaker-worklet.js), which
// renders them with the speaker model as the sound is asked for. Nothing is
// rendered ahead here, so a sound asked for is heard as soon as the browser's
// output path allows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class BrowserAudio {
 public:
  // From time tUs on (the program's clock) a square wave of hz, or silence.
  void tone(int64_t tUs, int hz);
  void off(int64_t tUs);
  // A clip's bits, one a speech tick, from tUs on; silence after them.
  void levels(int64_t tUs, const uint8_t *samples, size_t sampleBytes);

 private:
  bool soundOn_ = false;  // a tone sounds (an off is due)
};

}  // namespace platform
