// SPDX-License-Identifier: GPL-3.0-or-later
// The one boundary between the program and the machine it runs on. The
// program calls the platform operations (bgi.h, keyboard.h, timing.h,
// speaker.h, dosfile.h); they reach the machine only through the current Host.
// Two hosts exist: the SDL window host and the headless host (hosts/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/log_fields.h"

namespace platform {

// Thrown out of any wait when the run must end: the window was closed, the
// system asked the program to quit, or a headless script has been used up
// while the program waits for a key, or the virtual clock passed its limit.
// Activities do not catch it; runProgram does, and ends the program as a
// confirmed exit would (graphics closed, buffers released, status 0).
struct QuitRequest {
  std::string reason;
};

struct TapArea;  // keyboard.h

class Host {
 public:
  virtual ~Host() = default;

  // The host clock in microseconds since the run began: real time in the
  // window host, virtual time in the headless host.
  virtual int64_t nowUs() = 0;

  // The one waiting primitive. Returns when the clock reaches deadlineUs or,
  // if wakeOnKey, as soon as a key is in the type-ahead buffer or a mouse
  // report has reached the program's handler (mouse.h). While it waits the
  // host pumps its events, fills the type-ahead buffer, passes the mouse to
  // the mouse driver and presents the screen if it changed. A deadline of
  // INT64_MAX with wakeOnKey waits for a key (or a mouse report) only.
  // Throws QuitRequest when the run must end.
  virtual void waitUntil(int64_t deadlineUs, bool wakeOnKey) = 0;

  // Speaker: a square wave of hz (the caller has already dropped requests of
  // 18 Hz or less), or silence.
  virtual void speakerTone(int hz) = 0;
  virtual void speakerOff() = 0;

  // Plays 1-bit samples, 8 per byte, most significant bit first, one bit per
  // tick at 1,193,182 / 72 ticks a second, and blocks the caller for exactly
  // 8 * sampleBytes / 16,571.97 seconds. Keys typed meanwhile wait in the
  // type-ahead buffer. Leaves the speaker silent.
  virtual void playLevels(const uint8_t *samples, size_t sampleBytes) = 0;

  // Which display detectgraph finds.
  virtual Display display() const = 0;

  // Graphics start and end (the framebuffer is platform::screen()).
  virtual bool openScreen() = 0;  // false: no display can be shown
  virtual void closeScreen() = 0;
  // Why the last openScreen failed, in words for a parent ("" if unknown).
  virtual std::string screenProblem() const { return {}; }

  // The run is ending on a fatal error: a host whose output streams nobody
  // sees (a full-screen window) shows the message on the screen for a while.
  // Called while graphics is still open; returns when the message has been
  // seen or the run must end at once. Must not throw.
  virtual void showFatalMessage(const std::string &message) {}

  // What a tap on the picture types from now on (keyboard.h's setTapAreas):
  // the hosts that take taps keep a copy; none clears them.
  virtual void setTapAreas(const std::vector<TapArea> &areas) {}

  // Adds one event to the run's event log (the headless host writes JSON
  // lines; the window host keeps them only with --log), its fields after
  // "t" and "ev" in the order given.
  virtual void logEvent(const char *ev, const LogFields &fields) {}

  // The run is ending with this exit status: the headless host logs
  // {"ev":"exit","status":N} and writes its screenshot, dumps, log and audio
  // (of the screen as last shown, also after closegraph). Returns the status
  // the process ends with: 2 instead of 0 when an output could not be written.
  virtual int finish(int exitStatus) { return exitStatus; }
};

Host &host();
// Installs h (null: none) and starts a fresh run on it: no key waiting, no
// half-read extended key, no poll or drawing time owed from an earlier run.
void setHost(Host *h);

// What ends a host's wait that wakes on input (waitUntil's wakeOnKey): a key
// in the type-ahead buffer, or a mouse report that reached the program's
// handler since the wait began. Without wakeOnKey nothing does.
class InputWake {
 public:
  explicit InputWake(bool wakeOnKey);
  bool woken() const;

 private:
  bool wakeOnKey_;
  uint64_t mouseReports_;
};

}  // namespace platform
