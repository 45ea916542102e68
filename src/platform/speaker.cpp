#include "platform/speaker.h"

#include <string>

#include "platform/host.h"

namespace platform {

void sound(int hz) {
  // The timer's divisor 1,193,181 / hz does not fit its 16 bits for 18 Hz or
  // less, so such a request never reached the speaker: it keeps what it was doing.
  if (hz <= 18) return;
  Host &h = host();
  h.logEvent("tone", "\"hz\":" + std::to_string(hz));
  h.speakerTone(hz);
}

int64_t levelsDurationUs(size_t sampleBytes) {
  const int64_t timerClocks = static_cast<int64_t>(sampleBytes) * 8 * 72;
  return (timerClocks * 1'000'000 + 1193182 / 2) / 1193182;
}

void nosound() {
  Host &h = host();
  h.logEvent("nosound", "");
  h.speakerOff();
}

}  // namespace platform
