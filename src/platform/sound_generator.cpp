// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_generator.h"

#if HAPPYOWL_HAVE_SPEEXDSP
#include <speex/speex_resampler.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "platform/speaker_filter.h"

namespace platform {

namespace {

// The speaker is driven one tick at a time, at the rate the timer ran during
// speech: 72 timer clocks per tick.
constexpr int64_t kTimerClockHz = 1193182;
constexpr int64_t kClocksPerTick = 72;

// Ticks that have begun by time tUs.
int64_t ticksAt(int64_t tUs) {
  return tUs <= 0 ? 0 : tUs * kTimerClockHz / (kClocksPerTick * 1000000);
}

// Output gain. The filter can swing a little past +/-2 on the edges of a slow
// full-scale square wave (high-pass step plus the low-pass overshoot), so one
// unit of level maps to 0.4 of full scale: loud enough, never clipped.
constexpr double kOutputGain = 0.4 * 32767.0;

// The resampler: Speex's windowed-sinc interpolator at quality 1, a filter
// 16 ticks long, flat to 6 kHz (far above the speaker's 3.5 kHz roll-off) and
// holding the images of the tick rate (16,572 - f Hz and up) some 60 dB under
// the tone for tones up to 7 kHz. It hands out each output sample as soon as
// the ticks under its filter are in, so sound comes out half the filter (8
// ticks, 0.48 ms) after its time, plus the few output samples rendering keeps
// in hand so that every render can return exactly the samples up to its
// time: about 0.57 ms at 48 kHz, in the device and in the audio file alike.
// (A block resampler would hold 6 to 12 ms.)
[[maybe_unused]] constexpr int kResamplerQuality = 1;

// Timer channel 2 in square-wave mode: the divisor the PC would load for hz,
// and the output high for the first (d + 1) / 2 clocks of every d.
int64_t toneDivisor(int hz) {
  int64_t d = (kTimerClockHz - 1) / hz;
  if (d == 0) d = 65536;  // a zero reload counts 65,536
  return std::max<int64_t>(d, 2);
}

// Timer clocks with the output high among the first x clocks of the tone.
int64_t highClocks(int64_t x, int64_t divisor) {
  const int64_t high = (divisor + 1) / 2;
  return (x / divisor) * high + std::min(x % divisor, high);
}

struct Event {
  int64_t tick = 0;
  enum Kind { Tone, Off, Levels } kind = Off;
  int hz = 0;
  std::vector<uint8_t> bits;
};

}  // namespace

struct SoundGenerator::Impl {
  int outputRateHz;
  // Output at the tick rate itself: the filtered ticks are the samples, with
  // no resampler and no delay (for a sink that resamples by itself).
  bool atTickRate;
  SpeakerFilter filter;
#if HAPPYOWL_HAVE_SPEEXDSP
  SpeexResamplerState *resampler = nullptr;
#else
  void *resampler = nullptr;  // built without a resampler: other rates are silent
#endif

  std::deque<Event> pending;  // in time order, applied as the ticks reach them
  int64_t ticksDone = 0;      // ticks already run through the filter
  int64_t lastEventTick = 0;

  // Current speaker state.
  Event::Kind state = Event::Off;
  int64_t divisor = 0;    // tone
  int64_t toneClock = 0;  // timer clocks since the tone started, mod divisor
  std::vector<uint8_t> bits;
  size_t bitIndex = 0;  // next bit of the stream to play

  int64_t samplesOut = 0;    // samples handed out so far
  int64_t delaySamples = 0;  // silence still to hand out before the resampler's output
  int64_t delayUs = 0;       // how much later than its time sound comes out
  std::deque<int16_t> ready;

  static constexpr double kSettledLevel = 1e-12;
  static constexpr int kSettleTicks = 64;
  int quietTicks = 0;  // ticks of silence with the output below kSettledLevel

  double fade[kStreamFadeTicks];
  std::vector<float> tickBuffer;
  std::vector<float> outBuffer;

  explicit Impl(int rate)
      : outputRateHz(rate == kTickRateOutput ? int(std::lround(kSpeechTickRateHz)) : rate),
        atTickRate(rate == kTickRateOutput) {
    for (int i = 0; i < kStreamFadeTicks; ++i) fade[i] = streamFadeGain(size_t(i));
    if (atTickRate) return;
#if HAPPYOWL_HAVE_SPEEXDSP
    // The exact ratio, tick rate to output rate: 1,193,182 / (72 * rate).
    int error = 0;
    resampler = speex_resampler_init_frac(1, spx_uint32_t(kTimerClockHz),
                                          spx_uint32_t(kClocksPerTick * rate),
                                          spx_uint32_t(std::lround(kSpeechTickRateHz)),
                                          spx_uint32_t(rate), kResamplerQuality, &error);
    if (error != RESAMPLER_ERR_SUCCESS) {
      if (resampler) speex_resampler_destroy(resampler);
      resampler = nullptr;  // rendered as silence
      return;
    }
    // After n ticks the resampler has given every output sample whose time
    // (less its filter's delay) is before tick n: up to one tick's worth of
    // output samples short of the render's time, which this many samples
    // of silence in front cover.
    delaySamples = int64_t(std::ceil(double(rate) / kSpeechTickRateHz)) + 1;
    const double filterTicks = speex_resampler_get_input_latency(resampler);
    delayUs = std::lround(filterTicks * 1e6 / kSpeechTickRateHz + delaySamples * 1e6 / rate);
#endif
  }

  ~Impl() {
#if HAPPYOWL_HAVE_SPEEXDSP
    if (resampler) speex_resampler_destroy(resampler);
#endif
  }

  int64_t clampTick(int64_t tUs) {
    // An event for a tick already played takes effect at the next one.
    const int64_t tick = std::max({ticksAt(tUs), ticksDone, lastEventTick});
    lastEventTick = tick;
    return tick;
  }

  void apply(Event &e) {
    state = e.kind;
    switch (e.kind) {
      case Event::Tone:
        divisor = toneDivisor(e.hz);
        toneClock = 0;
        break;
      case Event::Levels:
        bits.swap(e.bits);
        bitIndex = 0;
        if (bits.empty()) state = Event::Off;
        break;
      case Event::Off:
        break;
    }
  }

  // The speaker level for the next tick: +/-1 or 0, a tone averaged over the tick.
  double nextLevel() {
    switch (state) {
      case Event::Tone: {
        const int64_t high =
            highClocks(toneClock + kClocksPerTick, divisor) - highClocks(toneClock, divisor);
        toneClock = (toneClock + kClocksPerTick) % divisor;
        return double(2 * high - kClocksPerTick) / double(kClocksPerTick);
      }
      case Event::Levels: {
        const bool set = bits[bitIndex / 8] & (0x80 >> (bitIndex % 8));
        const size_t total = bits.size() * 8;
        const size_t edge = std::min(bitIndex, total - 1 - bitIndex);
        const double gain = edge < kStreamFadeTicks ? fade[edge] : 1.0;
        if (++bitIndex == total) {
          state = Event::Off;
          bits.clear();
        }
        return set ? gain : -gain;
      }
      case Event::Off:
        break;
    }
    return 0.0;
  }

  // After silence the filter's state decays towards zero without reaching it:
  // it ends in a cycle of subnormal values, each step many times slower than
  // a normal one, for as long as the speaker stays silent (the whole of a key
  // wait, in the audio callback). Once the speaker has been silent and the
  // output far below one part in 2^40 for a while, the state is cleared to
  // exact zeros, which are cheap and stay zero. The sound does not change.
  void settle(double level, double y) {
    if (level != 0.0 || std::fabs(y) > kSettledLevel) {
      quietTicks = 0;
    } else if (quietTicks < kSettleTicks && ++quietTicks == kSettleTicks) {
      filter.reset();
    }
  }

  // Runs the ticks up to endTick through the filter and the resampler.
  void runTicks(int64_t endTick) {
    while (ticksDone < endTick) {
      const int64_t chunk = std::min<int64_t>(endTick - ticksDone, 1024);
      tickBuffer.resize(size_t(chunk));
      for (int64_t i = 0; i < chunk; ++i) {
        while (!pending.empty() && pending.front().tick <= ticksDone + i) {
          apply(pending.front());
          pending.pop_front();
        }
        const double level = nextLevel();
        const double y = filter.step(level);
        settle(level, y);
        tickBuffer[size_t(i)] = float(y * kOutputGain);
      }
      ticksDone += chunk;
      resample(tickBuffer.data(), size_t(chunk));
    }
  }

  static int16_t toPcm(float v) {
    return int16_t(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f));
  }

  void resample(const float *in, size_t count) {
    if (atTickRate) {
      for (size_t i = 0; i < count; ++i) ready.push_back(toPcm(in[i]));
      return;
    }
#if HAPPYOWL_HAVE_SPEEXDSP
    if (!resampler) return;
    outBuffer.resize(count * size_t(outputRateHz / 16000 + 1) + 16);
    size_t used = 0;
    while (used < count) {
      spx_uint32_t inDone = spx_uint32_t(count - used);
      spx_uint32_t outDone = spx_uint32_t(outBuffer.size());
      if (speex_resampler_process_float(resampler, 0, in + used, &inDone, outBuffer.data(),
                                        &outDone) != RESAMPLER_ERR_SUCCESS) {
        return;
      }
      used += inDone;
      for (size_t i = 0; i < outDone; ++i) ready.push_back(toPcm(outBuffer[i]));
      if (inDone == 0 && outDone == 0) break;
    }
#endif
  }

  // Hands out the samples up to target that are ready: first the fixed delay's
  // silence, then what the resampler has given.
  void drain(int64_t target, std::vector<int16_t> &out) {
    while (samplesOut < target) {
      if (delaySamples > 0) {
        out.push_back(0);
        --delaySamples;
      } else if (!ready.empty()) {
        out.push_back(ready.front());
        ready.pop_front();
      } else if (!resampler && !atTickRate) {
        out.push_back(0);
      } else {
        return;  // the resampler holds more than expected; the rest follows next time
      }
      ++samplesOut;
    }
  }

  void render(int64_t tUs, std::vector<int16_t> &out) {
    const int64_t endTick = ticksAt(tUs);
    const int64_t target = atTickRate ? endTick : tUs <= 0 ? 0 : tUs * outputRateHz / 1000000;
    // In slices, so that a long render (a whole run dumped at its end) never
    // holds more than a slice of sound in the queue.
    while (ticksDone < endTick) {
      runTicks(std::min<int64_t>(endTick, ticksDone + 16384));
      drain(target, out);
    }
    drain(target, out);
  }
};

SoundGenerator::SoundGenerator(int outputRateHz) : impl_(std::make_unique<Impl>(outputRateHz)) {}
SoundGenerator::~SoundGenerator() = default;

void SoundGenerator::tone(int64_t tUs, int hz) {
  if (hz <= 0) return off(tUs);
  Event e;
  e.tick = impl_->clampTick(tUs);
  e.kind = Event::Tone;
  e.hz = hz;
  impl_->pending.push_back(std::move(e));
}

void SoundGenerator::off(int64_t tUs) {
  Event e;
  e.tick = impl_->clampTick(tUs);
  e.kind = Event::Off;
  impl_->pending.push_back(std::move(e));
}

void SoundGenerator::levels(int64_t tUs, const uint8_t *samples, size_t sampleBytes) {
  Event e;
  e.tick = impl_->clampTick(tUs);
  e.kind = Event::Levels;
  if (samples) e.bits.assign(samples, samples + sampleBytes);
  impl_->pending.push_back(std::move(e));
}

void SoundGenerator::render(int64_t tUs, std::vector<int16_t> &out) {
  impl_->render(tUs, out);
}

bool SoundGenerator::silent() const {
  return impl_->state == Event::Off && impl_->pending.empty() &&
         impl_->quietTicks >= Impl::kSettleTicks;
}

int SoundGenerator::outputRateHz() const {
  return impl_->outputRateHz;
}

int64_t SoundGenerator::delayUs() const {
  return impl_->delayUs;
}

}  // namespace platform
