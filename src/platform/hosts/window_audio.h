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
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hosts/audio_buffer_guard.h"
#include "platform/hosts/window_audio_idle.h"
#include "platform/sound_generator.h"

namespace platform {

// Where the window's sound goes: SDL's audio device (sdlAudioOutput), or in
// the tests an output that asks for buffers on a clock of the test's own.
class AudioOutput {
 public:
  // Fills a buffer of frames mono 16-bit samples; called by the output, on a
  // thread of its own, for each buffer it plays while it is started.
  using Fill = std::function<void(int16_t *out, int frames)>;
  struct Opened {
    int rateHz = 0;
    int frames = 0;         // samples in each buffer asked for
    bool realTime = false;  // keeps time of its own and can run out (not a file)
  };

  virtual ~AudioOutput() = default;
  // Opens the output, asking for rateHz and a buffer of frames, paused; false
  // when there is none.
  virtual bool open(int rateHz, int frames, Fill fill, Opened *opened) = 0;
  virtual void pause(bool paused) = 0;
  // Closes it, waiting for a running fill.
  virtual void close() = 0;
  // Whether the system's report of a device with this id is about this output.
  virtual bool is(uint32_t deviceId) const = 0;
};

std::unique_ptr<AudioOutput> sdlAudioOutput();

class WindowAudio {
 public:
  explicit WindowAudio(std::function<int64_t()> clock,
                       std::unique_ptr<AudioOutput> output = sdlAudioOutput());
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

  // Pauses the device once the speaker has been silent for a moment, and
  // closes it after a longer silence (window_audio_idle.h).
  void restWhenSilent();

  // SDL_AUDIODEVICEADDED and SDL_AUDIODEVICEREMOVED.
  void deviceEvent(const SDL_AudioDeviceEvent &e);

  // Closes the device (waiting for a running callback).
  void close();

 private:
  void loseAudio();
  void letGo();
  void openAudio();
  void fillAudio(int16_t *out, int frames);
  int64_t renderedUs() const;
  int64_t generatorUs(int64_t nowUs);
  bool wakeAudio(int64_t nowUs);
  int64_t nowUs() const { return clock_(); }

  std::function<int64_t()> clock_;
  std::unique_ptr<AudioOutput> output_;
  bool open_ = false;
  bool audioTried_ = false;
  bool audioLost_ = false;         // the device went away; none is open since
  bool audioRested_ = false;       // the device was closed after a long silence
  bool audioDeviceAdded_ = false;  // the system reported a new output device since
  int64_t audioTriedUs_ = 0;       // when a device was last opened or lost
  int64_t restedUs_ = 0;           // when the device was last paused
  int audioRateHz_;
  std::mutex audioMutex_;
  AudioIdle audioIdle_;
  AudioBufferGuard audioGuard_;
  bool guarded_ = true;  // a real-time output: the guard watches it; closed at a long rest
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
