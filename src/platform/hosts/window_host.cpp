// SPDX-License-Identifier: GPL-3.0-or-later
// The window host: the screen in an SDL window (full screen unless --window),
// keys from the SDL keyboard, the speaker through SDL audio. It is made of
// three parts: the screen (window_presenter.h), the input (window_events.h)
// and the speaker (window_audio.h). Everything the program waits for goes
// through waitUntil (wait_loop.h), which pumps events, presents the screen
// when it changed (at most once a display frame) and otherwise sleeps in
// SDL's event wait, so a program waiting for a key uses no CPU.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/event_log.h"
#include "platform/hosts/fatal_message.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/wait_loop.h"
#include "platform/hosts/window_audio.h"
#include "platform/hosts/window_clock.h"
#include "platform/hosts/window_events.h"
#include "platform/hosts/window_presenter.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/speaker.h"

namespace platform {

namespace {

class WindowHost final : public Host {
 public:
  WindowHost(const Options &options, bool sleptClock) : options_(options), clock_(sleptClock) {
    // SDL's video start reads and parses the locale's whole compose table
    // (for the X input method, or xkbcommon's on Wayland): thousands of
    // lines, about 7 ms, most of the video start, before the first picture.
    // The activities read letters, digits and keys without text, which
    // compose nothing, so an empty table serves them as well (a dead key then
    // types nothing instead of an accent); a table the user names is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Failing here is no failure: openScreen then reports that no display
    // can be shown. Audio is opened at the first sound (ensureAudio).
    SDL_Init(SDL_INIT_EVENTS);
    mouseDriver().setPresent(!options.noMouse);
  }

  ~WindowHost() override { shutdown(); }

  int64_t nowUs() override { return clock_.nowUs(); }

  void waitUntil(int64_t deadlineUs, bool wakeOnKey) override {
    WaitSteps steps{*this};
    waitFramePaced(steps, deadlineUs, wakeOnKey);
  }

  void speakerTone(int hz) override {
    ensureAudio();
    audio_.tone(hz);
  }

  void speakerOff() override { audio_.off(); }

  void playLevels(const uint8_t *samples, size_t sampleBytes) override {
    ensureAudio();
    const int64_t start = nowUs();
    audio_.levels(start, samples, sampleBytes);
    // The caller is held for the clip's length; meanwhile events are pumped
    // and the screen kept up, and keys typed go into the type-ahead buffer.
    waitUntil(start + levelsDurationUs(sampleBytes), false);
  }

  Display display() const override { return options_.display.value_or(Display::Vga); }

  bool openScreen() override { return presenter_.open(); }

  void closeScreen() override { presenter_.close(); }

  std::string screenProblem() const override { return presenter_.problem(); }

  // Drawn in the window, since nothing written to the output streams can be
  // seen in full screen; stays until a key, a few seconds or a close.
  void showFatalMessage(const std::string &message) override {
    if (presenter_.isOpen()) showFatalMessageOnScreen(*this, message);
  }

  void setTapAreas(const std::vector<TapArea> &areas) override { events_.setTapAreas(areas); }

  // With --log the window keeps the event log too, with the real clock's
  // times (for measuring the program's pace against a headless run).
  void logEvent(const char *ev, const LogFields &fields) override {
    log_.write(nowUs(), ev, fields.json());
  }

  int finish(int exitStatus) override {
    shutdown();
    if (log_.isOpen() && !log_.close()) {
      std::fprintf(stderr, "happyowl: cannot write the log %s\n", options_.log.c_str());
      if (exitStatus == 0) return 2;
    }
    return exitStatus;
  }

  bool openLog(std::string *error) {
    return options_.log.empty() || log_.open(options_.log, error);
  }

 private:
  // The window host's part in a wait (wait_loop.h).
  struct WaitSteps {
    WindowHost &host;
    int64_t tend() {
      host.events_.pump(host.presenter_, host.audio_);
      host.audio_.restWhenSilent();
      const int64_t now = host.nowUs();
      host.events_.endFlash(now);
      return now;
    }
    int64_t nowUs() { return host.nowUs(); }
    bool presentWanted() { return host.presenter_.wanted(host.events_.keysLook()); }
    int64_t nextFrameUs() { return host.presenter_.nextFrameUs(); }
    void present() { host.presenter_.present(host.events_.keysLook()); }
    bool yieldWhenDue(int64_t) { return false; }
    // A key lit by a tap goes out on time.
    int64_t wakeUs(int64_t, int64_t atUs) { return std::min(atUs, host.events_.flashEndsUs()); }
    void sleep(int64_t, int64_t wakeUs, bool) { host.sleepUntil(wakeUs); }
  };

  // Opens the audio device at the first sound (window_audio.h); the first
  // picture is shown first if it is due.
  void ensureAudio() {
    if (!audio_.shouldOpen()) return;
    if (!audio_.tried() && presenter_.wanted(events_.keysLook()) &&
        nowUs() >= presenter_.nextFrameUs())
      presenter_.present(events_.keysLook());
    audio_.open();
  }

  // Sleeps until wakeUs or the next event, whichever comes first.
  void sleepUntil(int64_t wakeUs) {
    const int64_t remainUs = wakeUs - nowUs();
    if (remainUs <= 0) return;
    if (remainUs >= 1000) {
      // Capped so that a quit signal (which SDL only notices when events are
      // next pumped) is acted on promptly.
      int ms = int(std::min<int64_t>(remainUs / 1000, 200));
      if (presenter_.isOpen() && presenter_.eventWaitWorks()) {
        SDL_WaitEventTimeout(nullptr, ms);
      } else if (presenter_.isOpen()) {
        // SDL would poll every millisecond here; a coarser poll costs less.
        ms = std::min(ms, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      } else {
        // No window, no keys: only a quit signal can come. Look for it now and then.
        ms = std::min(ms, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
      clock_.slept(ms * int64_t(1000));
      return;
    }
    // The last fraction of a millisecond, below SDL's timeout resolution.
    std::this_thread::sleep_for(std::chrono::microseconds(remainUs));
    clock_.slept(remainUs);
  }

  void shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    audio_.close();
    presenter_.close();
    if (SDL_WasInit(0)) SDL_Quit();
  }

  Options options_;
  EventLog log_;
  bool shutDown_ = false;
  WindowClock clock_;
  WindowPresenter presenter_{options_, clock_};
  WindowEvents events_{options_, clock_};
  WindowAudio audio_{[this] { return clock_.nowUs(); }};
};

}  // namespace

namespace {

std::unique_ptr<Host> makeWindowHostWith(const Options &options, std::string *error,
                                         bool sleptClock) {
  auto host = std::make_unique<WindowHost>(options, sleptClock);
  if (!host->openLog(error)) return nullptr;
  return host;
}

}  // namespace

std::unique_ptr<Host> makeWindowHost(const Options &options, std::string *error) {
  return makeWindowHostWith(options, error, false);
}

std::unique_ptr<Host> makeWindowHostOnSleptClock(const Options &options, std::string *error) {
  return makeWindowHostWith(options, error, true);
}

}  // namespace platform
