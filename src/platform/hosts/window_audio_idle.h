// SPDX-License-Identifier: GPL-3.0-or-later
// When the window host's audio device may rest. SDL keeps calling for sound
// a few hundred times a second even while the speaker is silent; once the
// output has been exactly silent for a moment the device is paused, and the
// next tone or clip starts it again. Pausing only after true silence and
// starting again from it means the sound never jumps: no click either way.
#pragma once

#include <cstdint>

namespace platform {

class AudioIdle {
 public:
  explicit AudioIdle(int64_t restAfterUs) : restAfterUs_(restAfterUs) {}

  // The audio callback rendered a buffer of bufferUs; silent when every
  // sample in it was zero. Silence is counted in sound rendered, not in time
  // passed, so a callback that runs late never lets a sound asked for (and
  // not yet rendered) be paused away.
  void rendered(bool silent, int64_t bufferUs) { silentUs_ = silent ? silentUs_ + bufferUs : 0; }

  // Whether the device should be paused now: running, and silent for long enough.
  bool shouldRest() const { return !resting_ && silentUs_ >= restAfterUs_; }
  void rest() { resting_ = true; }
  bool resting() const { return resting_; }

  // A sound was asked for. Returns true when the device is resting and has to
  // be started again; either way the silence counts from the start again, so
  // the sound is not paused before it is heard.
  bool wake() {
    silentUs_ = 0;
    const bool wasResting = resting_;
    resting_ = false;
    return wasResting;
  }

 private:
  int64_t restAfterUs_;
  int64_t silentUs_ = 0;  // sound rendered since the last sound or request
  bool resting_ = false;
};

// After this long of silence rendered (and nothing asked for meanwhile) a
// sound is a new one: it starts with the next buffer, with nothing to keep
// time against. A sound sooner after another keeps its time against it.
constexpr int64_t kAudioFreshAfterUs = 100000;

class QuietRun {
 public:
  // The callback rendered bufferUs of sound; quiet when all of it was silence.
  void rendered(bool quiet, int64_t bufferUs) { quietUs_ = quiet ? quietUs_ + bufferUs : 0; }

  // A sound is asked for, the speaker silent or not, the device woken from
  // its rest or not. Returns true when the sound is a fresh one; the silence
  // counts from the start again after a fresh sound or a wake.
  bool asked(bool speakerSilent, bool deviceWoke) {
    const bool fresh = speakerSilent && quietUs_ >= kAudioFreshAfterUs;
    if (fresh || deviceWoke) quietUs_ = 0;
    return fresh;
  }

 private:
  int64_t quietUs_ = 0;
};

// After the audio device went away, a sound tries to open one again at most
// this often (besides at once when the system reports a new device).
constexpr int64_t kAudioRetryUs = 10'000'000;

// Whether a sound asked for at nowUs, with no device open, is to try to open
// one: the first sound does, and the first after the device was closed at a
// long rest; after that only when the system has reported a new output
// device since the last try, or when a device that was open went away at
// least kAudioRetryUs ago (lastUs: the last try or loss). A machine without a
// device at all is not asked again and again.
inline bool audioOpenDue(bool tried, bool deviceAdded, bool lost, bool rested, int64_t lastUs,
                         int64_t nowUs) {
  if (!tried || rested) return true;
  return deviceAdded || (lost && nowUs >= lastUs + kAudioRetryUs);
}

// A paused SDL device still wakes its thread for every buffer to play
// silence: with buffers of 2.7 ms, hundreds of times a second, a percent or
// two of a core at a menu. So a device at rest this long is closed, and the
// next sound opens it again, which costs that sound a few milliseconds (the
// sound server's new stream). A child at play presses keys more often than
// this; a program left waiting for a key then wakes only for its screen.
constexpr int64_t kAudioCloseAfterUs = 2'000'000;

// Whether the device, paused since restedUs, is to be closed at nowUs: one
// that keeps real time (a sound card, a sound server), resting for
// kAudioCloseAfterUs. SDL's file output is kept open, as opening it again
// would start its file anew.
inline bool audioCloseDue(bool resting, bool realTime, int64_t restedUs, int64_t nowUs) {
  return resting && realTime && nowUs - restedUs >= kAudioCloseAfterUs;
}

}  // namespace platform
