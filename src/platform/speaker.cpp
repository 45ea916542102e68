// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speaker.h"

#include <string>

#include "platform/host.h"
#include "platform/timing.h"

namespace platform {

void sound(int hz) {
  // The timer's divisor 1,193,181 / hz does not fit its 16 bits for 18 Hz or
  // less, so such a request never reached the speaker: it keeps what it was doing.
  if (hz <= 18) return;
  Host &h = host();
  h.logEvent("tone", {{"hz", hz}});
  h.speakerTone(hz);
}

int64_t levelsDurationUs(size_t sampleBytes) {
  const int64_t timerClocks = static_cast<int64_t>(sampleBytes) * 8 * 72;
  return (timerClocks * 1'000'000 + 1193182 / 2) / 1193182;
}

void playLevels(const uint8_t *samples, size_t sampleBytes) {
  // The clip is heard whole from the moment the host starts it; on the
  // program's clock it takes its exact length from where the previous step
  // ended, so a host that started it a little late makes that up in the
  // next step.
  const int64_t start = timelineUs();
  host().playLevels(samples, sampleBytes);
  setTimeline(start + levelsDurationUs(sampleBytes));
}

void nosound() {
  Host &h = host();
  h.logEvent("nosound", {});
  h.speakerOff();
}

}  // namespace platform
