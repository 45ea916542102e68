// SPDX-License-Identifier: GPL-3.0-or-later
// The window host's audio device buffer: as small as the machine keeps up
// with. A key's answer waits for the next buffer the device asks for, so a
// buffer of 128 frames (2.7 ms at 48 kHz) answers sooner than one of 256. A
// small buffer needs the audio callback to run in time, though: on a busy
// machine a callback that comes too late leaves the device with nothing to
// play, which is heard as a crackle. So the host starts small and watches the
// callbacks; when they come late again and again it doubles the buffer (the
// device is opened again with it at the next rest), up to 1024 frames. A
// machine that stalls for longer than that buffer would cover (the program
// stopped, every core busy for a tenth of a second) keeps its buffer: a larger
// one would only make every key's answer later.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

namespace platform {

constexpr int kAudioFirstFrames = 128;
constexpr int kAudioLargestFrames = 1024;
// A callback is late when the device has run ahead of the sound handed to it
// by more than a buffer and this much: the sound it had in hand ran out.
constexpr int64_t kAudioLateSlackUs = 2000;
// This many late callbacks within this long grow the buffer. One now and then
// (the machine busy for a moment) is not worth a longer wait on every key.
constexpr int kAudioLateLimit = 3;
constexpr int64_t kAudioLateWindowUs = 30'000'000;
// The device's clock may run slower than the host's by up to one part in
// this (a thousandth, far more than real clocks drift), which is not lateness.
constexpr int64_t kAudioDriftDivisor = 1000;

class AudioBufferGuard {
 public:
  // The buffer to open the device with.
  int frames() const { return frames_; }
  // Whether the open device should be opened again with frames().
  bool wantsLarger() const { return frames_ != openedFrames_; }

  // The device was opened with a buffer of deviceFrames (which may differ
  // from what was asked for): it is watched from its next callback on.
  void opened(int deviceFrames) {
    frames_ = openedFrames_ = deviceFrames;
    late_.clear();
    restart();
  }
  // The device was started again: the callbacks' timing counts from the next
  // one (while the device rested it played silence of its own).
  void restart() { anchored_ = false; }

  // A callback at host time nowUs, before which the device had taken takenUs
  // of sound, for a buffer of bufferUs; `sounding`: the buffer before this one
  // was not silent. Returns true when this callback grew the buffer (frames()
  // is then the new size).
  //
  // Host time minus the device's time stays within a band while the device
  // keeps up (callbacks come a little early or late). When the device runs out
  // it plays silence of its own that takes no sound from us, and the band
  // moves up by as much: a callback that finds the difference more than a
  // buffer (and the slack) above the lowest seen is late, and the band is
  // taken from there on. Only a gap that cut into sound is heard: running out
  // in silence only makes what comes next start a little later, so it does
  // not count; nor does a gap that the largest buffer would not have bridged
  // either.
  bool callback(int64_t nowUs, int64_t takenUs, int64_t bufferUs, bool sounding) {
    const int64_t lagUs = nowUs - takenUs;
    if (wantsLarger()) return false;  // already asked for
    if (!anchored_) {
      anchored_ = true;
      floorUs_ = lagUs;
      lastUs_ = nowUs;
      return false;
    }
    floorUs_ = std::min(lagUs, floorUs_ + (nowUs - lastUs_) / kAudioDriftDivisor);
    lastUs_ = nowUs;
    const int64_t lateUs = lagUs - floorUs_;
    if (lateUs <= bufferUs + kAudioLateSlackUs) return false;
    floorUs_ = lagUs;
    const int64_t largestUs = bufferUs * kAudioLargestFrames / std::max(openedFrames_, 1);
    if (!sounding || lateUs > largestUs + kAudioLateSlackUs) return false;
    late_.push_back(nowUs);
    while (late_.front() < nowUs - kAudioLateWindowUs) late_.pop_front();
    if (int(late_.size()) < kAudioLateLimit || openedFrames_ >= kAudioLargestFrames) return false;
    late_.clear();
    frames_ = std::min(openedFrames_ * 2, kAudioLargestFrames);
    return true;
  }

 private:
  int frames_ = kAudioFirstFrames;
  int openedFrames_ = kAudioFirstFrames;  // the open device's buffer
  bool anchored_ = false;
  int64_t floorUs_ = 0;       // the lowest host-minus-device time seen, less drift
  int64_t lastUs_ = 0;        // the last callback's host time
  std::deque<int64_t> late_;  // host times of late callbacks within the window
};

}  // namespace platform
