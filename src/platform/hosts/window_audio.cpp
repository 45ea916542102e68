// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hosts/window_audio.h"

#include <algorithm>

#include "platform/hosts/audio_clock.h"

namespace platform {

namespace {

// Audio: buffers of 128 frames, 2.7 ms at 48 kHz, or larger on a machine
// that does not keep up with them (audio_buffer_guard.h). The first sound
// after a pause (a key's answer) starts with the next buffer the device asks
// for: heard after up to one buffer (1.3 ms on average), the generator's
// 0.6 ms and what the sound server adds (a few ms through PulseAudio). A sound
// that follows another keeps its time against it instead: heard a buffer, the
// margin of audio_clock.h and those same few ms after it was asked for.
constexpr int kAudioRateHz = 48000;
// After this long of exact silence the audio device is paused until the next
// tone or clip, so a program waiting for a key costs no audio work.
constexpr int64_t kAudioRestAfterUs = 250000;

// The SDL audio device.
class SdlAudioOutput final : public AudioOutput {
 public:
  ~SdlAudioOutput() override { close(); }

  bool open(int rateHz, int frames, Fill fill, Opened *opened) override {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      return false;  // no audio: silence
    fill_ = std::move(fill);
    SDL_AudioSpec want{}, have{};
    want.freq = rateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = Uint16(frames);
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    // Without a device the speaker is silent. The audio subsystem is left
    // to SDL_Quit: shutting it down now would wait for a driver's device
    // watcher (ALSA's sleeps 100 ms), which would hold the program up.
    if (!device_) return false;
    opened->rateHz = have.freq;
    opened->frames = have.samples;
    // SDL's file and null outputs keep no time of their own and cannot run
    // out: a late callback there is no crackle, and opening the device again
    // would start the file anew.
    const char *driver = SDL_GetCurrentAudioDriver();
    opened->realTime =
        !driver || (SDL_strcmp(driver, "disk") != 0 && SDL_strcmp(driver, "dummy") != 0);
    return true;
  }

  void pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

  void close() override {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }

  bool is(uint32_t deviceId) const override { return device_ && deviceId == device_; }

 private:
  static void SDLCALL callback(void *self, Uint8 *stream, int len) {
    static_cast<SdlAudioOutput *>(self)->fill_(reinterpret_cast<int16_t *>(stream), len / 2);
  }

  SDL_AudioDeviceID device_ = 0;
  Fill fill_;
};

}  // namespace

std::unique_ptr<AudioOutput> sdlAudioOutput() {
  return std::make_unique<SdlAudioOutput>();
}

WindowAudio::WindowAudio(std::function<int64_t()> clock, std::unique_ptr<AudioOutput> output)
    : clock_(std::move(clock)),
      output_(std::move(output)),
      audioRateHz_(kAudioRateHz),
      audioIdle_(kAudioRestAfterUs) {}

bool WindowAudio::shouldOpen() const {
  if (open_) return false;
  return audioOpenDue(audioTried_, audioDeviceAdded_, audioLost_, audioRested_, audioTriedUs_,
                      nowUs());
}

void WindowAudio::open() {
  const bool rested = audioRested_;
  audioTried_ = true;
  audioRested_ = false;
  audioDeviceAdded_ = false;
  audioTriedUs_ = nowUs();
  openAudio();
  if (open_)
    audioLost_ = false;
  else if (rested)
    audioLost_ = true;  // gone while it rested: tried again now and then
}

void WindowAudio::tone(int hz) {
  if (!generator_) return;
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    const int64_t now = nowUs();
    start = wakeAudio(now);
    generator_->tone(generatorUs(now), hz);
  }
  if (start) output_->pause(false);
}

void WindowAudio::off() {
  if (!generator_) return;
  std::lock_guard<std::mutex> lock(audioMutex_);
  // A resting device is silent already; it stays at rest.
  if (!audioIdle_.resting()) generator_->off(generatorUs(nowUs()));
}

void WindowAudio::levels(int64_t start, const uint8_t *samples, size_t sampleBytes) {
  if (!generator_) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    wake = wakeAudio(start);
    generator_->levels(generatorUs(start), samples, sampleBytes);
  }
  if (wake) output_->pause(false);
}

void WindowAudio::deviceEvent(const SDL_AudioDeviceEvent &e) {
  if (e.type == SDL_AUDIODEVICEREMOVED) {
    if (!e.iscapture && open_ && output_->is(e.which)) loseAudio();
  } else if (e.type == SDL_AUDIODEVICEADDED) {
    if (!e.iscapture && !open_) audioDeviceAdded_ = true;
  }
}

void WindowAudio::close() {
  output_->close();  // waits for a running callback
  open_ = false;
}

// The device went away (unplugged, its driver failed): it is closed and
// the speaker goes on in silence. Waits keep their length, as they run on
// the host clock, not on the device's.
void WindowAudio::loseAudio() {
  letGo();
  audioLost_ = true;
  audioTriedUs_ = nowUs();
}

// Closes the device and forgets its sound; the next open starts afresh.
void WindowAudio::letGo() {
  close();
  std::lock_guard<std::mutex> lock(audioMutex_);
  generator_.reset();
  pending_.clear();
  audioIdle_ = AudioIdle{kAudioRestAfterUs};
  audioSamples_ = 0;
  quietRun_ = QuietRun{};
  audioSounding_ = false;
  audioAnchored_ = false;
}

void WindowAudio::openAudio() {
  AudioOutput::Opened have;
  open_ = output_->open(
      kAudioRateHz, audioGuard_.frames(),
      [this](int16_t *out, int frames) { fillAudio(out, frames); }, &have);
  if (!open_) return;
  audioRateHz_ = have.rateHz;
  audioGuard_.opened(have.frames);
  guarded_ = have.realTime;
  generator_ = std::make_unique<SoundGenerator>(have.rateHz);
  // The generator's clock starts now, so a sound asked for at once starts
  // with the first buffer; the callbacks keep the clocks in line from here.
  audioOffsetUs_ = -nowUs();
  audioAnchored_ = true;
  output_->pause(false);
}

// Runs on SDL's audio thread. The generator's clock is the host clock plus
// audioOffsetUs_, which each callback moves towards rendering up to just
// before the host's present time: a state requested now is heard in the
// next callback or the one after, and the fixed margin covers callbacks
// that come early. (After a pause the first sound is put at the start of
// the next buffer instead, see wakeAudio.)
void WindowAudio::fillAudio(int16_t *out, int frames) {
  std::lock_guard<std::mutex> lock(audioMutex_);
  const int64_t now = nowUs();
  const int64_t bufferUs = int64_t(frames) * 1000000 / audioRateHz_;
  // A device that keeps running out in sound gets a larger buffer at its
  // next rest.
  if (guarded_) audioGuard_.callback(now, renderedUs(), bufferUs, audioSounding_);
  int64_t endSamples = audioSamples_ + frames;
  int64_t endUs = (endSamples * 1000000 + audioRateHz_ - 1) / audioRateHz_;
  // After a stall the sound asked for meanwhile is passed over, not heard late.
  if (const int64_t skipUs = audioStallSkipUs(audioOffsetUs_, audioAnchored_, now, endUs)) {
    const int64_t toSamples = audioSamples_ + skipUs * audioRateHz_ / 1000000;
    while (audioSamples_ < toSamples) {  // a second at a time, dropped
      audioSamples_ = std::min(toSamples, audioSamples_ + audioRateHz_);
      pcm_.clear();
      generator_->render((audioSamples_ * 1000000 + audioRateHz_ - 1) / audioRateHz_, pcm_);
    }
    pending_.clear();
    endSamples = audioSamples_ + frames;
    endUs = (endSamples * 1000000 + audioRateHz_ - 1) / audioRateHz_;
  }
  audioOffsetUs_ = slewAudioOffset(audioOffsetUs_, audioAnchored_, now, endUs);
  audioAnchored_ = true;
  pcm_.clear();
  generator_->render(endUs, pcm_);
  audioSamples_ = endSamples;
  pending_.insert(pending_.end(), pcm_.begin(), pcm_.end());
  int i = 0;
  for (; i < frames && !pending_.empty(); ++i) {
    out[i] = pending_.front();
    pending_.pop_front();
  }
  std::fill(out + i, out + frames, int16_t(0));
  // Exactly silent, and no clip still going on (clips can hold stretches
  // of exact silence).
  const bool quiet =
      generator_->silent() && std::all_of(out, out + frames, [](int16_t v) { return v == 0; });
  audioIdle_.rendered(quiet, bufferUs);
  quietRun_.rendered(quiet, bufferUs);
  audioSounding_ = !quiet;
}

// The generator's time up to which the callbacks have rendered.
int64_t WindowAudio::renderedUs() const {
  return (audioSamples_ * 1000000 + audioRateHz_ - 1) / audioRateHz_;
}

// Host thread, audioMutex_ held: the generator's time for a request made at
// host time nowUs, never before what is rendered already (audioRequestOffset).
int64_t WindowAudio::generatorUs(int64_t nowUs) {
  audioOffsetUs_ = audioRequestOffset(audioOffsetUs_, false, nowUs, renderedUs());
  return nowUs + audioOffsetUs_;
}

// Host thread, audioMutex_ held: a sound is about to be asked for at host
// time nowUs. Returns true when the device rests and must be started (after
// the lock is let go). After a pause (the device resting, or the speaker
// silent for a while: QuietRun) the sound starts with the next buffer the
// device asks for (audioRequestOffset); the callbacks then bring the clocks
// back in line a sixteenth at a time.
bool WindowAudio::wakeAudio(int64_t nowUs) {
  const bool silent = generator_->silent();
  const bool start = audioIdle_.wake();
  if (start) audioGuard_.restart();
  const bool fresh = quietRun_.asked(silent, start);
  audioOffsetUs_ = audioRequestOffset(audioOffsetUs_, start || fresh, nowUs, renderedUs());
  return start;
}

// Pauses the device once the speaker has been silent for a moment. SDL
// takes the device's lock to pause it, which the callback holds while it
// runs, so audioMutex_ is let go first. A device that asked for a larger
// buffer is opened again with it now, while nothing sounds. After a longer
// rest a real-time device is closed: paused, it still wakes its thread for
// every buffer; the next sound opens it again (window_audio_idle.h).
void WindowAudio::restWhenSilent() {
  if (!generator_) return;
  bool rest = false, reopen = false;
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    const int64_t now = nowUs();
    if (audioIdle_.shouldRest()) {
      audioIdle_.rest();
      restedUs_ = now;
      rest = true;
      reopen = audioGuard_.wantsLarger();
    } else if (!audioCloseDue(audioIdle_.resting(), guarded_, restedUs_, now)) {
      return;
    }
  }
  if (!rest) {  // at rest long enough: closed until the next sound
    letGo();
    audioRested_ = true;
    return;
  }
  output_->pause(true);
  if (reopen) {
    loseAudio();
    open();
  }
}

}  // namespace platform
