// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's speaker: the SDL audio device, the sound generator that
// fills it on SDL's audio thread, the two clocks kept in line (audio_clock.h),
// the device's rest while the speaker is silent (window_audio_idle.h), and a
// device that goes away and comes back.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hosts/audio_buffer_guard.h"
#include "platform/hosts/window_audio_idle.h"
#include "platform/hosts/window_clock.h"
#include "platform/sound_generator.h"

namespace platform {

class WindowAudio {
 public:
  explicit WindowAudio(const WindowClock &clock);
  WindowAudio(const WindowAudio &) = delete;
  WindowAudio &operator=(const WindowAudio &) = delete;
  ~WindowAudio() { close(); }

  // The device is opened at the first sound rather than at start: asking
  // the sound servers and drivers takes milliseconds that would otherwise
  // come before the first picture. After the device went away, a sound opens
  // one again once the system reports a new one, or now and then in case it
  // does not. shouldOpen: a sound now is to try open(); tried: open() was
  // tried before.
  bool shouldOpen() const;
  bool tried() const { return audioTried_; }
  void open();

  // The speaker, asked at host time: a tone, silence, and a clip of 8-bit
  // levels from startUs. Without a device they do nothing.
  void tone(int hz);
  void off();
  void levels(int64_t startUs, const uint8_t *samples, size_t sampleBytes);

  // Pauses the device once the speaker has been silent for a moment.
  void restWhenSilent();

  // SDL_AUDIODEVICEADDED and SDL_AUDIODEVICEREMOVED.
  void deviceEvent(const SDL_AudioDeviceEvent &e);

  // Closes the device (waiting for a running callback).
  void close();

 private:
  void loseAudio();
  void openAudio();
  static void SDLCALL audioCallback(void *self, Uint8 *stream, int len);
  void fillAudio(int16_t *out, int frames);
  int64_t renderedUs() const;
  int64_t generatorUs(int64_t nowUs);
  bool wakeAudio(int64_t nowUs);
  int64_t nowUs() const { return clock_.nowUs(); }

  const WindowClock &clock_;
  bool audioTried_ = false;
  bool audioLost_ = false;         // the device went away; none is open since
  bool audioDeviceAdded_ = false;  // the system reported a new output device since
  int64_t audioTriedUs_ = 0;       // when a device was last opened or lost
  SDL_AudioDeviceID audioDevice_ = 0;
  int audioRateHz_;
  std::mutex audioMutex_;
  AudioIdle audioIdle_;
  AudioBufferGuard audioGuard_;
  bool guarded_ = true;  // the device is a real-time output the guard watches
  std::unique_ptr<SoundGenerator> generator_;
  int64_t audioOffsetUs_ = 0;  // generator clock minus host clock
  bool audioAnchored_ = false;
  int64_t audioSamples_ = 0;    // samples handed to the device
  QuietRun quietRun_;           // silence rendered since the last sound
  bool audioSounding_ = false;  // the last buffer was not silent
  std::vector<int16_t> pcm_;
  std::deque<int16_t> pending_;
};

}  // namespace platform
