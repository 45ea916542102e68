// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's two clocks of sound: the host clock, on which the program
// asks for tones and clips, and the audio device's, counted in the samples it
// has taken. The generator runs on the host clock plus an offset that each
// audio callback corrects.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace platform {

// The audio callback renders up to this long before the host's present time,
// so a callback that comes a little early never renders past a tone that is
// about to be requested (which would then be heard late, see
// audioRequestOffset). A sound that follows another is heard this margin and
// a buffer after it is asked for; the first after a pause does not wait.
constexpr int64_t kAudioMarginUs = 3000;
// The device's clock and the host's drift apart, and callbacks come early or
// late by a few milliseconds. Each callback moves the host-to-generator offset
// a sixteenth of the way towards lining them up, so jitter averages out and a
// drift is followed without audible jumps; only a stall of the device (or its
// start) lines them up at once.
constexpr int64_t kAudioSlewDivisor = 16;
constexpr int64_t kAudioRealignUs = 100000;

// The offset moved towards linedUp as above: a sixteenth of the way, or all
// of it when not yet anchored or after a stall. For any sink that knows where
// its clocks line up.
inline int64_t slewAudioOffsetTowards(int64_t offsetUs, bool anchored, int64_t linedUp) {
  const int64_t behindUs = offsetUs - linedUp;
  if (!anchored || std::abs(behindUs) > kAudioRealignUs) return linedUp;
  return offsetUs - behindUs / kAudioSlewDivisor;
}

// A stall of the device (the program stopped and continued, a device that
// took no samples for a while) leaves the host's clock ahead of the
// device's. Realigning only the offset would play everything asked for
// before the stall that much late, a song running on past its end; so the
// generator is first moved on over the stall, as if the device had played
// it, up to a little more than the longest clip (31.6 s): past that, what
// was asked for before is over, and the offset alone lines the clocks up.
constexpr int64_t kAudioLongestSkipUs = 35'000'000;

// How far to move the generator on at a callback at host time nowUs that
// would render up to generator time endUs: 0 unless the device stalled.
inline int64_t audioStallSkipUs(int64_t offsetUs, bool anchored, int64_t nowUs, int64_t endUs) {
  const int64_t aheadUs = offsetUs - (endUs - nowUs + kAudioMarginUs);
  if (!anchored || aheadUs <= kAudioRealignUs) return 0;
  return aheadUs < kAudioLongestSkipUs ? aheadUs : kAudioLongestSkipUs;
}

// The offset for a sound asked for at host time nowUs, when the callbacks
// have rendered up to generator time renderedUs. After a pause (`fresh`: the
// device rested, or the speaker has been silent a while) nothing sounds that
// the new sound must keep time against, so it starts where the rendering
// stands: with the first sample of the next buffer the device asks for, not a
// buffer and the margin later. Otherwise the offset stays, unless the request
// would fall before what is rendered (a callback came early; the first
// callbacks after a pause): then the offset moves on to the end of it, so that
// the request and those that follow keep their spacing (a tone its length, a
// clip after a clip its place) instead of being squeezed together.
inline int64_t audioRequestOffset(int64_t offsetUs, bool fresh, int64_t nowUs, int64_t renderedUs) {
  const int64_t atRendered = renderedUs - nowUs;
  return fresh || offsetUs < atRendered ? atRendered : offsetUs;
}

// The offset (generator clock minus host clock) after a callback at host time
// nowUs that renders up to generator time endUs. `anchored`: an earlier
// callback has lined the clocks up. Lined up means endUs is the host's
// present time minus the margin.
inline int64_t slewAudioOffset(int64_t offsetUs, bool anchored, int64_t nowUs, int64_t endUs) {
  return slewAudioOffsetTowards(offsetUs, anchored, endUs - nowUs + kAudioMarginUs);
}

}  // namespace platform
